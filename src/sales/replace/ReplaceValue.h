#pragma once
// A replacement value as the user types it ("PREIS*1.05", "'EUR'", "NULL", "(PREIS+1)/2") turned
// into SQL that names only real columns of the updated table and binds every literal. Allowed:
// numbers, texts in single or double quotes, NULL, columns of the table, + - * / and parentheses.
// Anything else is refused with a German message naming the item.
#include <QMap>
#include <QString>
#include <QVariantList>

namespace kv::fb {
class Transaction;
}

namespace kv::sales::replace {

struct ColumnInfo {
    QString name;      // upper case, as the metadata has it
    int fieldType = 0; // rdb$field_type
    bool computed = false;
    bool isDate() const { return fieldType == 35 || fieldType == 12; }
};
// Keyed by the upper-case column name.
using TableColumns = QMap<QString, ColumnInfo>;

// The columns of `table` from the database's metadata (empty for an unknown table).
TableColumns ReadTableColumns(kv::fb::Transaction& tx, const QString& table);

struct SqlValue {
    QString sql;         // every literal a "?" placeholder
    QString shown;       // the same with the literals written out, for the user
    QVariantList params; // the literals, in placeholder order
};

// Longest value and deepest nesting accepted (hostile input stays cheap to refuse).
inline constexpr int kMaxValueLength = 2000;
inline constexpr int kMaxNesting = 32;

// The value for column `target` of the table. Throws kv::Error naming `item` when the value is
// not of the allowed form.
SqlValue ParseValue(const QString& item, const QString& text, const TableColumns& columns, const ColumnInfo& target);

} // namespace kv::sales::replace
