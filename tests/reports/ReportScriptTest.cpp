// The stored parameter-window format and the report script, without a database.
#include "platform/report/ReportError.h"
#include "platform/report/ReportForm.h"
#include "reports/ReportScript.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace kv::report;
using kv::reports::RunScript;
using kv::reports::ScriptRun;

namespace {

// A parameter window with one control of each class and a definition with memos to fill.
QByteArray sampleXml()
{
    // OBK_Query1 has a ':NICHT' inside a string literal and a size-3 param entry, while Zweite
    // names its parameter in lower case. Memo1 starts as "alt" and Memo2 empty; the script tests
    // compare against both.
    return QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<reportChild format="1" class="TReportChild" name="ReportChild" caption="Probe" width="400" height="200">
  <control class="TPanel" name="Panel1" x="0" y="0" w="400" h="200"/>
  <control class="TGroupBox" name="Rahmen" owner="Panel1" x="4" y="4" w="300" h="150" caption="Auswahl"/>
  <control class="TDateTimePicker" name="Von" owner="Rahmen" date="2026-03-01"/>
  <control class="TEdit" name="Kunde" owner="Rahmen" text="Meier"/>
  <control class="TEdit" name="Leer" owner="Rahmen"/>
  <control class="TCurrencyEdit" name="Betrag" owner="Rahmen" value="1234.5"/>
  <control class="TOBK_DBEdit" name="Gebunden" owner="Rahmen" text="DB-Wert" dataSource="IB_DataSource1" dataField="NAME"/>
  <control class="TOBK_LookupEdit" name="ARTNR" owner="Rahmen" text="A-1" lookupQuery="OBK_Query1"/>
  <control class="TOBK_ComboBox" name="Werk" owner="Rahmen" itemIndex="1" tag="1" returnText="1">
    <item>Ingolstadt</item>
    <item>Bielefeld</item>
  </control>
  <control class="TComboBox" name="Menge" owner="Rahmen" itemIndex="2">
    <item>10</item>
    <item>50</item>
    <item>250</item>
  </control>
  <control class="TComboBox" name="Sortierung" owner="Rahmen" itemIndex="0">
    <item>nach Name</item>
  </control>
  <control class="TCheckBox" name="Aktiv" owner="Rahmen" checked="1"/>
  <control class="TCheckBox" name="Inaktiv" owner="Rahmen"/>
  <control class="TLabel" name="Hinweis" owner="Rahmen" caption="Hinweis"/>
  <query class="TOBK_Query" name="OBK_Query1" table="t_kunden">
    <sql>select * from t_kunden where name containing :KUNDE and werk = :WERK and x = ':NICHT'</sql>
    <param name="ARTNR" size="3"/>
    <ordering>name</ordering>
    <ordering>nr</ordering>
  </query>
  <query class="TIB_Query" name="Zweite">
    <sql>select * from t_artikel where werk = :werk</sql>
  </query>
  <component class="TDataSource" name="IB_DataSource1" dataset="OBK_Query1"/>
  <component class="TOBK_SearchPanel" name="OBK_SearchPanel1" dataset="IB_DataSource1" owner="Rahmen" x="0" y="160" w="400" h="40" fields="NAME, ,ORT" columns="2"/>
  <component class="TFormStorage" name="FormStorage1"/>
  <reportOption name="RO" werksComboBox="Werk" vertreterEdit="Kunde">
    <line>PA  KUNDE:= Kunde</line>
  </reportOption>
  <report format="1" name="Probe" title="Probe">
    <page size="A4" left="20" top="10" right="15" bottom="10"/>
    <pageHeader name="Kopf" height="30">
      <picture name="Logo" x="0" y="0" w="20" h="10"/>
      <text name="Memo1" x="0" y="12" w="100" h="5">alt</text>
      <text name="Memo2" x="0" y="18" w="100" h="5"></text>
    </pageHeader>
  </report>
</reportChild>
)");
}

// Members are built in declaration order: the form, then def as a copy of its definition, then run
// over both. run must stay last. The script edits def, and memo() reads from it.
struct Fixture {
    ReportForm form = ReportForm::fromXml(sampleXml(), QStringLiteral("Probe"));
    ReportDefinition def = *form.definition;
    ScriptRun run{form, def, QStringLiteral("berichte/probe.xml")};
    const ReportObject& memo(const char* name) { return *def.findObject(QLatin1String(name)); }
};

TEST(ReportFormTest, ReadsControlsQueriesComponentsAndTheWrappedDefinitionAndWritesThemBack)
{
    const ReportForm form = ReportForm::fromXml(sampleXml(), QStringLiteral("Probe"));
    ASSERT_TRUE(form.hasWindow);
    EXPECT_EQ(form.caption, "Probe");
    ASSERT_NE(form.control("werk"), nullptr); // names are found regardless of case
    EXPECT_EQ(form.control("Werk")->kind, ControlKind::ComboBox);
    EXPECT_EQ(form.control("Werk")->tag, 1);
    EXPECT_TRUE(form.control("Werk")->returnText);
    EXPECT_EQ(form.control("Rahmen")->kind, ControlKind::Panel);
    EXPECT_EQ(form.control("Von")->date, QDate(2026, 3, 1));
    // The owner chain is joined with dots from the outermost panel down to the control.
    EXPECT_EQ(form.ownerPath(*form.control("Werk")), "Panel1.Rahmen.Werk");
    ASSERT_EQ(form.queries.size(), 2);
    EXPECT_EQ(form.queries[0].params.at(0).size, 3);
    EXPECT_EQ(form.queries[0].orderings, QStringList({"name", "nr"}));
    EXPECT_EQ(form.component("OBK_SearchPanel1")->className, "TOBK_SearchPanel");
    EXPECT_EQ(form.component("OBK_SearchPanel1")->owner, "Rahmen");
    EXPECT_EQ(form.component("OBK_SearchPanel1")->geometry, QRect(0, 160, 400, 40));
    // "NAME, ,ORT" gives two names: the blank entry is dropped and the spaces are trimmed.
    EXPECT_EQ(form.component("OBK_SearchPanel1")->fields, QStringList({"NAME", "ORT"}));
    EXPECT_EQ(form.component("OBK_SearchPanel1")->columns, 2);
    // A component without position attributes gets a null rectangle.
    EXPECT_TRUE(form.component("FormStorage1")->geometry.isNull());
    EXPECT_EQ(form.queries[0].table, "t_kunden");
    EXPECT_TRUE(form.queries[1].table.isEmpty());
    ASSERT_TRUE(form.option.has_value());
    EXPECT_EQ(form.option->werksComboBox, "Werk");
    EXPECT_EQ(form.option->reportScript, QStringList({"PA  KUNDE:= Kunde"}));
    ASSERT_TRUE(form.definition.has_value());
    EXPECT_EQ(form.definition->name, "Probe");
    EXPECT_NE(form.definition->findObject("Memo1"), nullptr);

    // Reading the written XML again and writing it once more must give the same bytes, so nothing
    // is lost or reordered on the way.
    const ReportForm again = ReportForm::fromXml(form.toXml());
    EXPECT_EQ(again.toXml(), form.toXml());
    EXPECT_EQ(again.definition->toXml(), form.definition->toXml());
    EXPECT_EQ(again.controls.size(), form.controls.size());
    EXPECT_EQ(again.component("OBK_SearchPanel1")->fields, QStringList({"NAME", "ORT"}));
    EXPECT_EQ(again.component("OBK_SearchPanel1")->geometry, QRect(0, 160, 400, 40));
    EXPECT_EQ(again.queries[0].table, "t_kunden");
}

TEST(ReportFormTest, ABareEngineDefinitionLoadsWithoutParameterWindow)
{
    const QByteArray bare = QByteArrayLiteral(R"(<report format="1" name="Nackt" title="Nackt"><page size="A4"/></report>)");
    const ReportForm form = ReportForm::fromXml(bare);
    // A bare report root loads as a definition without controls and with hasWindow false.
    EXPECT_FALSE(form.hasWindow);
    ASSERT_TRUE(form.definition.has_value());
    EXPECT_EQ(form.definition->name, "Nackt");
    EXPECT_TRUE(form.controls.isEmpty());
}

TEST(ReportFormTest, BrokenFilesNameTheReportAndTheFault)
{
    const struct {
        QByteArray xml;
        const char* fault;
    } cases[] = {
        {"<reportChild format=\"2\"/>", "Format 2 wird nicht unterstützt"},
        {"<formular/>", "kein <reportChild>-Element gefunden"},
        {"<reportChild><control class=\"TEdit\"/></reportChild>", "Steuerelement ohne Namen"},
        {"<reportChild><control class=\"TEdit\" name=\"A\" owner=\"Fehlt\"/></reportChild>", "Besitzer \"Fehlt\" fehlt"},
        {"<reportChild><query name=\"Q\"><sql> </sql></query></reportChild>", "Abfrage ohne SQL"},
        {"<reportChild><control class=\"TEdit\" name=\"A\" x=\"zehn\"/></reportChild>", "ist keine Zahl"},
        {"<reportChild><control class=\"TEdit\" name=\"A\"></reportChild>", "XML-Fehler"},
        {"<reportChild><component class=\"TOBK_SearchPanel\" name=\"S\" owner=\"Fehlt\"/></reportChild>", "Besitzer \"Fehlt\" fehlt"},
        {"<reportChild><component class=\"TOBK_SearchPanel\" name=\"S\" columns=\"-1\"/></reportChild>", "Spaltenzahl -1 ist ungültig"},
        // Numbers that have no int value (found by fuzzing: the conversion was undefined).
        {"<reportChild><control class=\"TOBK_ComboBox\" name=\"W\" tag=\"1555555555555555555555\"/></reportChild>",
         "Attribut tag=\"1555555555555555555555\" liegt außerhalb des Zahlenbereichs"},
        {"<reportChild><control class=\"TEdit\" name=\"A\" x=\"-3e9\"/></reportChild>", "außerhalb des Zahlenbereichs"},
        {"<reportChild><control class=\"TEdit\" name=\"A\" w=\"inf\"/></reportChild>", "außerhalb des Zahlenbereichs"},
        {"<reportChild><query name=\"Q\"><sql>select 1 from rdb$database</sql><param name=\"P\" size=\"nan\"/></query></reportChild>",
         "außerhalb des Zahlenbereichs"},
    };
    // Every case must throw ReportError, and the message names both the report passed in and the
    // fault; ADD_FAILURE marks a case that loaded without error.
    for (const auto& c : cases) {
        try {
            ReportForm::fromXml(c.xml, QStringLiteral("Umsatz"));
            ADD_FAILURE() << c.xml.constData();
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains("Fehler im Bericht \"Umsatz\"")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.fault))) << e.message().toStdString();
        }
    }
}

TEST(ReportScriptTest, ControlValuesByClassAndLiterals)
{
    // LS writes the value as the memo's only line, so each row shows what a value becomes.
    const struct {
        const char* line;
        const char* memo;
    } cases[] = {
        {"LS  Memo1:= Von", "01.03.2026"},
        {"LS  Memo1:= Kunde", "Meier"},
        {"LS  Memo1:= Betrag", "1234.50"},
        {"LS  Memo1:= Gebunden", "DB-Wert"},
        {"LS  Memo1:= ARTNR", "A-1"},
        {"LS  Memo1:= Werk", "2"},        // index 1 + Tag 1
        {"LS  Memo1:= Menge", "2"},       // index, no Tag
        {"LS  Memo1:= Aktiv", "1"},
        {"LS  Memo1:= Inaktiv", "0"},
        {"LS  Memo1:= 'Kunde", "Kunde"},  // a literal, not the control
        {"LS  Memo1:= Hinweis", "alt"},   // a label gives no value: only SC would run
        {"LS  Memo1:= OBK_Query1", "alt"},
    };
    // A fresh Fixture per row keeps one row's LS from showing up in the next.
    for (const auto& c : cases) {
        Fixture f;
        RunScript({QString::fromUtf8(c.line)}, f.run);
        EXPECT_EQ(f.memo("Memo1").text, QString::fromUtf8(c.memo)) << c.line;
    }
}

TEST(ReportScriptTest, JumpSkipsTheGivenNumberOfLinesOnlyForAnEmptyValue)
{
    const struct {
        QStringList lines;
        const char* memo1;
        const char* memo2;
    } cases[] = {
        {{"JU  2:= Leer", "LS  Memo1:= 'eins", "LS  Memo2:= 'zwei", "LA  Memo1:= 'drei"}, "alt\ndrei", ""},
        {{"JU  2:= Kunde", "LS  Memo1:= 'eins", "LS  Memo2:= 'zwei", "LA  Memo1:= 'drei"}, "eins\ndrei", "zwei"},
        // Lines of 6 characters or fewer neither run nor count as skipped lines.
        {{"JU  1:= Leer", "LA  M:", "", "LS  Memo1:= 'eins", "LS  Memo2:= 'zwei"}, "alt", "zwei"},
        {{"JU  1:= ''", "LS  Memo1:= 'eins", "LS  Memo2:= 'zwei"}, "eins", "zwei"}, // the literal "'" is not empty
    };
    for (const auto& c : cases) {
        Fixture f;
        RunScript(c.lines, f.run);
        EXPECT_EQ(f.memo("Memo1").text, QString::fromUtf8(c.memo1)) << c.lines.join(" | ").toStdString();
        EXPECT_EQ(f.memo("Memo2").text, QString::fromUtf8(c.memo2)) << c.lines.join(" | ").toStdString();
    }
}

TEST(ReportScriptTest, ParametersOrderingAndVariables)
{
    Fixture f;
    RunScript({"PA  kunde:= Kunde", "PA  WERK:= Werk", "PA  NICHT:= 'x", "SO  := '1", "SO  Zweite:= Menge",
               "RV  WerkText:= Werk", "RV  WerkNr:= Menge", "VL  Menge:= Menge", "VL  Sort:= Sortierung"},
              f.run);
    // PA reaches every query with a parameter of that name, whatever its case; ':NICHT' in a
    // string literal is no parameter.
    EXPECT_EQ(f.run.params.value("OBK_QUERY1").value("KUNDE"), "Meier");
    EXPECT_EQ(f.run.params.value("OBK_QUERY1").value("WERK"), "2");
    EXPECT_EQ(f.run.params.value("ZWEITE").value("WERK"), "2");
    EXPECT_FALSE(f.run.params.value("OBK_QUERY1").contains("NICHT"));
    EXPECT_FALSE(f.run.params.value("ZWEITE").contains("KUNDE"));
    // SO without a known query name orders OBK_Query1; the item number is value + 1.
    EXPECT_EQ(f.form.query("OBK_Query1")->orderingItemNo, 2);
    EXPECT_EQ(f.form.query("Zweite")->orderingItemNo, 3);
    // RV hands over the text of a TOBK_ComboBox flagged to return it; VL the numeric text of a
    // plain combo box, else the index.
    EXPECT_EQ(f.run.variables.value("WerkText"), "Bielefeld");
    // Menge is a plain combo box, so RV gives its index 2; VL gives "250" because that text is
    // numeric, and "0" for Sortierung, whose text "nach Name" is not.
    EXPECT_EQ(f.run.variables.value("WerkNr"), "2");
    EXPECT_EQ(f.run.variables.value("Menge"), "250");
    EXPECT_EQ(f.run.variables.value("Sort"), "0");
}

TEST(ReportScriptTest, SearchCriteriaAreAskedOnceAndAppendedForOtherControlClasses)
{
    Fixture f;
    int asked = 0;
    f.run.searchCriteria = [&] {
        ++asked;
        return QStringLiteral("Kunden: Name=Meier\nKunden: Ort=Ingolstadt");
    };
    RunScript({"LS  Memo1:= OBK_SearchPanel1", "SC  Memo2:= OBK_SearchPanel1", "SC  Memo1:= OBK_SearchPanel1"}, f.run);
    // The callback runs once although SC asks twice, so its answer is kept for the run. The LS
    // line before them never asks.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.memo("Memo2").text, "Kunden: Name=Meier\nKunden: Ort=Ingolstadt");
    // Memo1 already held "alt", so SC appends the criteria on a new line; the empty Memo2 gets
    // them alone.
    EXPECT_EQ(f.memo("Memo1").text, "alt\nKunden: Name=Meier\nKunden: Ort=Ingolstadt");

    Fixture none;
    none.run.searchCriteria = [] { return QString(); };
    RunScript({"SC  Memo2:= OBK_SearchPanel1"}, none.run);
    // An empty answer leaves the memo empty.
    EXPECT_EQ(none.memo("Memo2").text, "");
}

TEST(ReportScriptTest, LogoPaperAndPositions)
{
    const struct {
        int widthTenths, margin, right;
    } edges[] = {{2100, 54, 702}, {2100, 0, 746}, {2970, 20, 1049}, {1525, 0, 539}};
    for (const auto& e : edges)
        EXPECT_EQ(kv::reports::LogoRightEdge(e.widthTenths, e.margin), e.right) << e.widthTenths << " " << e.margin;

    EXPECT_EQ(kv::reports::CustomPaper("S", 100), QSize(1520, 2132));
    EXPECT_EQ(kv::reports::CustomPaper("T", 100), QSize(1520, 1162));
    EXPECT_FALSE(kv::reports::CustomPaper("X", 100).isValid());

    Fixture f;
    // CX and CY take 3.6 units per millimetre: 36 → 10 mm, 72 → 20 mm. Values such as 'links,
    // which are not numbers, leave the position unchanged.
    RunScript({"CP  S:= '0", "CX  Memo1:= '36", "CY  Memo1:= '72", "CX  Memo2:= 'links", "SL  Logo:= 'R"}, f.run);
    // With value 0 the page is 1520 × 2032 tenths, 100 tenths shorter than CustomPaper gives for
    // 100.
    EXPECT_DOUBLE_EQ(f.def.page.size.width(), 152.0);
    EXPECT_DOUBLE_EQ(f.def.page.size.height(), 203.2);
    EXPECT_DOUBLE_EQ(f.memo("Memo1").rect.left(), 10.0); // 36 units = 10 mm
    EXPECT_DOUBLE_EQ(f.memo("Memo1").rect.top(), 20.0);
    EXPECT_DOUBLE_EQ(f.memo("Memo2").rect.left(), 0.0);  // not numeric: unchanged
    const ReportObject& logo = f.memo("Logo");
    EXPECT_FALSE(logo.image.isEmpty());
    // Page 152 mm wide, right margin 15 mm = 54 units: right edge 1520*18/50-54 = 493.
    EXPECT_NEAR(logo.rect.left(), (493 - 166) / 3.6 - 20, 1e-9);
    EXPECT_NEAR(logo.rect.width(), 166 / 3.6, 1e-9);
    EXPECT_NEAR(logo.rect.height(), 60 / 3.6, 1e-9);

    // Without a name the bitmap goes into "Logo" only for designs of the later generation.
    for (const auto& [file, replaced] : {std::pair{"berichte/probe.xml", false}, std::pair{"C:\\D7\\probe.xml", true}}) {
        Fixture g;
        g.run.fileName = QString::fromUtf8(file);
        RunScript({"SL  := '72"}, g.run);
        // Only the second file name gets the bitmap; in both cases the picture keeps its left edge
        // of 20 mm.
        EXPECT_EQ(!g.memo("Logo").image.isEmpty(), replaced) << file;
        EXPECT_DOUBLE_EQ(g.memo("Logo").rect.left(), 20.0) << file;
    }
}

} // namespace
