#pragma once
// The automatic change log: windows call it before a post; tables listed in t_notiz_set get a
// t_notiz_log row with the old and new values of their logged columns.
#include <QString>
#include <QVariantMap>

namespace kv::fb { class Transaction; }

namespace kv::mainform {

enum class TNotizKind { Edit, Insert, Delete };

// The first word of the statement's from clause, trimmed and upper-cased; empty when none.
QString NotizTableName(const QString& selectSql);

// Primary key columns of the table (upper case, in key order).
QStringList PrimaryKeyColumns(kv::fb::Transaction& tx, const QString& table);

// Logs the change in `tx` (the statement's transaction). `oldValues` and `newValues` hold
// the statement's columns (names in any case). Returns true when a row was written: nothing
// for tables without a t_notiz_set row, keys missing or negative, or when no logged column
// changed.
bool KordaNotizlog(kv::fb::Transaction& tx, const QString& selectSql, TNotizKind kind,
                   const QVariantMap& oldValues, const QVariantMap& newValues);

} // namespace kv::mainform
