#pragma once
// Finding rows of a dataset by the text of a column, fetching further pages as needed.
#include <QString>
#include <QVariant>

namespace kv {

class Dataset;

// The plain text of a value (numbers with "." and no grouping) as lookups compare it.
QString plainText(const QVariant& value);

enum class RowMatch { Equal, StartsWith };

// First row at or after `from` whose column text matches; -1 when none.
int findRow(Dataset& dataset, int fieldIndex, const QString& text, RowMatch match, int from = 0);

} // namespace kv
