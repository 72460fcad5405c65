/*
 * Checks the display settings that the singleton ColumnDictionary returns for a database column,
 * looked up by table, column and an optional domain. One table-driven test covers labels,
 * alignment, widths, search columns, checkbox values, hidden flags, formats and the result for
 * unknown columns. A second test checks that the plant label includes the configured main plant
 * location.
 */
#include "data/ColumnDictionary.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(ColumnDictionary, Table)
{
    const ColumnDictionary& d = ColumnDictionary::instance();
    struct Case {
        const char* table;
        const char* column;
        const char* domain;
        // Each case carries its own assertions, since the cases check different fields of the
        // returned ColumnSettings.
        std::function<void(const ColumnSettings&)> check;
    };
    const Case cases[] = {
        {"t_kunden", "kdnr", "", [](const ColumnSettings& s) {
             EXPECT_EQ(s.label, QStringLiteral("Kundennr."));
             EXPECT_TRUE(s.leftAligned);
             EXPECT_EQ(s.displayWidth, 100);
         }},
        {"t_kunden", "NAME", "", [](const ColumnSettings& s) {
             EXPECT_EQ(s.label, QStringLiteral("Name/Bezeichn."));  // listed twice: the first label
             EXPECT_EQ(s.searchColumn, QStringLiteral("NAME_GROSS"));
         }},
        {"t_warennummer", "name", "", [](const ColumnSettings& s) { EXPECT_EQ(s.searchColumn, QStringLiteral("NAME")); }},
        {"t_artikel", "name", "", [](const ColumnSettings& s) { EXPECT_EQ(s.searchColumn, QStringLiteral("NAME_GROSS")); }},
        {"t_versandadressen", "name", "", [](const ColumnSettings& s) { EXPECT_EQ(s.searchColumn, QStringLiteral("NAME_GROSS")); }},
        // Tables without the upper-case copy search the column itself.
        {"t_personal", "name", "", [](const ColumnSettings& s) { EXPECT_TRUE(s.searchColumn.isEmpty()); }},
        {"t_kunden", "ort", "", [](const ColumnSettings& s) { EXPECT_EQ(s.searchColumn, QStringLiteral("ORT_GROSS")); }},
        {"t_lieferschein", "ort", "", [](const ColumnSettings& s) { EXPECT_TRUE(s.searchColumn.isEmpty()); }},
        {"t_auftrag", "werk", "", [](const ColumnSettings& s) {
             EXPECT_TRUE(s.checkBox);
             EXPECT_TRUE(s.required);
             EXPECT_EQ(s.checkedValue, QVariant(1));
             EXPECT_EQ(s.uncheckedValue, QVariant(2));
         }},
        {"t_x", "irgendwas", "d_Boolean", [](const ColumnSettings& s) {
             EXPECT_TRUE(s.checkBox);
             EXPECT_FALSE(s.required);
             EXPECT_EQ(s.uncheckedValue, QVariant(0));
         }},
        {"t_sonderpreise", "lohnschein", "", [](const ColumnSettings& s) { EXPECT_TRUE(s.checkBox); }},
        {"t_auftrag", "lohnschein", "", [](const ColumnSettings& s) { EXPECT_FALSE(s.checkBox); }},
        {"t_kunden", "entfernung1", "", [](const ColumnSettings& s) {
             EXPECT_TRUE(s.hidden);
             EXPECT_TRUE(s.leftAligned);
         }},
        {"t_auftrag", "wurde_modifiziert", "", [](const ColumnSettings& s) {
             EXPECT_TRUE(s.hidden);
             EXPECT_TRUE(s.checkBox);
             EXPECT_EQ(s.defaultValue, QVariant(1));
         }},
        {"t_auftrags_pos", "menge", "", [](const ColumnSettings& s) {
             EXPECT_EQ(s.displayFormat, QStringLiteral("#,##0.00#"));
             EXPECT_EQ(s.label, QStringLiteral("Menge"));
         }},
        {"t_auftrag", "auftragsdatum", "d_date", [](const ColumnSettings& s) {
             EXPECT_EQ(s.displayFormat, QStringLiteral("dd mm yyyy"));  // the column wins over the domain
             EXPECT_TRUE(s.dateOnly);
         }},
        {"t_x", "freihauspreis", "", [](const ColumnSettings& s) { EXPECT_EQ(s.label, QStringLiteral("\"Frei Haus\"-Preis")); }},
        {"t_x", "lademittel", "", [](const ColumnSettings& s) {
             EXPECT_TRUE(s.upperCase);
             EXPECT_EQ(s.label, QStringLiteral("Anz. LM"));
         }},
        {"t_x", "unbekannt", "", [](const ColumnSettings& s) {
             EXPECT_TRUE(s.label.isEmpty());
             EXPECT_FALSE(s.checkBox || s.hidden || s.leftAligned);
         }},
    };
    for (const Case& c : cases) {
        // Adds table.column to any failure reported from inside the check lambda.
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        c.check(d.lookup(QString::fromLatin1(c.table), QString::fromLatin1(c.column), QString::fromLatin1(c.domain)));
    }
    // Pins the number of label entries, so an added or dropped entry shows up here.
    EXPECT_EQ(columns::Labels().size(), 492u);
}

TEST(ColumnDictionary, PlantLabelNamesTheMainPlant)
{
    ColumnDictionary& d = ColumnDictionary::instance();
    // The location is state held by the singleton, so it is cleared again at the end so that later
    // lookups of werk are not affected.
    d.setMainPlantLocation(QStringLiteral("Bielefeld"));
    EXPECT_EQ(d.lookup(QStringLiteral("t_auftrag"), QStringLiteral("werk")).label, QStringLiteral("Werk Bielefeld"));
    d.setMainPlantLocation(QString());
}
