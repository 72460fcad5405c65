/*
 * Reads report rows from a database cursor that is opened again at each first(). The parameters
 * come from the provider if one is set, otherwise from the constructor list. Field names are taken
 * from the cursor's column aliases, and next() advances until the cursor has no more rows.
 */
#include "platform/report/FbDataSource.h"

#include "platform/firebird/Statement.h"

namespace kv::report {

FbCursorDataSource::FbCursorDataSource(kv::fb::Transaction& transaction, QString sql, QVariantList params)
    : m_transaction(transaction), m_sql(std::move(sql)), m_params(std::move(params))
{
}

FbCursorDataSource::~FbCursorDataSource() = default;

void FbCursorDataSource::first()
{
    // Releases the previous cursor before the new one is created, so two cursors on this select
    // never exist at once.
    m_cursor.reset();
    const QVariantList params = m_provider ? m_provider() : m_params;
    m_cursor = std::make_unique<kv::fb::Cursor>(m_transaction, m_sql, params);
    m_fields.clear();
    for (const kv::fb::Column& c : m_cursor->columns())
        m_fields << c.alias;
    m_eof = !m_cursor->next();
}

void FbCursorDataSource::next()
{
    if (!m_eof)
        m_eof = !m_cursor->next();
}

QVariant FbCursorDataSource::value(const QString& field)
{
    // Before the first call to first(), or after the last row, every field reads as an invalid
    // QVariant.
    if (m_eof || !m_cursor)
        return {};
    const int index = m_cursor->indexOf(field);
    if (index < 0)
        return {};
    QVariant v = m_cursor->value(index);
    // Scaled numbers are shown and computed as doubles in reports.
    if (v.userType() == qMetaTypeId<kv::fb::Decimal>())
        return v.value<kv::fb::Decimal>().toDouble();
    return v;
}

} // namespace kv::report
