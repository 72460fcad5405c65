#include "data/grids/GridLayoutStore.h"

#include "core/Config.h"
#include "core/IniFile.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlParts.h"
#include "platform/dataset/TOBK_Query.h"

namespace kv {

QString LayoutSectionName(const TOBK_Query& query)
{
    const QString select = query.sqlParts().select;
    const int from = findTopLevelKeyword(select, QStringLiteral("FROM"), false);
    if (from < 0) return {};
    QStringList lines;
    for (const QString& line : select.mid(from).split(u'\n'))
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
    return commaText(lines);
}

void LoadUserLayout(TOBK_Query& q, const IniFile& ini, int orderingItemCount)
{
    const QString section = LayoutSectionName(q);
    if (section.isEmpty() || !ini.sectionExists(section)) return;
    auto list = [&](const char* key, const QStringList& current) {
        return fromCommaText(ini.readString(section, QLatin1String(key), commaText(current)));
    };
    q.fieldsAlignment = list("FieldsAlignment", q.fieldsAlignment);
    q.fieldsDisplayWidth = list("FieldsDisplayWidth", q.fieldsDisplayWidth);
    q.fieldsIndex = list("FieldsIndex", q.fieldsIndex);
    q.fieldsVisible = list("FieldsVisible", q.fieldsVisible);
    const int item = ini.readInteger(section, QStringLiteral("OrderingItemNo"), q.OrderingItemNo);
    if (item >= 1 && item <= orderingItemCount) q.OrderingItemNo = item;
}

void SaveUserLayout(const TOBK_Query& q, IniFile& ini)
{
    const QString section = LayoutSectionName(q);
    if (section.isEmpty()) return;
    ini.writeString(section, QStringLiteral("FieldsAlignment"), commaText(q.fieldsAlignment));
    ini.writeString(section, QStringLiteral("FieldsDisplayWidth"), commaText(q.fieldsDisplayWidth));
    ini.writeString(section, QStringLiteral("FieldsIndex"), commaText(q.fieldsIndex));
    ini.writeString(section, QStringLiteral("FieldsVisible"), commaText(q.fieldsVisible));
    ini.writeInteger(section, QStringLiteral("OrderingItemNo"), q.OrderingItemNo);
}

void InstallLayoutHooks(TOBK_Connection& connection, IniFile* ini)
{
    auto file = [ini]() -> IniFile& { return ini ? *ini : UserIni(); };
    connection.BeforeOBKQueryOpen = [file](TOBK_Query& q) {
        if (q.FieldsVisualFix) return;
        LoadUserLayout(q, file(), q.property("orderingItemCount").toInt());
    };
    connection.BeforeOBKQueryClose = [file](TOBK_Query& q) {
        if (q.FieldsVisualFix) return;
        SaveUserLayout(q, file());
    };
}

} // namespace kv
