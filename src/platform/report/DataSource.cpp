/*
 * Walks records for callback-fed data sets. first() reads the count once and starts at record 0,
 * and next() moves forward. value() passes the field name and the current record to the value
 * callback. fromRows wraps a fixed row table in such callbacks.
 */
#include "platform/report/DataSource.h"

#include <memory>

namespace kv::report {

bool IReportDataSource::hasField(const QString& field) const
{
    return fields().contains(field, Qt::CaseInsensitive);
}

UserDataSet::UserDataSet(QStringList fields, CountFn count, ValueFn value)
    : m_fields(std::move(fields)), m_countFn(std::move(count)), m_valueFn(std::move(value))
{
}

UserDataSet UserDataSet::fromRows(QStringList fields, std::vector<QVariantList> rows)
{
    // The rows live in one shared vector that both lambdas hold, so copies of the set read the
    // same rows.
    auto data = std::make_shared<std::vector<QVariantList>>(std::move(rows));
    const QStringList names = fields;
    return UserDataSet(
        std::move(fields), [data] { return int(data->size()); },
        [data, names](const QString& field, int rec) {
            int col = -1;
            for (int i = 0; i < names.size() && col < 0; ++i)
                if (names[i].compare(field, Qt::CaseInsensitive) == 0)
                    col = i;
            const QVariantList& row = (*data)[std::size_t(rec)];
            // Fields are matched to columns without regard to case. A row shorter than the field
            // list gives an invalid QVariant for its missing columns.
            return col >= 0 && col < row.size() ? row[col] : QVariant();
        });
}

void UserDataSet::first()
{
    m_rec = 0;
    // A missing callback or a negative count gives 0, so eof() is true at once.
    m_count = m_countFn ? qMax(0, m_countFn()) : 0;
    if (m_onMove && m_count > 0)
        m_onMove(m_rec);
}

void UserDataSet::next()
{
    if (m_rec < m_count)
        ++m_rec;
    if (m_onMove && m_rec < m_count)
        m_onMove(m_rec);
}

bool UserDataSet::hasField(const QString& field) const
{
    return m_fields.contains(field, Qt::CaseInsensitive);
}

QVariant UserDataSet::value(const QString& field)
{
    if (eof() || !m_valueFn)
        return {};
    return m_valueFn(field, m_rec);
}

} // namespace kv::report
