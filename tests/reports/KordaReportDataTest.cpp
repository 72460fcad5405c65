// The report centre's rules against a copy of the demo company: who sees which report, loading
// parameter windows, the checks and steps of a run, link texts and automatic starts.
#include "DemoCompany.h"

#include "Support.h"
#include "platform/dataset/DataSource.h"

#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/Statement.h"
#include "platform/report/Engine.h"
#include "reports/DatasetSource.h"
#include "platform/firebird/Transaction.h"
#include "platform/report/Render.h"
#include "reports/KordaReportData.h"
#include "support/Builders.h"
#include "support/QtPrinting.h"
#include "support/ScriptedPrompts.h"
#include "support/Statements.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using kv::reports::ReportLogin;
using kv::reports::TKordaReportData;
using kvtest::TestDatabase;
namespace build = kvtest::build;

namespace {

// A report window: an edit, a required plant combo box, a lookup edit with a 5-character
// parameter and a year selector; its query lists the employees of a plant.
QByteArray windowXml(const QString& sql = QStringLiteral("select nr, name from t_personal where werk = :WERK order by nr"))
{
    // The SQL is HTML-escaped because it is placed inside XML text. Tag 1 on Werk is the offset
    // between item index and plant number, and werksComboBox marks Werk as the plant control. The
    // RO lines map controls to query parameters (PA) and to report texts (RV). KURZ's size 5 is
    // the length limit that the run checks enforce.
    return QStringLiteral(R"(<reportChild format="1" name="ReportChild" caption="Probe">
  <control class="TPanel" name="Panel1"/>
  <control class="TEdit" name="Bemerkung" owner="Panel1"/>
  <control class="TOBK_ComboBox" name="Werk" owner="Panel1" tag="1"><item>Ingolstadt</item><item>Bielefeld</item></control>
  <control class="TOBK_ComboBox" name="Jahr" owner="Panel1" itemIndex="0"><item>2001</item><item>2002</item><item>2003</item></control>
  <control class="TOBK_ComboBox" name="Versteckt" owner="Panel1" visible="0"><item>a</item></control>
  <control class="TOBK_LookupEdit" name="KURZ" owner="Panel1"/>
  <control class="TCheckBox" name="Alle" owner="Panel1" checked="1"/>
  <query name="OBK_Query1"><sql>%1</sql><param name="KURZ" size="5"/></query>
  <component class="TDataSource" name="IB_DataSource1" dataset="OBK_Query1"/>
  <reportOption name="RO" werksComboBox="Werk"><line>PA  WERK:= Werk</line><line>RV  Bemerkung:= Bemerkung</line></reportOption>
  <report format="1" name="Probe">
    <page size="A4"/>
    <reportTitle height="10"><text name="Titel" x="0" y="0" w="100" h="6">Personal [Bemerkung]</text></reportTitle>
    <data name="Zeilen" dataset="IB_DataSource1" height="6"><text name="Name" x="0" y="0" w="100" h="6">[IB_DataSource1."NAME"]</text></data>
  </report>
</reportChild>)")
        .arg(sql.toHtmlEscaped())
        .toUtf8();
}

// A window with a search panel on its main data source and a memo the script fills with the
// criteria.
QByteArray searchWindowXml()
{
    // This window has neither a year selector nor a lookup edit; its SC line passes the search
    // panel's criteria summary to the Kriterien text, which stretches to fit.
    return QByteArrayLiteral(R"(<reportChild format="1" name="ReportChild" caption="Suche">
  <control class="TPanel" name="Panel1" w="500" h="80"/>
  <control class="TOBK_ComboBox" name="Werk" owner="Panel1" tag="1"><item>Ingolstadt</item><item>Bielefeld</item></control>
  <query name="OBK_Query1"><sql>select nr, name from t_personal where werk = :WERK order by nr</sql></query>
  <component class="TDataSource" name="IB_DataSource1" dataset="OBK_Query1"/>
  <component class="TOBK_SearchPanel" name="OBK_SearchPanel1" dataset="IB_DataSource1" fields="NAME"/>
  <reportOption name="RO"><line>PA  WERK:= Werk</line><line>SC  Kriterien:= OBK_SearchPanel1</line></reportOption>
  <report format="1" name="Suche">
    <page size="A4"/>
    <reportTitle height="20"><text name="Kriterien" x="0" y="0" w="150" h="6" stretch="1"></text></reportTitle>
    <data name="Zeilen" dataset="IB_DataSource1" height="6"><text name="Name" x="0" y="0" w="100" h="6">[IB_DataSource1."NAME"]</text></data>
  </report>
</reportChild>)");
}

// Fixture: every test works on its own copy of the demo database through a new TKordaReportData
// with a pinned today. Controls the object focuses are collected in focused, and prompts gathers
// the messages it shows.
class ReportCentreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = TestDatabase::copyOf(reportstest::demoCompany());
        db = TestDatabase::connect(path);
        data = std::make_unique<TKordaReportData>(*db);
        // A fixed date keeps the contents of the year selector the same on every run.
        data->today = [] { return QDate(2026, 6, 15); };
        // Records each control name the data object asks to focus, in order, so the run-check
        // cases can compare them.
        data->onFocus = [this](const QString& name) { focused << name; };
    }

    // Inserts one report-tree row and commits it before returning, so the data object's own reads
    // see it. formular is 1 for a report and 0 for a folder, id is the number as text, and the
    // fixed dateiname shows up in the administrator header.
    void addReport(int nr, int parent, bool report, const QString& kurztext, const QByteArray& dfm = {},
                   const QString& script = {})
    {
        kv::fb::Transaction tr(*db);
        kv::fb::Statement st(tr, QStringLiteral("insert into t_lms_report (nr, id, knoten_nr, formular, kurztext, dfm, "
                                                "script, dateiname) values (?, ?, ?, ?, ?, ?, ?, ?)"));
        st.setParam(0, nr);
        st.setParam(1, QString::number(nr));
        st.setParam(2, parent);
        st.setParam(3, report ? 1 : 0);
        st.setParam(4, kurztext);
        // An empty definition or script is stored as NULL, not as an empty blob.
        st.setParam(5, dfm.isEmpty() ? QVariant() : QVariant(dfm));
        st.setParam(6, script.isEmpty() ? QVariant() : QVariant(script));
        st.setParam(7, QStringLiteral("berichte/probe.xml"));
        st.execute();
        tr.commit();
    }

    // Plant 0 means no plant lock: the loading test expects the plant combo to stay enabled and
    // unset only for 0.
    void loginAs(int account, const QString& name = QStringLiteral("BENUTZER"), int werk = 0)
    {
        data->SetLogin(ReportLogin{name, account, {}, werk});
    }

    // Report numbers from the unfiltered list, in the order ReportList returns them.
    QList<int> visibleNrs()
    {
        QList<int> nrs;
        for (const auto& n : data->ReportList())
            nrs << n.nr;
        return nrs;
    }

    kvtest::ScriptedPrompts prompts;
    QString path;
    std::unique_ptr<kv::fb::Connection> db;
    std::unique_ptr<TKordaReportData> data;
    QStringList focused;
};

TEST_F(ReportCentreTest, EachUserSeesTheReportsGrantedToThemOrTheirGroupsFoldersAndNode999)
{
    addReport(960, 0, false, "Vertrieb");
    addReport(961, 960, true, "Umsatz", windowXml());
    addReport(962, 960, true, "Offene Posten", windowXml());
    // A group account (typ 1) granted only report 962; the "through a group" case joins it.
    const int group = build::account(*db, {.name = "VERTRIEB", .typ = 1, .reports = {962}});
    const struct {
        const char* who;
        build::AccountOptions account;
        // The name given to SetSeeAllPolicy. Two cases hold the same policy, but only the one
        // whose name is configured sees every report.
        QString seeAllPolicy;
        QList<int> reports; // of 901-904, 961, 962
    } cases[] = {
        {"administrator", {.name = "CHEF", .groups = {1}}, {}, {901, 902, 903, 904, 961, 962}},
        {"see-all right", {.name = "REVISION", .policies = {"000.900."}}, "000.900.", {901, 902, 903, 904, 961, 962}},
        {"see-all right not named", {.name = "REVISION2", .policies = {"000.900."}}, {}, {}},
        {"direct grant", {.name = "EINZEL", .reports = {961}}, {}, {961}},
        {"through a group", {.name = "MITGLIED", .groups = {group}}, {}, {962}},
        {"nothing granted", {.name = "NIEMAND"}, {}, {}},
    };
    for (const auto& c : cases) {
        const int account = build::account(*db, c.account);
        // A new data object per case, so neither the login nor the see-all setting of the previous
        // case carries over.
        data = std::make_unique<TKordaReportData>(*db);
        data->SetSeeAllPolicy(c.seeAllPolicy);
        loginAs(account, c.account.name);
        // Folders 900 and 960 and node 999 are expected even for an account granted nothing.
        QList<int> expected = {900, 960, 999}; // folders and node 999
        expected << c.reports;
        std::sort(expected.begin(), expected.end());
        QList<int> seen = visibleNrs();
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, expected) << c.who;
        // GotoReport succeeds only for granted reports, and OpenLink below goes through the same
        // grant check.
        for (int nr : {901, 961, 962})
            EXPECT_EQ(data->GotoReport(nr), c.reports.contains(nr)) << c.who << " " << nr;
        EXPECT_EQ(data->OpenLink(QStringLiteral("/?name=Umsatz/Nr=961")), c.reports.contains(961)) << c.who;
    }
}

TEST_F(ReportCentreTest, TheFilterIsBoundAndKeepsFoldersAndNode999)
{
    loginAs(build::account(*db, {.name = "CHEF", .groups = {1}}));
    QList<int> nrs;
    // The filter "liste" matches 901 to 903 but not 904; folder 900 and node 999 stay in the list
    // anyway.
    for (const auto& n : data->ReportList(QStringLiteral("liste")))
        nrs << n.nr;
    EXPECT_EQ(nrs, QList<int>({900, 901, 902, 903, 999}));
    // Quotes and SQL in the filter are only text.
    nrs.clear();
    // The filter is passed as a bound value, so this text matches no short text and only 900 and
    // 999 remain; pasted into the SQL, "or 1=1" would have returned every row.
    for (const auto& n : data->ReportList(QStringLiteral("') or 1=1 or ('")))
        nrs << n.nr;
    EXPECT_EQ(nrs, QList<int>({900, 999}));
    const auto children = data->Children(900);
    ASSERT_EQ(children.size(), 0); // the last list held no report of folder 900
    // The unfiltered list fills the cache again, after which folder 900 has its four reports, 901
    // to 904.
    data->ReportList();
    EXPECT_EQ(data->Children(900).size(), 4);
}

TEST_F(ReportCentreTest, LoadingPreparesYearSelectorsPlantLockAndHeader)
{
    addReport(961, 0, true, "Umsatz", windowXml());
    // Plant 0 leaves the plant combo free, while plant 2 locks it onto that plant.
    for (int werk : {0, 2}) {
        data = std::make_unique<TKordaReportData>(*db);
        data->today = [] { return QDate(2026, 6, 15); };
        loginAs(build::account(*db, {.name = QStringLiteral("CHEF%1").arg(werk), .groups = {1}}),
                QStringLiteral("CHEF%1").arg(werk), werk);
        ASSERT_TRUE(data->GotoReport(961));
        ASSERT_TRUE(data->HasWindow());
        const auto* jahr = data->Form()->control("Jahr");
        QStringList years;
        for (int y = 2000; y <= 2028; ++y)
            years << QString::number(y);
        EXPECT_EQ(jahr->items, years);
        // The itemIndex of 0 given in the XML is replaced by no selection, so the user must choose
        // a year; the "empty year" run check relies on this.
        EXPECT_EQ(jahr->itemIndex, -1);
        const auto* plant = data->Form()->control("Werk");
        // Plant number = item index + tag, so plant 2 with tag 1 selects index 1.
        EXPECT_EQ(plant->itemIndex, werk == 0 ? -1 : 1) << werk; // plant 2 = index 1 + Tag 1
        EXPECT_EQ(plant->enabled, werk == 0) << werk;
        // Administrators get "[nr] short text (id - file name)"; a user who only holds a grant
        // sees just the short text, as checked below.
        EXPECT_EQ(data->HeaderText(), "[961] Umsatz (961 - berichte/probe.xml)");
    }
    // The same data object is reused with a new login.
    loginAs(build::account(*db, {.name = "EINZEL", .reports = {961}}));
    ASSERT_TRUE(data->GotoReport(961));
    EXPECT_EQ(data->HeaderText(), "Umsatz");
}

TEST_F(ReportCentreTest, OnlyAdministratorsSaveTheDescription)
{
    for (const auto& [name, groups, saved] : {std::tuple{"CHEF", QList<int>{1}, true}, std::tuple{"EINZEL", QList<int>{}, false}}) {
        loginAs(build::account(*db, {.name = name, .groups = groups, .reports = {901}}), name);
        ASSERT_TRUE(data->GotoReport(901));
        // SaveDescription reports whether it wrote anything; after both calls the stored text must
        // be CHEF's, so the refused call changed nothing.
        EXPECT_EQ(data->SaveDescription(QStringLiteral("<b>neu</b> von ") + name), saved) << name;
    }
    EXPECT_EQ(kvtest::scalarText(*db, "select langtext from t_lms_report where nr = 901"), "<b>neu</b> von CHEF");
}

TEST_F(ReportCentreTest, ASmallOrBrokenBlobGivesTheHeaderOnly)
{
    const QByteArray bare = QByteArrayLiteral(
        R"(<report format="1" name="Nackt"><page size="A4"/><reportTitle height="10"><text name="T" x="0" y="0" w="50" h="6">Nur Kopf</text></reportTitle></report>)");
    QByteArray hundred = windowXml().left(100);
    ASSERT_EQ(hundred.size(), 100);
    // A 100-byte blob is treated as having no definition at all: no window, nothing to run, and no
    // message. The 300-byte cut produces a load error, and a bare <report> runs without a window.
    addReport(961, 0, true, "Hundert", hundred);
    addReport(962, 0, true, "Kaputt", windowXml().left(300));
    addReport(963, 0, true, "Nackt", bare);
    loginAs(build::account(*db, {.name = "CHEF", .groups = {1}}));

    ASSERT_TRUE(data->GotoReport(961));
    EXPECT_FALSE(data->HasWindow());
    EXPECT_FALSE(data->CanRun());
    EXPECT_FALSE(data->RunReport().has_value());
    EXPECT_TRUE(prompts.texts().isEmpty());

    ASSERT_TRUE(data->GotoReport(962));
    EXPECT_FALSE(data->HasWindow());
    // Exactly one error, naming the report's short text and number, followed by the loader's
    // reason.
    ASSERT_EQ(prompts.texts(kv::PromptKind::Error).size(), 1);
    EXPECT_TRUE(prompts.texts(kv::PromptKind::Error)[0].startsWith("Der Bericht \"Kaputt\" (Nr. 962) kann nicht geladen werden:\n"))
        << prompts.texts(kv::PromptKind::Error)[0].toStdString();

    ASSERT_TRUE(data->GotoReport(963));
    EXPECT_FALSE(data->HasWindow());
    // Without a window, CanRun is still true and RunReport prepares the definition directly.
    ASSERT_TRUE(data->CanRun());
    const auto prepared = data->RunReport();
    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(prepared->find(0, "T").at(0)->text, "Nur Kopf");
}

TEST_F(ReportCentreTest, RunChecksFocusTheOffendingControl)
{
    addReport(961, 0, true, "Umsatz", windowXml());
    loginAs(build::account(*db, {.name = "CHEF", .groups = {1}}));
    const struct {
        const char* what;
        std::function<void(kv::report::ReportForm&)> set;
        QStringList messages;
        QStringList focus;
        bool runs;
    } cases[] = {
        {"empty plant", [](auto& f) { f.control("Jahr")->itemIndex = 0; }, {"Bitte alle notwendigen Werte ausfüllen!"}, {"Werk"}, false},
        {"empty year", [](auto& f) { f.control("Werk")->itemIndex = 0; }, {"Bitte alle notwendigen Werte ausfüllen!"}, {"Jahr"}, false},
        {"lookup too long",
         [](auto& f) {
             f.control("Werk")->itemIndex = 0;
             f.control("Jahr")->itemIndex = 0;
             // Six characters, one more than KURZ's declared size 5, so the run is refused and
             // focus moves to KURZ.
             f.control("KURZ")->text = "ABCDEF";
         },
         {"Filterausdruck ist zu lang!"}, {"KURZ"}, false},
        {"lookup at its maximum",
         [](auto& f) {
             f.control("Werk")->itemIndex = 0;
             f.control("Jahr")->itemIndex = 0;
             // Exactly five characters passes, so the limit is inclusive.
             f.control("KURZ")->text = "ABCDE";
         },
         {"Der Report wird erstellt..."}, {}, true},
        {"lookup without parameter",
         [](auto& f) {
             f.control("Werk")->itemIndex = 0;
             f.control("Jahr")->itemIndex = 0;
             // A lookup edit whose name matches no query parameter causes a warning, but the run
             // still goes ahead.
             f.controls.append(kv::report::FormControl{});
             f.controls.last().kind = kv::report::ControlKind::LookupEdit;
             f.controls.last().name = "FREMD";
             f.controls.last().owner = "Panel1";
             f.controls.last().text = "x";
         },
         {"Reportfehler: Falsche Zuordnung der Parameternamen!", "Der Report wird erstellt..."}, {}, true},
    };
    // GotoReport loads the report anew for each case; the "empty year" case depends on this,
    // because it sets only Werk and expects Jahr to be empty again after the previous case set it.
    for (const auto& c : cases) {
        ASSERT_TRUE(data->GotoReport(961));
        focused.clear();
        // Only the prompts shown by this case are compared.
        const int shownBefore = int(prompts.texts().size());
        c.set(*data->Form());
        const auto prepared = data->RunReport();
        EXPECT_EQ(prepared.has_value(), c.runs) << c.what;
        // RunReport checks once; what was shown is exactly the expected messages.
        EXPECT_EQ(prompts.texts().mid(shownBefore), c.messages) << c.what;
        EXPECT_EQ(focused, c.focus) << c.what;
    }
}

TEST_F(ReportCentreTest, ARunFillsTheQueryFromTheScriptAndCountsTheUsage)
{
    // The script line ends in CRLF, and the title text must come out without it.
    addReport(961, 0, true, "Personal je Werk", windowXml(), QStringLiteral("LS  Titel:= 'aus der Spalte\r\n"));
    loginAs(build::account(*db, {.name = "CHEF", .groups = {1}}));
    ASSERT_TRUE(data->GotoReport(961));
    // Item index 0 + tag 1 = plant 1.
    data->Form()->control("Werk")->itemIndex = 0; // plant 1
    data->Form()->control("Jahr")->itemIndex = 0;
    data->Form()->control("Bemerkung")->text = "Werk 1";
    const auto prepared = data->RunReport();
    ASSERT_TRUE(prepared.has_value());
    // The prepared title is the report's short text, not the window caption.
    EXPECT_EQ(prepared->title, "Personal je Werk");
    // The SCRIPT column runs after RO's lines.
    EXPECT_EQ(prepared->find(0, "Titel").at(0)->text, "aus der Spalte");
    QStringList names;
    for (const auto* item : prepared->find(0, "Name"))
        names << item->text;
    // The expected names are read straight from the table in the same order as the report query.
    const QStringList plant1 = [&] {
        QStringList n;
        kv::fb::Transaction tr(*db);
        kv::fb::Cursor c(tr, "select name from t_personal where werk = 1 order by nr");
        while (c.next())
            n << c.asString(0);
        return n;
    }();
    ASSERT_FALSE(plant1.isEmpty());
    EXPECT_EQ(names, plant1);
    // Each successful run adds one to the usage row with cov_typ 3, the report number and its
    // short text: 1 after the first run, 2 after the second.
    EXPECT_EQ(kvtest::scalar(*db, "select cov_count from t_kv_coverage where cov_typ = 3 and cov_nr = 961 and cov_name = ?",
                             {"Personal je Werk"}).toInt(),
              1);
    ASSERT_TRUE(data->RunReport().has_value());
    EXPECT_EQ(kvtest::scalar(*db, "select cov_count from t_kv_coverage where cov_typ = 3 and cov_nr = 961").toInt(), 2);
}

TEST_F(ReportCentreTest, AFailingQueryShowsItsMessageAndSqlAndStops)
{
    const QString sql = QStringLiteral("select nr, name from t_gibt_es_nicht where werk = :WERK");
    addReport(961, 0, true, "Kaputte Abfrage", windowXml(sql));
    loginAs(build::account(*db, {.name = "CHEF", .groups = {1}}));
    ASSERT_TRUE(data->GotoReport(961));
    data->Form()->control("Werk")->itemIndex = 0;
    data->Form()->control("Jahr")->itemIndex = 0;
    EXPECT_FALSE(data->RunReport().has_value());
    const QStringList errors = prompts.texts(kv::PromptKind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The message is a fixed header, the database error, a line of 20 asterisks and the SQL as the
    // window stores it.
    EXPECT_TRUE(errors[0].startsWith("Der Report kann nicht erstellt werden:\n\n")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("T_GIBT_ES_NICHT", Qt::CaseInsensitive)) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith("\n********************\n" + sql)) << errors[0].toStdString();
    // A failed run records no usage.
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_kv_coverage where cov_typ = 3"), 0);
}

TEST_F(ReportCentreTest, LinkTextBytesAndRoundTripWithAMultiLineValue)
{
    addReport(961, 0, true, "Umsatz", windowXml());
    loginAs(build::account(*db, {.name = "CHEF", .groups = {1}}));
    ASSERT_TRUE(data->GotoReport(961));
    auto& form = *data->Form();
    form.control("Bemerkung")->text = "Zeile 1\r\nZeile 2";
    form.control("Werk")->itemIndex = 1;
    form.control("KURZ")->text = "AB";
    form.control("Alle")->checked = false;
    EXPECT_EQ(data->LinkText(false), "/?name=Umsatz/Nr=961");
    const QString link = data->LinkText(true);
    // Each control under the panel is written as Owner.Name=value, with "||" between controls. A
    // line break in a value also becomes "||". Combo boxes give their item index (-1 when nothing
    // is chosen, hidden ones included) and check boxes give 0 or 1.
    EXPECT_EQ(link.toUtf8(), QByteArray("/?name=Umsatz/Nr=961/?filter=Panel1.Bemerkung=Zeile 1||Zeile 2||Panel1.Werk=1||"
                                        "Panel1.Jahr=-1||Panel1.Versteckt=-1||Panel1.KURZ=AB||Panel1.Alle=0"));

    // A second object with the same login opens the link, which selects the report and fills the
    // controls.
    TKordaReportData other(*db);
    other.SetLogin(data->Login());
    ASSERT_TRUE(other.OpenLink(link));
    EXPECT_EQ(other.Current()->nr, 961);
    // When the link is read back, the piece "Zeile 2" names no control, so it joins the previous
    // value with a plain LF; the CR is lost.
    EXPECT_EQ(other.Form()->control("Bemerkung")->text, "Zeile 1\nZeile 2");
    EXPECT_EQ(other.Form()->control("Werk")->itemIndex, 1);
    EXPECT_EQ(other.Form()->control("KURZ")->text, "AB");
    EXPECT_FALSE(other.Form()->control("Alle")->checked);
    // Writing the link again gives exactly the same text, so the lost CR has no effect on the
    // link.
    EXPECT_EQ(other.LinkText(true), link);
    EXPECT_FALSE(other.OpenLink("/?name=Umsatz/Nr=12345"));
}

TEST_F(ReportCentreTest, AutomaticStartGoesToTheReportAndFillsTheControls)
{
    addReport(961, 0, true, "Umsatz", windowXml());
    loginAs(build::account(*db, {.name = "CHEF", .groups = {1}}));
    // List layout: "AUTO", "KORDAREPORT", the report number, the value AutoValue returns, then
    // Owner.Name=value lines; an unknown control name is not taken as a control of its own.
    ASSERT_TRUE(data->AutoStart({"AUTO", "KORDAREPORT", "961", "4711", "Panel1.Werk=0", "Panel1.Bemerkung=Automatik",
                                 "Panel1.Unbekannt=1", "Panel1.Alle=0"}));
    EXPECT_EQ(data->AutoValue(), "4711");
    EXPECT_EQ(data->Form()->control("Werk")->itemIndex, 0);
    EXPECT_EQ(data->Form()->control("Bemerkung")->text, "Automatik\nPanel1.Unbekannt=1"); // a line naming no control continues
    EXPECT_FALSE(data->Form()->control("Alle")->checked);
    // The prepared list, written out as lines and read back, gives the same values.
    const QStringList list = data->AutoStartList("4711");
    EXPECT_EQ(list.mid(0, 4), QStringList({"AUTO", "KORDAREPORT", "961", "4711"}));
    TKordaReportData other(*db);
    other.SetLogin(data->Login());
    // Joining with LF and splitting again stands in for writing the list as lines and reading it
    // back.
    ASSERT_TRUE(other.AutoStart(list.join(u'\n').split(u'\n')));
    EXPECT_EQ(other.ControlValueLines(), data->ControlValueLines());
    // A report number that is not a number, or that does not exist, makes the automatic start
    // fail.
    EXPECT_FALSE(data->AutoStart({"AUTO", "KORDAREPORT", "keine Zahl"}));
    EXPECT_FALSE(data->AutoStart({"AUTO", "KORDAREPORT", "12345"}));
}

// The administration's reports as the demo company ships them, run and written as PDF, then read
// back by poppler.
TEST_F(ReportCentreTest, TheDemoReportsRunAndTheirPdfReadsBack)
{
    loginAs(build::account(*db, {.name = "CHEF", .groups = {1}}));
    // Report 904 lists this account's single right, so its name and policy must show up in the
    // PDF.
    build::account(*db, {.name = "PRUEFER", .policies = {"000.900."}});
    const struct {
        int nr;
        std::function<void(kv::report::ReportForm&)> set;
        QStringList words;
    } cases[] = {
        {901, [](auto&) {}, {"Account-Liste", "ADMIN", "VERKAUF", "DEMO", "Seite 1 von 1"}},
        {902, [](auto& f) { f.control("POLICYID")->text = "0"; }, {"Objekt-Liste"}},
        {903, [](auto& f) { f.control("Art")->itemIndex = 2; }, {"Report-Liste", "nur Berichte", "Einzel-Berechtigung"}},
        {904, [](auto& f) { f.control("Account")->text = "PRUEFER"; }, {"Einzel-Berechtigung", "PRUEFER", "000.900."}},
    };
    kvtest::TempDir dir;
    for (const auto& c : cases) {
        ASSERT_TRUE(data->GotoReport(c.nr)) << c.nr;
        ASSERT_TRUE(data->HasWindow()) << c.nr;
        c.set(*data->Form());
        const auto prepared = data->RunReport();
        ASSERT_TRUE(prepared.has_value()) << c.nr << " " << prompts.texts().join(" | ").toStdString();
        const QString pdf = dir.file(QStringLiteral("%1.pdf").arg(c.nr));
        // The title and creator passed here must show up in pdfinfo's metadata below.
        kv::report::ExportPdf(*prepared, pdf, {prepared->title, QStringLiteral("Kordavent Demo Verpackungen GmbH")});
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString body = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString& w : c.words)
            EXPECT_TRUE(body.contains(w)) << c.nr << " misses " << w.toStdString() << "\n" << body.toStdString();
        QProcess info;
        info.start("pdfinfo", {pdf});
        ASSERT_TRUE(info.waitForFinished(30000));
        const QString meta = QString::fromUtf8(info.readAllStandardOutput());
        // The title is regex-escaped because it is matched as a literal.
        EXPECT_TRUE(meta.contains(QRegularExpression("Title:\\s+" + QRegularExpression::escape(prepared->title))))
            << meta.toStdString();
        EXPECT_TRUE(meta.contains(QRegularExpression("Creator:\\s+Kordavent Demo Verpackungen GmbH"))) << meta.toStdString();
    }
    // 902 with an over-long filter is refused before any query runs.
    ASSERT_TRUE(data->GotoReport(902));
    // The same 41-character value the batch test uses; the refusal must be the last message shown.
    data->Form()->control("POLICYID")->text = QString(41, u'X');
    EXPECT_FALSE(data->RunReport().has_value());
    EXPECT_EQ(prompts.texts().last(), "Filterausdruck ist zu lang!");
}

// A report over a window's query walks the rows the window holds (its order and search) and
// leaves the window on its row.
TEST_F(ReportCentreTest, AReportRunsOverAWindowQueryAndLeavesItOnItsRow)
{
    // The window's query is opened directly, sorted by name descending, and placed on row 1.
    kv::TOBK_Connection conn(*db);
    kv::TOBK_Query q(conn);
    q.setSql(QStringLiteral("select nr, name from t_personal where werk = 1 order by name desc"));
    q.open();
    ASSERT_TRUE(q.setCurrentRow(1));
    QStringList expected;
    // Walks the rows until setCurrentRow fails, collecting the names in the query's own order.
    for (int row = 0; q.setCurrentRow(row); ++row)
        expected << q.value("NAME").toString();
    ASSERT_GE(expected.size(), 2);
    // Back on row 1, the position the report must restore.
    q.setCurrentRow(1);

    kv::report::Report engine(kv::report::ReportDefinition::fromXml(QByteArrayLiteral(
        R"(<report format="1" name="Fenster"><page size="A4"/>
           <data name="Zeilen" dataset="Personal" height="6"><text name="Name" x="0" y="0" w="80" h="6">[Personal."NAME"]</text></data>
           <reportSummary height="6"><text name="Ende" x="0" y="0" w="80" h="6">[Personal."NAME"]</text></reportSummary>
         </report>)")));
    // The adapter wraps the already open query, so the report reads its rows in the query's order
    // instead of running a query of its own.
    engine.addDataSource(QStringLiteral("Personal"), std::make_unique<kv::reports::DatasetDataSource>(q));
    const kv::report::PreparedReport pages = engine.prepare();
    QStringList names;
    for (const auto* item : pages.find(0, "Name"))
        names << item->text;
    EXPECT_EQ(names, expected);
    EXPECT_EQ(pages.find(0, "Ende").at(0)->text, expected.last()); // the summary sees the last row
    EXPECT_EQ(q.currentRow(), 1);
}

// What is typed into the search panel narrows the main query through bound conditions and is
// summarised for the script's SC; quotes and statements in a criterion stay text.
TEST_F(ReportCentreTest, SearchCriteriaReachTheQueryAsBoundValuesAndTheSummary)
{
    addReport(961, 0, true, "Personal", searchWindowXml());
    loginAs(build::account(*db, {.name = "CHEF", .groups = {1}}));
    kv::TShared_DM dm(reportstest::quietUdp());
    // The row count before the runs; the final comparison shows the criterion containing a delete
    // statement ran nothing.
    const qint64 staff = kvtest::count(*db, "select count(*) from t_personal");
    const struct {
        const char* what;
        QString criterion;
        QStringList names;   // plant 1: Schmidt, Weber, Koch
        QString summary;
    } cases[] = {
        {"none", {}, {"Schmidt", "Weber", "Koch"}, {}},
        {"one name", "Weber", {"Weber"}, "NAME=Weber"},
        {"prefix", "K*", {"Koch"}, "NAME=K*"},
        {"quote and condition", "x' or 1=1 --", {}, "NAME=x' or 1=1 --"},
        {"a statement", "'; delete from t_personal; --", {}, "NAME='; delete from t_personal; --"},
    };
    // One loaded report run again and again: each run starts from the stored definition.
    ASSERT_TRUE(data->GotoReport(961));
    for (const auto& c : cases) {
        ASSERT_NE(data->MainQuery(), nullptr);
        EXPECT_EQ(data->MainQuery()->objectName(), "OBK_Query1");
        // The hook is set for each case; it captures dm and data by reference and produces the
        // summary that SC places in Kriterien.
        data->searchCriteria = [&] { return dm.BriefSearchCriteria(nullptr, data->MainSource(), false); };
        data->Form()->control("Werk")->itemIndex = 0;
        // "K*" is a prefix match; an empty criterion leaves plant 1's three employees.
        data->MainQuery()->setCriterion("NAME", c.criterion);
        const auto prepared = data->RunReport();
        ASSERT_TRUE(prepared.has_value()) << c.what << " " << prompts.texts().join(" | ").toStdString();
        EXPECT_EQ(reportstest::itemTexts(*prepared, "Name"), c.names) << c.what;
        EXPECT_EQ(reportstest::itemTexts(*prepared, "Kriterien").join(u'|'), c.summary) << c.what;
        if (!c.criterion.isEmpty()) {
            // Not even the first three characters of the criterion may appear in the executed SQL,
            // which shows the criteria travel as bound values.
            EXPECT_FALSE(data->MainQuery()->effectiveSql().contains(c.criterion.left(3))) << c.what;
        }
    }
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_personal"), staff);
}

// A criterion that does not fit its column is refused like a failing query: the message and
// the statement, and no report.
TEST_F(ReportCentreTest, ACriterionThatDoesNotFitItsColumnStopsTheRun)
{
    addReport(961, 0, true, "Personal", searchWindowXml());
    loginAs(build::account(*db, {.name = "CHEF", .groups = {1}}));
    ASSERT_TRUE(data->GotoReport(961));
    data->Form()->control("Werk")->itemIndex = 0;
    // NR is numeric, so this text cannot be bound and the database refuses the statement.
    data->MainQuery()->setCriterion("NR", "keine Zahl");
    EXPECT_FALSE(data->RunReport().has_value());
    const QStringList errors = prompts.texts(kv::PromptKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Der Report kann nicht erstellt werden:\n\n")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("keine Zahl")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("\n********************\nselect nr, name from t_personal", Qt::CaseInsensitive))
        << errors[0].toStdString();
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_kv_coverage where cov_typ = 3"), 0);
    // The typed criterion stays for the user to mend; the query is not left searching.
    EXPECT_EQ(data->MainQuery()->criterion("NR"), "keine Zahl");
    EXPECT_NE(data->MainQuery()->state(), kv::DatasetState::Search);
    // The corrected criterion runs on the same loaded report; 1002 is Weber.
    data->MainQuery()->setCriterion("NR", "1002");
    const auto prepared = data->RunReport();
    ASSERT_TRUE(prepared.has_value()) << prompts.texts().join(" | ").toStdString();
    EXPECT_EQ(reportstest::itemTexts(*prepared, "Name"), QStringList({"Weber"}));
}

// The report walks its query as it lays out the pages: when the second page begins, only the
// first rows were fetched; the finished report holds every row in order.
TEST_F(ReportCentreTest, ALargeQueryIsNotReadWholeBeforeTheFirstPage)
{
    {
        // Adds 3000 plant-2 employees with numbers 10000 to 12999 and names P0000 to P2999, padded
        // to four digits.
        kv::fb::Transaction tr(*db);
        kv::fb::Statement st(tr, QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < 3000) do begin "
            "insert into t_personal (nr, name, werk) values (:i + 10000, 'P' || lpad(:i, 4, '0'), 2); i = i + 1; end end"));
        st.execute();
        tr.commit();
    }
    addReport(961, 0, true, "Personal je Werk", windowXml());
    loginAs(build::account(*db, {.name = "CHEF", .groups = {1}}));
    ASSERT_TRUE(data->GotoReport(961));
    data->Form()->control("Werk")->itemIndex = 1; // plant 2: Hoffmann and the 3000 rows
    data->Form()->control("Jahr")->itemIndex = 0;
    QList<int> fetchedAt; // rows fetched when a page began
    // Called once for each page as it begins; it records how many rows the main query has fetched
    // so far.
    data->onPage = [&](int) { fetchedAt << data->MainQuery()->rowCount(); };
    const auto prepared = data->RunReport();
    ASSERT_TRUE(prepared.has_value()) << prompts.texts().join(" | ").toStdString();
    ASSERT_GT(prepared->pageCount(), 10);
    ASSERT_EQ(fetchedAt.size(), prepared->pageCount());
    const int firstPageRows = int(prepared->find(0, "Name").size());
    EXPECT_GT(firstPageRows, 0);
    // At the start of page 2 at least the rows of page 1 have been fetched, but fewer than all
    // 3001.
    EXPECT_GE(fetchedAt[1], firstPageRows);
    EXPECT_LT(fetchedAt[1], 3001) << "the whole query was read before the first page was done";
    const QStringList names = reportstest::itemTexts(*prepared, "Name");
    // 3001 = Hoffmann + the 3000 added rows, sorted by nr, so Hoffmann comes first.
    ASSERT_EQ(names.size(), 3001);
    EXPECT_EQ(names.first(), "Hoffmann");
    EXPECT_EQ(names.at(1), "P0000");
    EXPECT_EQ(names.last(), "P2999");
}

} // namespace
