/*
 * Tests TReportMaintenance, which stores report definitions from XML files in t_lms_report rows,
 * writes them back out and reloads rows from the file names they record, and also tests the
 * reports page of TKordaAdmin, which edits those rows, loads files and copies marked reports to
 * another database. The fixture adds reports 501 and 502 with no definition and update_needed 0.
 * It runs maintenance on an auto-committing read-committed transaction, so the fixture's own reads
 * see its writes without an explicit commit. Files go in a per-test temporary directory, and
 * dialogs answer from queued scripted replies.
 */
#include "AdminFixture.h"

#include "platform/dataset/TOBK_Query.h"
#include "platform/report/Definition.h"
#include "platform/report/ReportStore.h"
#include "shell/admin/KordaAdmin.h"
#include "shell/admin/ReportMaintenance.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using kv::admin::TKordaAdmin;
using kv::rights::ObjectPage;

// Builds a small landscape A4 report with the given name and one parameter element per entry; for
// example {"Werk", "Kunde"} gives two parameter elements.
kv::report::ReportDefinition sampleDefinition(const QString& name, const QStringList& parameters)
{
    // A single arg call fills %1 with the name and %2 with the parameter elements that the
    // immediately invoked lambda builds.
    const QByteArray xml = QStringLiteral(
        "<report format=\"1\" name=\"%1\" title=\"Offene Posten\" version=\"4\">"
        "<page size=\"A4\" orientation=\"landscape\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>"
        "%2"
        "<pageHeader height=\"12\"><text name=\"Kopf\" x=\"0\" y=\"0\" w=\"100\" h=\"8\">Offene Posten</text></pageHeader>"
        "</report>")
        .arg(name, [&] {
            QString p;
            for (const QString& n : parameters)
                p += QStringLiteral("<parameter name=\"%1\"/>").arg(n);
            return p;
        }())
        .toUtf8();
    return kv::report::ReportDefinition::fromXml(xml);
}

class ReportMaintenanceTest : public admintest::AdminDb {
protected:
    void SetUp() override
    {
        AdminDb::SetUp();
        exec(QStringLiteral("insert into t_lms_report (nr, id, kurztext, formular, update_needed) values (501, '501', "
                             "'Offene Posten', 1, 0)"));
        exec(QStringLiteral("insert into t_lms_report (nr, id, kurztext, formular, update_needed) values (502, '502', "
                             "'Umsatzliste', 1, 0)"));
        // Auto-commit lets read(), which runs on another transaction, see each write by
        // maintenance at once.
        tx = std::make_unique<kv::fb::Transaction>(*db, autoCommit());
        maintenance = std::make_unique<kv::admin::TReportMaintenance>(*tx);
    }
    void TearDown() override
    {
        // Maintenance is released before the transaction it was built on, and the transaction
        // before the database.
        maintenance.reset();
        tx.reset();
        AdminDb::TearDown();
    }
    static kv::fb::TransactionOptions autoCommit()
    {
        kv::fb::TransactionOptions o;
        o.isolation = kv::fb::Isolation::ReadCommitted;
        o.autoCommit = true;
        return o;
    }
    QString writeFile(const QString& name, const kv::report::ReportDefinition& d)
    {
        const QString path = dir.file(name);
        d.saveFile(path);
        return path;
    }
    int updateNeeded(int nr) { return read(QStringLiteral("select update_needed from t_lms_report where nr=?"), {nr}).toInt(); }

    kvtest::TempDir dir;
    std::unique_ptr<kv::fb::Transaction> tx;
    std::unique_ptr<kv::admin::TReportMaintenance> maintenance;
};

TEST_F(ReportMaintenanceTest, LoadedDefinitionIsStoredAndReadBackEqual)
{
    const auto def = sampleDefinition(QStringLiteral("OP"), {QStringLiteral("Werk"), QStringLiteral("Kunde")});
    const QString path = writeFile(QStringLiteral("op.xml"), def);
    ASSERT_TRUE(maintenance->LoadDefinition(501, path));

    kv::fb::Transaction check(*db);
    // The definition read back through a separate transaction must serialise exactly like the
    // original.
    EXPECT_EQ(kv::report::LoadLmsReport(check, 501).toXml(), def.toXml());
    check.commit();
    EXPECT_EQ(read(QStringLiteral("select dateiname from t_lms_report where nr=501")).toString(), path);
    // Compared at whole seconds; the stored file date must equal the file's modification time.
    EXPECT_EQ(read(QStringLiteral("select datei_datum from t_lms_report where nr=501")).toDateTime().toSecsSinceEpoch(),
              QFileInfo(path).lastModified().toSecsSinceEpoch());
    // A plant parameter, no representative filter; loading marks the report for transfer.
    EXPECT_EQ(read(QStringLiteral("select wf from t_lms_report where nr=501")).toInt(), 1);
    EXPECT_EQ(read(QStringLiteral("select vf from t_lms_report where nr=501")).toInt(), 0);
    EXPECT_EQ(updateNeeded(501), 1);
    // Only the loaded report is flagged; 502 stays untouched.
    EXPECT_EQ(updateNeeded(502), 0);

    // "Speichern" writes it out again, equal.
    const QString out = dir.file(QStringLiteral("kopie.xml"));
    ASSERT_TRUE(maintenance->SaveDefinition(501, out));
    EXPECT_EQ(kv::report::ReportDefinition::fromFile(out).toXml(), def.toXml());
    // A successful load and save show no message.
    EXPECT_TRUE(alerts.texts().isEmpty());
}

TEST_F(ReportMaintenanceTest, UnreadableOrBrokenFilesChangeNothing)
{
    const QString broken = dir.file(QStringLiteral("kaputt.xml"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("object Form1: TReportChild\n  Left = 0\nend\n");
    }
    struct Case { QString path; QString message; };
    // Case one is a missing file, which fails to read; case two is a file that reads but cannot be
    // converted. Messages are matched by prefix.
    const Case cases[] = {
        {dir.file(QStringLiteral("fehlt.xml")),
         QStringLiteral("Fehler beim Lesen der Datei: ") + dir.file(QStringLiteral("fehlt.xml"))},
        {broken, QStringLiteral("Report wird nicht aktualisiert wegen Problem bei der Konvertierung: ") + broken},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(maintenance->LoadDefinition(501, c.path));
        ASSERT_FALSE(alerts.texts().isEmpty());
        EXPECT_TRUE(alerts.texts().last().startsWith(c.message)) << alerts.texts().last().toStdString();
        // On either failure the definition and file name stay null and the flag stays 0.
        EXPECT_TRUE(read(QStringLiteral("select dfm from t_lms_report where nr=501")).isNull());
        EXPECT_TRUE(read(QStringLiteral("select dateiname from t_lms_report where nr=501")).isNull());
        EXPECT_EQ(updateNeeded(501), 0);
    }
}

TEST_F(ReportMaintenanceTest, UpdateAllReloadsNewerOrAllFiles)
{
    const QString a = writeFile(QStringLiteral("a.xml"), sampleDefinition(QStringLiteral("A"), {}));
    // b declares a Vertreterfilter parameter, which sets vf once b is reloaded (checked at the
    // end).
    const QString b = writeFile(QStringLiteral("b.xml"), sampleDefinition(QStringLiteral("B"), {QStringLiteral("Vertreterfilter")}));
    const QDateTime fileTime = QFileInfo(a).lastModified();
    // 501 was stored from an older file, 502 from this very one.
    exec(QStringLiteral("update t_lms_report set dateiname=?, datei_datum=? where nr=501"), {a, fileTime.addDays(-1)});
    // 502's stored date is a second after its file's time, so that file does not count as newer.
    exec(QStringLiteral("update t_lms_report set dateiname=?, datei_datum=? where nr=502"), {b, QFileInfo(b).lastModified().addSecs(1)});
    // 503 names a file that does not exist; it is never reloaded or flagged.
    exec(QStringLiteral("insert into t_lms_report (nr, id, kurztext, dateiname, update_needed) values (503, '503', 'Weg', ?, 0)"),
         {dir.file(QStringLiteral("gibtsnicht.xml"))});

    struct Case { void (*answer)(kvtest::ScriptedPrompts&); int reloaded; QList<int> marked; };
    // Cancel reloads nothing; Yes (only updated reports) reloads 501; No reloads both 501 and 502.
    const Case cases[] = {
        {[](kvtest::ScriptedPrompts& s) { s.Cancel(); }, 0, {}},
        {[](kvtest::ScriptedPrompts& s) { s.Yes(); }, 1, {501}},
        {[](kvtest::ScriptedPrompts& s) { s.No(); }, 2, {501, 502}},
    };
    for (const Case& c : cases) {
        // Flags and 501's date are reset each round, because a reload stores the file's own date
        // and would stop 501 counting as newer.
        exec(QStringLiteral("update t_lms_report set update_needed=0"));
        exec(QStringLiteral("update t_lms_report set datei_datum=? where nr=501"), {fileTime.addDays(-1)});
        c.answer(alerts);
        EXPECT_EQ(maintenance->UpdateAll(), c.reloaded);
        EXPECT_EQ(alerts.texts().last(), "Nur aktualisierte Reports berücksichtigen?");
        for (int nr : {501, 502, 503})
            EXPECT_EQ(updateNeeded(nr), c.marked.contains(nr) ? 1 : 0) << nr << " after " << c.reloaded;
    }
    // After the No round, 502 was reloaded from b and took vf from its Vertreterfilter parameter.
    EXPECT_EQ(read(QStringLiteral("select vf from t_lms_report where nr=502")).toInt(), 1);
    EXPECT_EQ(alerts.pendingAnswers(), 0);
}

// A parameter window names its plant selector and representative filter edit in RO; those set
// wf and vf, and the window is stored as loaded (the centre builds it from the blob).
TEST_F(ReportMaintenanceTest, ParameterWindowSetsThePlantAndRepresentativeFlagsFromItsReportOption)
{
    // Each option text and the wf and vf values it should produce.
    const struct {
        const char* option;
        int wf, vf;
    } cases[] = {
        {"", 0, 0},
        {"<reportOption name=\"RO\"/>", 0, 0},
        {"<reportOption name=\"RO\" werksComboBox=\"Werk\"/>", 1, 0},
        {"<reportOption name=\"RO\" vertreterEdit=\"VF\"/>", 0, 1},
        {"<reportOption name=\"RO\" werksComboBox=\"Werk\" vertreterEdit=\"VF\"/>", 1, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The definition declares WERK: for a parameter window only RO counts.
        const QByteArray definition = sampleDefinition(QStringLiteral("OP"), {QStringLiteral("Werk")}).toXml();
        // The window wraps a panel, the plant combo and the filter edit, then the option, then the
        // definition cut at "<report " so that it nests inside reportChild.
        const QByteArray xml = QByteArrayLiteral("<reportChild format=\"1\" caption=\"Offene Posten\">"
                                                 "<control class=\"TPanel\" name=\"Panel1\"/>"
                                                 "<control class=\"TOBK_ComboBox\" name=\"Werk\" owner=\"Panel1\"/>"
                                                 "<control class=\"TEdit\" name=\"VF\" owner=\"Panel1\"/>")
                               + c.option + definition.mid(definition.indexOf("<report ")) + "</reportChild>";
        // Numbered names give each case its own file.
        const QString path = dir.write(QStringLiteral("fenster%1.xml").arg(++n), xml);
        ASSERT_TRUE(maintenance->LoadDefinition(501, path)) << c.option;
        EXPECT_EQ(read(QStringLiteral("select wf from t_lms_report where nr=501")).toInt(), c.wf) << c.option;
        EXPECT_EQ(read(QStringLiteral("select vf from t_lms_report where nr=501")).toInt(), c.vf) << c.option;
        kv::fb::Transaction check(*db);
        const kv::report::ReportForm stored = kv::report::LoadLmsReportForm(check, 501);
        check.commit();
        // The stored form keeps the window and its controls, and the nested definition keeps its
        // name.
        EXPECT_TRUE(stored.hasWindow);
        ASSERT_NE(stored.control(QStringLiteral("Werk")), nullptr);
        EXPECT_EQ(stored.definition->name, "OP");
        // "Speichern" writes the window back, not only its definition.
        const QString out = dir.file(QStringLiteral("zurueck%1.xml").arg(n));
        ASSERT_TRUE(maintenance->SaveDefinition(501, out));
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The saved file must match the stored window's XML byte for byte.
        EXPECT_EQ(f.readAll(), stored.toXml());
    }
    // A window without engine definition is refused and changes nothing.
    exec(QStringLiteral("update t_lms_report set dfm=null, update_needed=0 where nr=502"));
    // A reportChild with only a panel and no report element.
    const QString empty = dir.write(QStringLiteral("leer.xml"), "<reportChild format=\"1\"><control class=\"TPanel\" name=\"Panel1\"/></reportChild>");
    EXPECT_FALSE(maintenance->LoadDefinition(502, empty));
    EXPECT_TRUE(alerts.texts().last().contains("Das Formular enthält keine Berichtsdefinition (frReport1).")) << alerts.texts().last().toStdString();
    EXPECT_TRUE(read(QStringLiteral("select dfm from t_lms_report where nr=502")).isNull());
}

TEST_F(ReportMaintenanceTest, AdminModeEditOfAReportMarksItForTransfer)
{
    // The window is deleted explicitly at the end; the QPointer tracks it.
    QPointer<TKordaAdmin> w = new TKordaAdmin(*conn, catalogue, {});
    w->show();
    ASSERT_TRUE(w->LocateAccount(3));
    w->SetPage(ObjectPage::Reports);
    auto& q = w->ObjectQuery(ObjectPage::Reports);
    ASSERT_TRUE(w->LocateObject(501));
    // Without "Admin." the rows cannot be edited.
    EXPECT_FALSE(q.canModify());

    auto* admin = w->findChild<QCheckBox*>(QStringLiteral("ReportAdmin"));
    ASSERT_NE(admin, nullptr);
    admin->setChecked(true);
    // Checking "Admin." makes the report rows editable.
    ASSERT_TRUE(q.canModify());

    // An edit without touching the flag sets it; an explicit change of the flag is kept.
    q.edit();
    q.setValue(QStringLiteral("KURZTEXT"), QStringLiteral("Offene Posten neu"));
    q.post();
    // Posting a change to KURZTEXT alone set the transfer flag.
    EXPECT_EQ(updateNeeded(501), 1);
    q.edit();
    q.setValue(QStringLiteral("UPDATE_NEEDED"), 0);
    q.setValue(QStringLiteral("KURZTEXT"), QStringLiteral("Offene Posten alt"));
    q.post();
    // An explicit 0 set during the same edit is kept, not overwritten.
    EXPECT_EQ(updateNeeded(501), 0);
    EXPECT_EQ(read(QStringLiteral("select kurztext from t_lms_report where nr=501")).toString(), "Offene Posten alt");

    // While "Admin." is checked, grants are not toggled on any page.
    w->ToggleCurrentGrant();
    EXPECT_EQ(alerts.texts().last(), "Im Admin-Mode keine Berechtigung!");
    // The refused toggle wrote no report permission.
    EXPECT_EQ(read(QStringLiteral("select count(*) from t_lms_reportperm")).toInt(), 0);
    admin->setChecked(false);
    w->ToggleCurrentGrant();
    // Once admin mode is off, the toggle grants report 501 to account 3.
    EXPECT_EQ(read(QStringLiteral("select count(*) from t_lms_reportperm where account_nr=3 and report_nr=501")).toInt(), 1);
    delete w.data();
}

TEST_F(ReportMaintenanceTest, LoadButtonWorksOnlyWithUploadAndAdmin)
{
    kvtest::TempDir cfgDir;
    // With Upload=1 the load button is shown, and DestDatabase fills the target field.
    const QString cfg = cfgDir.write(QStringLiteral("Kordavent.cfg"), "[Settings]\nUpload=1\nDestDatabase=/tmp/ziel.fdb\n");
    TKordaAdmin::Options options;
    options.config = std::make_shared<kv::TConfig>(cfg);
    QPointer<TKordaAdmin> w = new TKordaAdmin(*conn, catalogue, options);
    w->show();
    w->SetPage(ObjectPage::Reports);
    ASSERT_TRUE(w->LocateObject(502));
    auto* load = w->findChild<QPushButton*>(QStringLiteral("LadeBericht"));
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(load->isVisible());
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("ZielDB"))->text(), "/tmp/ziel.fdb");

    const QString path = writeFile(QStringLiteral("u.xml"), sampleDefinition(QStringLiteral("U"), {}));
    QTest::mouseClick(load, Qt::LeftButton); // not in admin mode: no file choice
    EXPECT_TRUE(read(QStringLiteral("select dfm from t_lms_report where nr=502")).isNull());
    w->findChild<QCheckBox*>(QStringLiteral("ReportAdmin"))->setChecked(true);
    // The file dialog answer is queued before the second click, which opens the dialog.
    alerts.Path(path);
    QTest::mouseClick(load, Qt::LeftButton);
    // The queued path was used and the definition was stored into 502, which is flagged and stays
    // selected.
    EXPECT_EQ(alerts.pendingAnswers(), 0);
    EXPECT_FALSE(read(QStringLiteral("select dfm from t_lms_report where nr=502")).isNull());
    EXPECT_EQ(updateNeeded(502), 1);
    EXPECT_EQ(w->CurrentObjectNr(), 502);
    delete w.data();
}

TEST_F(ReportMaintenanceTest, TransferButtonCopiesMarkedReportsIntoTheChosenDatabase)
{
    // A new empty database serves as the transfer target.
    const QString target = kvtest::TestDatabase::fresh();
    // Only 501 is flagged, and its langtext shows that the transfer copies more than the key
    // columns.
    exec(QStringLiteral("update t_lms_report set update_needed=1, langtext='Alle offenen Posten' where nr=501"));
    QPointer<TKordaAdmin> w = new TKordaAdmin(*conn, catalogue, {});
    w->show();
    w->SetPage(ObjectPage::Reports);
    // The path answers the target dialog; the two Yes answers cover the transfer's two
    // confirmations.
    alerts.Path(target).Yes().Yes();
    QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("ZielDBWahl")), Qt::LeftButton);
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("ZielDB"))->text(), target);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BerichteUebertragen")), Qt::LeftButton);
    EXPECT_EQ(alerts.pendingAnswers(), 0);
    const QStringList texts = alerts.texts();
    // The confirmation names the count, the report numbers and the target.
    EXPECT_TRUE(texts.contains(QStringLiteral(" Übertragung der 1 Berichte ausführen?\nBerichte: 501\nZiel-DB: ") + target
                               + QStringLiteral(")")))
        << texts.join(" | ").toStdString();
    EXPECT_EQ(texts.last(), "1 Reports erfolgreich umgestellt.");
    // The flag is cleared at the source; the target holds the row.
    EXPECT_EQ(updateNeeded(501), 0);
    delete w.data();
    auto targetDb = kvtest::TestDatabase::connect(target);
    kv::fb::Transaction tx(*targetDb);
    // The row must exist in the target with both texts copied.
    kv::fb::Cursor c(tx, QStringLiteral("select kurztext, langtext from t_lms_report where nr=501"));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.asString(0), "Offene Posten");
    EXPECT_EQ(c.asString(1), "Alle offenen Posten");
    // The cursor is closed before its transaction commits.
    c.close();
    tx.commit();
}

} // namespace
