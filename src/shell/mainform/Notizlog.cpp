/*
 * Writes an automatic change note for one inserted, edited or deleted row. The table name is taken
 * from the row's select statement, and the note is keyed by the integer value of the first
 * primary-key column. The columns to log come from t_notiz_set, or from all of the table's columns
 * when that list is empty. Every lookup and the final insert run on the caller's transaction, and
 * KordaNotizlog returns false without writing whenever a step finds nothing to log.
 */
#include "shell/mainform/Notizlog.h"

#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QRegularExpression>

namespace kv::mainform {

namespace {

QVariantMap Upper(const QVariantMap& values)
{
    // Keys are trimmed and uppercased to match the catalog's column names. If two keys collide
    // after this, the one iterated last wins.
    QVariantMap out;
    for (auto it = values.begin(); it != values.end(); ++it)
        out.insert(it.key().trimmed().toUpper(), it.value());
    return out;
}

QString Text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

bool Same(const QVariant& a, const QVariant& b)
{
    // Null equals only null. Other values match by value or by text, so the integer 5 and the
    // string "5" count as the same.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b || a.toString() == b.toString();
}

} // namespace

QString NotizTableName(const QString& selectSql)
{
    // Only the first identifier after the first "from" is captured, and an opening double quote is
    // skipped. For example, select * from "t_abc" where ... gives T_ABC.
    static const QRegularExpression re(QStringLiteral("\\bfrom\\s+\"?([A-Za-z0-9_$]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(selectSql);
    return m.hasMatch() ? m.captured(1).trimmed().toUpper() : QString();
}

QStringList PrimaryKeyColumns(kv::fb::Transaction& tx, const QString& table)
{
    QStringList cols;
    // The primary-key columns come back in key position order. A table without a primary key gives
    // an empty list.
    kv::fb::Cursor c(tx,
                     QStringLiteral("select trim(s.rdb$field_name) from rdb$relation_constraints rc "
                                    "join rdb$index_segments s on s.rdb$index_name=rc.rdb$index_name "
                                    "where rc.rdb$relation_name=? and rc.rdb$constraint_type='PRIMARY KEY' "
                                    "order by s.rdb$field_position"),
                     {table});
    while (c.next())
        cols << c.asString(0).trimmed().toUpper();
    return cols;
}

bool KordaNotizlog(kv::fb::Transaction& tx, const QString& selectSql, TNotizKind kind,
                   const QVariantMap& oldValues, const QVariantMap& newValues)
{
    const QString table = NotizTableName(selectSql);
    if (table.isEmpty())
        return false;
    const QVariantMap oldV = Upper(oldValues);
    const QVariantMap newV = Upper(newValues);
    // A delete has no new values, so its key is read from the old values. Inserts and edits read
    // the key from the new values.
    const QVariantMap& keySide = kind == TNotizKind::Delete ? oldV : newV;

    const QStringList keys = PrimaryKeyColumns(tx, table);
    // Only the first key column is used, so a table with a composite key is logged under that
    // column alone.
    if (keys.isEmpty() || !keySide.contains(keys.first()))
        return false;
    bool ok = false;
    // The key must convert to an integer that is not negative. A text key or a negative number
    // stops the log.
    const qint64 pk = keySide.value(keys.first()).toLongLong(&ok);
    if (!ok || pk < 0)
        return false;

    QStringList columns;
    {
        // The table must have a row in t_notiz_set, compared case-insensitively; without one
        // nothing is logged. Only the first matching row is read.
        kv::fb::Cursor c(tx, QStringLiteral("select first 1 tabname, tabfeld from t_notiz_set where upper(tabname)=?"),
                         {table});
        if (!c.next())
            return false;
        for (const QString& col : c.asString(QStringLiteral("TABFELD")).split(u',', Qt::SkipEmptyParts))
            columns << col.trimmed().toUpper();
    }
    if (columns.isEmpty()) {
        kv::fb::Cursor c(tx,
                         QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields "
                                        "where rdb$relation_name=? order by rdb$field_position"),
                         {table});
        while (c.next())
            columns << c.asString(0).trimmed().toUpper();
    }

    QStringList lines;
    for (const QString& col : columns) {
        // A column is logged only if the relevant side of values contains it: old values for a
        // delete, new values otherwise.
        const bool inStatement = kind == TNotizKind::Delete ? oldV.contains(col) : newV.contains(col);
        if (!inStatement)
            continue;
        // For example, an edit from NAME "A" to "B" gives "name_neu=B" and then "name_alt=A". An
        // insert gives only _neu lines, and a delete gives only _alt lines.
        const bool changed = kind == TNotizKind::Edit && !Same(oldV.value(col), newV.value(col));
        if (kind == TNotizKind::Insert || changed)
            lines << QStringLiteral("%1_neu=%2").arg(col.toLower(), Text(newV.value(col)));
        if (kind == TNotizKind::Delete || changed)
            lines << QStringLiteral("%1_alt=%2").arg(col.toLower(), Text(oldV.value(col)));
    }
    // An edit that changed none of the logged columns leaves no empty note.
    if (lines.isEmpty())
        return false;

    const QString kategorie = kind == TNotizKind::Edit     ? QStringLiteral("Änderung")
                              : kind == TNotizKind::Insert ? QStringLiteral("Neu")
                                                           : QStringLiteral("Gelöscht");
    // autolog is always 1 and geloescht always 0. The note body is the collected lines joined with
    // CRLF.
    kv::fb::Statement st(tx, QStringLiteral("insert into t_notiz_log (tabname,pknr,kategorie,autolog,geloescht,notiz) "
                                            "values (?,?,?,1,0,?)"));
    st.setParam(0, table);
    st.setParam(1, pk);
    st.setParam(2, kategorie);
    st.setParam(3, lines.join(QStringLiteral("\r\n")));
    st.execute();
    return true;
}

} // namespace kv::mainform
