/*
 * Turns dataset values into the text that lookups compare, and searches one column row by row for
 * that text. When the search runs past the rows loaded so far, it fetches further pages from the
 * dataset.
 */
#include "platform/dbwidgets/RowSearch.h"

#include "platform/dataset/Dataset.h"
#include "platform/firebird/Decimal.h"

#include <QDateTime>

namespace kv {

QString plainText(const QVariant& v)
{
    // Null and invalid values both give an empty string.
    if (v.isNull() || !v.isValid()) return {};
    if (v.metaType().id() == qMetaTypeId<kv::fb::Decimal>()) return v.value<kv::fb::Decimal>().toString();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight is shown as the date alone; any other time adds hours,
        // minutes and seconds.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy")) : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return v.toString();
}

int findRow(Dataset& d, int fieldIndex, const QString& text, RowMatch match, int from)
{
    if (!d.isActive() || fieldIndex < 0 || fieldIndex >= d.fieldCount()) return -1;
    // A negative from starts at row 0.
    for (int row = qMax(0, from);; ++row) {
        if (row >= d.rowCount()) {
            // Past the loaded rows, one more page is fetched; the search ends with -1 once all
            // rows are fetched or a fetch brings none.
            if (d.allFetched() || d.fetchMore(d.pageSize()) == 0) return -1;
        }
        const QString value = plainText(d.valueAt(row, fieldIndex));
        // Both modes ignore case; StartsWith with empty text matches the first row searched.
        const bool hit = match == RowMatch::Equal ? value.compare(text, Qt::CaseInsensitive) == 0
                                                  : value.startsWith(text, Qt::CaseInsensitive);
        if (hit) return row;
    }
}

} // namespace kv
