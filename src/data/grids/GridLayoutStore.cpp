/*
 * Stores a query's grid layout in an INI section named after its from clause. The connection hooks
 * call LoadUserLayout before a query opens and SaveUserLayout before it closes, and skip both for
 * queries with FieldsVisualFix. The INI file is looked up again at each call.
 */
#include "data/grids/GridLayoutStore.h"

#include "core/Config.h"
#include "core/IniFile.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlParts.h"
#include "platform/dataset/TOBK_Query.h"

#include <QHash>

namespace kv {

QString LayoutSectionName(const TOBK_Query& query)
{
    const QString select = query.sqlParts().select;
    // The text before FROM (the field list) is left out of the name, so only the from clause
    // onwards tells layouts apart.
    const int from = findTopLevelKeyword(select, QStringLiteral("FROM"), false);
    // Without a FROM there is no section name, and both loading and saving then do nothing.
    if (from < 0) return {};
    QStringList lines;
    for (const QString& line : select.mid(from).split(u'\n'))
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
    return commaText(lines);
}

void LoadUserLayout(TOBK_Query& q, const IniFile& ini, int orderingItemCount)
{
    const QString section = LayoutSectionName(q);
    if (section.isEmpty()) return;
    // One read of the file for the whole section; the first line of a key counts, as for
    // single reads.
    QHash<QString, QString> stored;
    for (const QString& line : ini.sectionValues(section)) {
        const qsizetype eq = line.indexOf(u'=');
        // Keys are upper-cased, so "fieldsvisible" and "FieldsVisible" match the same lookup.
        const QString key = line.left(eq).toUpper();
        if (!stored.contains(key)) stored.insert(key, line.mid(eq + 1));
    }
    auto list = [&](const char* key, QStringList& current) {
        auto it = stored.constFind(QLatin1String(key).toString().toUpper());
        if (it != stored.constEnd()) current = fromCommaText(*it);
    };
    list("FieldsAlignment", q.fieldsAlignment);
    list("FieldsDisplayWidth", q.fieldsDisplayWidth);
    list("FieldsIndex", q.fieldsIndex);
    list("FieldsVisible", q.fieldsVisible);
    bool ok = false;
    const int item = stored.value(QStringLiteral("ORDERINGITEMNO")).toInt(&ok);
    // An unparsable, zero or too large number keeps the current OrderingItemNo, and the default
    // count of 0 never applies one. For example, a count of 3 with a stored "5" leaves it
    // unchanged.
    if (ok && item >= 1 && item <= orderingItemCount) q.OrderingItemNo = item;
}

void SaveUserLayout(const TOBK_Query& q, IniFile& ini)
{
    const QString section = LayoutSectionName(q);
    if (section.isEmpty()) return;
    ini.writeStrings(section, {{QStringLiteral("FieldsAlignment"), commaText(q.fieldsAlignment)},
                               {QStringLiteral("FieldsDisplayWidth"), commaText(q.fieldsDisplayWidth)},
                               {QStringLiteral("FieldsIndex"), commaText(q.fieldsIndex)},
                               {QStringLiteral("FieldsVisible"), commaText(q.fieldsVisible)},
                               {QStringLiteral("OrderingItemNo"), QString::number(q.OrderingItemNo)}});
}

void InstallLayoutHooks(TOBK_Connection& connection, IniFile* ini)
{
    // The pointer is checked at each call, so without an INI the current UserIni() is used every
    // time.
    auto file = [ini]() -> IniFile& { return ini ? *ini : UserIni(); };
    connection.BeforeOBKQueryOpen = [file](TOBK_Query& q) {
        if (q.FieldsVisualFix) return;
        // A query without the "orderingItemCount" property gives 0, so its stored OrderingItemNo
        // is never applied.
        LoadUserLayout(q, file(), q.property("orderingItemCount").toInt());
    };
    connection.BeforeOBKQueryClose = [file](TOBK_Query& q) {
        if (q.FieldsVisualFix) return;
        SaveUserLayout(q, file());
    };
}

} // namespace kv
