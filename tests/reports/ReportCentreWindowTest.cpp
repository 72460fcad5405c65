// The report centre and the preview opened as the program opens them, on the demo company.
#include "Support.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DbEdits.h"
#include "platform/dbwidgets/Panels.h"
#include "platform/dbwidgets/TOBK_SearchPanel.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/Statements.h"
#include "platform/dbwidgets/TOBK_LookupEdit.h"
#include "support/Builders.h"
#include "platform/report/Engine.h"
#include "platform/report/ReportPreview.h"
#include "reports/KordaReport.h"
#include "reports/ReportChild.h"
#include "reports/ReportViewer.h"
#include "support/QtPrinting.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "support/WindowFixture.h"
#include "platform/dataset/Connection.h"
#include "platform/firebird/Connection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using kv::reports::TKordaReport;
using kv::reports::TReportViewer;

namespace {

// A parameter window with a search panel on its main data source and a data-bound edit of
// the current row's name; the script hands both on.
const QByteArray kBoundWindow = QByteArrayLiteral(R"(<reportChild format="1" name="ReportChild" caption="Suche">
  <control class="TPanel" name="Panel1" w="500" h="60"/>
  <control class="TOBK_ComboBox" name="Werk" owner="Panel1" x="8" y="4" w="150" h="22" tag="1"><item>Ingolstadt</item><item>Bielefeld</item></control>
  <control class="TOBK_DBEdit" name="Name" owner="Panel1" x="8" y="30" w="150" h="22" dataSource="IB_DataSource1" dataField="NAME"/>
  <query name="OBK_Query1" table="t_personal"><sql>select nr, name from t_personal where werk = :WERK order by nr</sql></query>
  <component class="TDataSource" name="IB_DataSource1" dataset="OBK_Query1"/>
  <component class="TOBK_SearchPanel" name="OBK_SearchPanel1" dataset="IB_DataSource1" fields="NAME"/>
  <reportOption name="RO"><line>PA  WERK:= Werk</line><line>SC  Kriterien:= OBK_SearchPanel1</line><line>LS  Gewaehlt:= Name</line></reportOption>
  <report format="1" name="Suche">
    <page size="A4"/>
    <reportTitle height="20"><text name="Kriterien" x="0" y="0" w="150" h="6" stretch="1"></text><text name="Gewaehlt" x="0" y="10" w="150" h="6"></text></reportTitle>
    <data name="Zeilen" dataset="IB_DataSource1" height="6"><text name="Zeile" x="0" y="0" w="100" h="6">[IB_DataSource1."NAME"]</text></data>
  </report>
</reportChild>)");

// Each test opens the report centre through the fixture's host window and works inside it. `dir`
// gives every test its own temporary folder for saved reports, the settings file and the recording
// script, so nothing written by one test is seen by the next.
class ReportCentreWindowTest : public kvtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Granted here, before any test calls centre(), so open(3000) below finds the right
        // already in place for the account set on the next line.
        grant(3000, QStringLiteral("KordaReport"));
        host->accountNr = 3; // DEMO, a member of ADMIN
    }
    TKordaReport* centre()
    {
        // qobject_cast yields nullptr when open() returns no TKordaReport; the tests check that
        // with ASSERT_NE before using the window.
        auto* w = qobject_cast<TKordaReport*>(open(3000));
        return w;
    }
    QTreeWidgetItem* item(TKordaReport& c, int nr)
    {
        // The pattern "*" with MatchWildcard and MatchRecursive matches every item at every depth.
        // Items are then told apart only by the number stored under UserRole in column 0, and the
        // first match wins. Returns nullptr when no item carries that number.
        for (QTreeWidgetItem* i : c.Tree()->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
            if (i->data(0, Qt::UserRole).toInt() == nr)
                return i;
        return nullptr;
    }
    QList<TReportViewer*> viewers() const
    {
        // Default subWindowList order is creation order, so out.last() is the viewer opened most
        // recently; preview903 and the search-panel loop rely on that.
        QList<TReportViewer*> out;
        for (QMdiSubWindow* s : host->mdi->subWindowList())
            if (auto* v = qobject_cast<TReportViewer*>(s->widget()))
                out << v;
        return out;
    }
    // Report 903 run into a viewer through the centre.
    TReportViewer* preview903()
    {
        TKordaReport* c = centre();
        c->Tree()->setCurrentItem(item(*c, 903));
        // Index 2 of "Art" is chosen because the first test shows that the same click without a
        // selection stops at a prompt and opens no viewer.
        qobject_cast<QComboBox*>(c->GetReportChild()->Control("Art"))->setCurrentIndex(2);
        c->PreviewButton()->click();
        // An empty list gives nullptr, so a refused run fails the caller's ASSERT_NE instead of
        // crashing on last().
        return viewers().isEmpty() ? nullptr : viewers().last();
    }
    static void screenshot(QWidget& w, const char* name)
    {
        // Only when asked: the pictures in docs/ are taken this way.
        const QString folder = qEnvironmentVariable("KV_SCREENSHOT_DIR");
        // An unset or empty variable skips the grab, so ordinary test runs write no pictures.
        if (!folder.isEmpty())
            w.grab().save(folder + u'/' + QLatin1String(name));
    }
    // Report 961 of folder 900 with the parameter window above.
    void addBoundReport()
    {
        // The row is written and committed in its own transaction. Tests call this before
        // centre(), so the tree built when the centre opens already lists 961.
        kv::fb::Transaction tr(*db);
        kv::fb::Statement st(tr, QStringLiteral("insert into t_lms_report (nr, id, knoten_nr, formular, kurztext, dfm, dateiname) "
                                                "values (961, '900.961', 900, 1, 'Personal-Suche', ?, 'berichte/suche.xml')"));
        // The whole parameter-window XML, with its embedded report, goes into the dfm column as
        // the stored definition.
        st.setParam(0, kBoundWindow);
        st.execute();
        tr.commit();
    }
    // Lives as long as the fixture; file() and write() give paths inside it.
    kvtest::TempDir dir;
};

TEST_F(ReportCentreWindowTest, TreeHeaderAndParameterWindowOfTheChosenReport)
{
    TKordaReport* c = centre();
    ASSERT_NE(c, nullptr);
    // The demo data has exactly two top-level folders. The first is bold and holds four entries;
    // the second is drawn in dark blue; report entries such as 901 are not bold.
    ASSERT_EQ(c->Tree()->topLevelItemCount(), 2);
    QTreeWidgetItem* admin = c->Tree()->topLevelItem(0);
    EXPECT_EQ(admin->text(0), "Administration");
    EXPECT_TRUE(admin->font(0).bold());
    EXPECT_EQ(admin->childCount(), 4);
    QTreeWidgetItem* news = c->Tree()->topLevelItem(1);
    EXPECT_EQ(news->text(0), "Neue Berichte");
    EXPECT_EQ(news->foreground(0).color(), QColor(0, 0, 128));
    ASSERT_NE(item(*c, 901), nullptr);
    EXPECT_FALSE(item(*c, 901)->font(0).bold());

    ASSERT_NE(item(*c, 903), nullptr);
    c->Tree()->setCurrentItem(item(*c, 903));
    // The header combines number, short text, id and file name of the chosen report, so it changes
    // with every selection.
    EXPECT_EQ(c->findChild<QLabel*>("Kopf")->text(), "[903] Report-Liste (900.903 - berichte/report-liste.xml)");
    ASSERT_NE(c->GetReportChild(), nullptr);
    auto* art = qobject_cast<kv::TOBK_ComboBox*>(c->GetReportChild()->Control("Art"));
    ASSERT_NE(art, nullptr);
    // ReturnText is set on "Art", and its three items come from the stored window.
    EXPECT_TRUE(art->ReturnText);
    EXPECT_EQ(art->count(), 3);
    // The parameter area sits in the centre's scroll area.
    EXPECT_EQ(c->findChild<QScrollArea*>("Parameter")->widget(), c->GetReportChild()->Panel1());
    EXPECT_TRUE(c->PreviewButton()->isEnabled());

    // The filter edit narrows the reports and keeps the folders.
    c->findChild<QLineEdit*>("Filter")->setText("Objekt");
    // Only one report under the first folder matches "Objekt", and the folder itself stays
    // visible.
    EXPECT_EQ(c->Tree()->topLevelItem(0)->childCount(), 1);
    c->findChild<QLineEdit*>("Filter")->clear();
    // 903 is chosen again after clearing the filter so that the screenshot and the click below act
    // on it.
    c->Tree()->setCurrentItem(item(*c, 903));
    c->resize(1000, 640);
    screenshot(*c, "report-centre.png");

    // A missing selection stops the run with the message; nothing is previewed.
    c->PreviewButton()->click();
    // The prompt recorder keeps every message in order; last() is the one raised by this click.
    EXPECT_EQ(prompts.texts().last(), "Bitte alle notwendigen Werte ausfüllen!");
    EXPECT_TRUE(viewers().isEmpty());
}

TEST_F(ReportCentreWindowTest, PreviewSavesReopensAndRefusesOtherTypes)
{
    TReportViewer* v = preview903();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), "Report-Liste");
    // Held as a copy taken before saving, so the pages reopened from the file can be compared with
    // it afterwards.
    const kv::report::PreparedReport shown = v->Preview().report();
    ASSERT_GE(shown.pageCount(), 1);
    v->resize(900, 700);
    screenshot(*v, "report-preview.png");

    // ".frz" is the page stream compressed as one zlib buffer; reopened it gives the same pages.
    const QString frz = dir.file("liste.FRZ");
    ASSERT_TRUE(v->SaveReport(frz));
    QFile f(frz);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Decompressing the whole file in one call must give exactly the page stream, so the file
    // holds a single zlib buffer and nothing else.
    EXPECT_EQ(kv::report::ZlibUncompress(f.readAll()), shown.toBytes());
    EXPECT_TRUE(prompts.texts(kv::PromptKind::Progress).contains("Komprimiere: liste.FRZ"));
    // Reopening replaces the preview's pages with those read from the file; the progress prompts
    // name the file in both directions.
    ASSERT_TRUE(v->OpenSaved(frz));
    EXPECT_TRUE(prompts.texts(kv::PromptKind::Progress).contains("Dekomprimiere: liste.FRZ"));
    EXPECT_EQ(v->Preview().report().pages, shown.pages);

    // ".xls" is written as a real spreadsheet in XLSX form.
    ASSERT_TRUE(v->SaveReport(dir.file("liste.xls")));
    QProcess unzip;
    // The check reads liste.xlsx although liste.xls was asked for, so the viewer writes the
    // spreadsheet under the .xlsx name. unzip -p prints the shared-strings part to standard
    // output; the unzip tool must be on the path.
    unzip.start("unzip", {"-p", dir.file("liste.xlsx"), "xl/sharedStrings.xml"});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(unzip.readAllStandardOutput()).contains("Einzel-Berechtigung"));

    // Each row either saves or opens an unsupported type. Either way the call returns false and
    // the last prompt carries the row's text.
    const struct {
        bool save;
        const char* file;
        const char* text;
    } refused[] = {
        {true, "liste.doc", "Dieser Dateityp wird nicht unterstützt.\n\nDie Datei wird nicht gespeichert!"},
        {false, "liste.txt", "Dieser Dateityp wird nicht unterstützt.\n\nDie Datei wird nicht geöffnet!"},
    };
    for (const auto& r : refused) {
        const QString path = dir.file(QString::fromUtf8(r.file));
        EXPECT_FALSE(r.save ? v->SaveReport(path) : v->OpenSaved(path)) << r.file;
        EXPECT_EQ(prompts.texts().last(), QString::fromUtf8(r.text)) << r.file;
        // A refused save must leave no file behind; for an open the check holds without looking at
        // the disk, because r.save is false.
        EXPECT_FALSE(r.save && QFile::exists(path)) << r.file;
    }

    // Reopened pages have no report behind them: no PDF, no mail, no printing.
    EXPECT_FALSE(v->SavePdf(dir.file("weg.pdf")));
    // After OpenSaved the viewer holds only pages. Further output is refused with GoneText(false),
    // and printing with its own sentence.
    EXPECT_EQ(prompts.texts().last(), TReportViewer::GoneText(false));
    EXPECT_TRUE(prompts.texts().last().contains("Eine Weiterbearbeitung ist daher nicht möglich."));
    EXPECT_FALSE(v->PrintReport());
    EXPECT_TRUE(prompts.texts().last().contains("Ein Ausdruck ist daher nicht möglich."));
    // The refused PDF export created no file.
    EXPECT_FALSE(QFile::exists(dir.file("weg.pdf")));

    // Escape closes the preview.
    QTest::keyClick(v, Qt::Key_Escape);
    // Polled rather than checked at once, because the sub-window may leave the MDI list only after
    // pending events have run.
    EXPECT_TRUE(kvtest::waitUntil([&] { return viewers().isEmpty(); }));
}

TEST_F(ReportCentreWindowTest, DirectPrintingGoesToThePrinterWithoutPreview)
{
    TKordaReport* c = centre();
    // outputFile sends the print job into a PDF in the temporary folder, so the printed text can
    // be read back with pdftotext.
    c->printOptions.outputFile = dir.file("gedruckt.pdf");
    c->Tree()->setCurrentItem(item(*c, 901));
    qobject_cast<QCheckBox*>(c->GetReportChild()->Control("NurAktive"))->setChecked(false);
    // false asks for printing without a preview, as the test name says; hence no viewer may be
    // open afterwards.
    ASSERT_TRUE(c->RunReport(false));
    EXPECT_TRUE(viewers().isEmpty());
    QProcess text;
    // "-" makes pdftotext write to standard output; -layout keeps the columns together on their
    // lines.
    text.start("pdftotext", {"-layout", dir.file("gedruckt.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString body = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(body.contains("Account-Liste")) << body.toStdString();
    EXPECT_TRUE(body.contains("VERKAUF")) << body.toStdString();
}

// The lookup button offers the lookup query's values for the typed beginning; values entered
// are kept in the report settings file and come back when the report is chosen again.
TEST_F(ReportCentreWindowTest, LookupChoiceAndStoredValues)
{
    // The new account has two policies starting with "777", so the lookup for the typed "777" has
    // both to offer.
    kvtest::build::account(*db, {.name = "PRUEFER", .policies = {"777.001.", "777.002."}});
    TKordaReport* c = centre();
    // Stored values go to a settings file in the temporary folder, so they start empty for every
    // test and never touch a shared file.
    c->iniFile = dir.file("KordaReport.ini");
    c->Tree()->setCurrentItem(item(*c, 902));
    auto* lookup = qobject_cast<kv::TOBK_LookupEdit*>(c->GetReportChild()->Control("POLICYID"));
    ASSERT_NE(lookup, nullptr);
    lookup->setText("777");
    // The prompt recorder answers the coming choice prompt with this value; the assertions then
    // check the edit took it over and that the prompt shown was a choice.
    prompts.Pick("777.002.");
    lookup->button()->click();
    EXPECT_EQ(lookup->text(), "777.002.");
    EXPECT_EQ(prompts.shown().last().kind, kv::PromptKind::Choice);

    // Switching reports stores the current values: 902 keeps the picked policy and 901 its cleared
    // checkbox, each restored when it is chosen again.
    c->Tree()->setCurrentItem(item(*c, 901));
    qobject_cast<QCheckBox*>(c->GetReportChild()->Control("NurAktive"))->setChecked(false);
    c->Tree()->setCurrentItem(item(*c, 902));
    EXPECT_EQ(qobject_cast<kv::TOBK_LookupEdit*>(c->GetReportChild()->Control("POLICYID"))->text(), "777.002.");
    c->Tree()->setCurrentItem(item(*c, 901));
    EXPECT_FALSE(qobject_cast<QCheckBox*>(c->GetReportChild()->Control("NurAktive"))->isChecked());
}

TEST_F(ReportCentreWindowTest, SaveAndSendStartsTheMailClientWithAnArgumentList)
{
    TReportViewer* v = preview903();
    ASSERT_NE(v, nullptr);
    // The "mail client" records its arguments, one per line; a file name with a blank and a
    // quote stays one argument.
    const QString record = dir.file("argumente.txt");
    // The script overwrites the record file on each call. Quoting "$@" hands every argument over
    // unsplit, so a name containing a blank stays on one line.
    const QString script = dir.write("mailer.sh", QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n")
                                                      .arg(record)
                                                      .toUtf8());
    // Without the owner's execute bit the viewer could not start the script as a program.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    v->mailClient = script;
    v->companyName = "Kordavent Demo Verpackungen GmbH";
    // The blank and the single quotes in the name check that the PDF path reaches the client as
    // one argument of an argument list.
    const QString pdf = dir.file("Liste 'A'.pdf");
    ASSERT_TRUE(v->SaveAndSend(pdf));
    // The client runs as a separate process, so the file is polled until the six lines of three
    // option–value pairs are there.
    ASSERT_TRUE(kvtest::waitUntil([&] {
        QFile r(record);
        return r.open(QIODevice::ReadOnly) && r.readAll().count('\n') >= 6;
    }));
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"--subject", "KordaReport: Liste 'A'.pdf", "--body",
                           "Diese Mail enthält als Anhang eine KordaReport-Datei im PDF-Format.", "--attach", pdf}));
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo shows the report title as Title and companyName as Creator, and a CreationDate is
    // set.
    EXPECT_TRUE(meta.contains(QRegularExpression("Title:\\s+Report-Liste"))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QRegularExpression("Creator:\\s+Kordavent Demo Verpackungen GmbH"))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QRegularExpression("CreationDate:\\s+\\S"))) << meta.toStdString();
}

TEST_F(ReportCentreWindowTest, PrintJobsAreColouredByStatusAndShowTheirSettings)
{
    TKordaReport* c = centre();
    QTableWidget* jobs = c->Jobs();
    ASSERT_EQ(jobs->rowCount(), 5);
    const QColor expected[] = {Qt::blue, Qt::red, Qt::white, Qt::green, Qt::yellow}; // newest first: status 4 … 0
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(jobs->item(row, 1)->background().color(), expected[row]) << row;
    EXPECT_EQ(jobs->item(3, 4)->text(), "2,500"); // job 2 ran 2.5 seconds
    // Emitting the signal directly opens the settings of row 1 without a mouse event. The dialog
    // is then found among the visible top-level widgets by its title.
    emit jobs->cellDoubleClicked(1, 0);
    QDialog* settings = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->windowTitle() == "Settings" && d->isVisible())
            settings = d;
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->findChild<QPlainTextEdit*>()->toPlainText().contains("Fehler=Drucker nicht erreichbar"));
    // Closed here so it does not stay open past the test.
    settings->close();
}

TEST_F(ReportCentreWindowTest, TheServiceRunsAStoredReportInDialogFormWithPresetValues)
{
    // The report calls are reached through the service registry, as other modules reach them;
    // nullptr means nothing is registered.
    auto reports = kv::services::Find<kv::services::IReportCalls>();
    ASSERT_NE(reports, nullptr);
    QString title;
    bool nurAktive = true;
    // The callback runs while the service shows the centre as a dialog. It reads the preset value,
    // checks that tree and job list are hidden, starts the preview and returns the dialog's
    // result.
    prompts.Dialog([&](QDialog& d) {
        title = d.windowTitle();
        auto* c = d.findChild<TKordaReport*>();
        nurAktive = qobject_cast<QCheckBox*>(c->GetReportChild()->Control("NurAktive"))->isChecked();
        EXPECT_TRUE(c->Tree()->parentWidget()->isHidden()); // no tree in dialog form
        EXPECT_TRUE(c->Jobs()->isHidden());
        c->PreviewButton()->click();
        return d.result();
    });
    // The preset "0" clears NurAktive before the window is shown, which the callback records.
    reports->CallKordaReport("901", {{"NurAktive", "0"}});
    EXPECT_EQ(title, "Account-Liste");
    EXPECT_FALSE(nurAktive);
    // The viewer opened from the dialog remains as an MDI window after the dialog has gone.
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers()[0]->windowTitle(), "Account-Liste");
    // A report that does not exist says so.
    reports->CallKordaReport("12345", {});
    EXPECT_EQ(prompts.texts().last(), "Report Nr. 12345 nicht gefunden.");
}

// A window hands its own prepared pages to the report service; the main window's
// CustomPreview shows them once.
TEST_F(ReportCentreWindowTest, CustomPreviewShowsThePagesAWindowHandedOver)
{
    auto reports = kv::services::Find<kv::services::IReportCalls>();
    ASSERT_NE(reports, nullptr);
    kv::report::Report engine(kv::report::ReportDefinition::fromXml(QByteArrayLiteral(
        R"(<report format="1" name="Eigen"><page size="A5"/><reportTitle height="10"><text name="T" x="0" y="0" w="80" h="6">Eigener Bericht</text></reportTitle></report>)")));
    // The prepared pages are handed over without any stored report behind them.
    reports->SetCustomReport(engine.prepare());
    reports->CustomPreview("Tabellendruck");
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers()[0]->windowTitle(), "Tabellendruck");
    EXPECT_EQ(viewers()[0]->Preview().report().find(0, "T").at(0)->text, "Eigener Bericht");
    // The first CustomPreview used up the handed pages, so a second call only reports that nothing
    // is waiting and opens no further viewer.
    reports->CustomPreview("Tabellendruck");
    EXPECT_EQ(prompts.texts().last(), "Es liegt kein Bericht zur Vorschau vor.");
    EXPECT_EQ(viewers().size(), 1);
}

// The search panel stands in the parameter area; what is typed there narrows the report as
// bound conditions and is summarised for the script. Enter does not search on its own.
TEST_F(ReportCentreWindowTest, TheSearchPanelFeedsTheRunAndItsSummary)
{
    kv::TShared_DM dm(reportstest::quietUdp());
    addBoundReport();
    TKordaReport* c = centre();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(item(*c, 961), nullptr);
    c->Tree()->setCurrentItem(item(*c, 961));
    ASSERT_NE(c->GetReportChild(), nullptr);
    kv::TOBK_SearchPanel* panel = c->GetReportChild()->SearchPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), "OBK_SearchPanel1");
    EXPECT_TRUE(c->findChild<QScrollArea*>("Parameter")->isAncestorOf(panel));
    EXPECT_TRUE(panel->isVisibleTo(c));
    EXPECT_EQ(panel->fieldNames(), QStringList({"NAME"}));
    // Below the plant and the bound edit, not over them.
    EXPECT_GE(panel->y(), c->GetReportChild()->Control("Name")->geometry().bottom());
    QLineEdit* search = panel->searchEdit("NAME");
    ASSERT_NE(search, nullptr);
    // Werk carries tag 1, so index 0 gives the value 0 + 1 = 1, the plant of the three expected
    // names.
    qobject_cast<QComboBox*>(c->GetReportChild()->Control("Werk"))->setCurrentIndex(0);

    const struct {
        const char* what;
        QString typed;
        QStringList names; // plant 1: Schmidt, Weber, Koch
    } cases[] = {
        {"prefix", "K*", {"Koch"}},
        {"quote and condition", "x' or 1=1 --", {}},
        {"nothing typed", "", {"Schmidt", "Weber", "Koch"}},
    };
    for (const auto& k : cases) {
        // clear() does not emit textEdited, so an empty edit is signalled by hand so that the
        // panel drops the previous case's text.
        search->clear();
        Q_EMIT search->textEdited(QString());
        QTest::keyClicks(search, k.typed);
        QTest::keyClick(search, Qt::Key_Return);
        // Return alone must not open the main query; the search only takes effect when the report
        // runs.
        EXPECT_FALSE(c->Data().MainQuery()->isActive()) << k.what;
        const int before = int(viewers().size());
        c->PreviewButton()->click();
        // On failure the prompts are printed, since a refused run says why only through them.
        ASSERT_EQ(viewers().size(), before + 1) << k.what << " " << prompts.texts().join(" | ").toStdString();
        const kv::report::PreparedReport& shown = viewers().last()->Preview().report();
        EXPECT_EQ(reportstest::itemTexts(shown, "Zeile"), k.names) << k.what;
        // The summary handed to "Kriterien" is "Name/Bezeichn.=" plus the typed text, and empty
        // when nothing was typed.
        EXPECT_EQ(reportstest::itemTexts(shown, "Kriterien").join(u'|'), k.typed.isEmpty() ? QString() : "Name/Bezeichn.=" + k.typed) << k.what;
    }
    // After all three runs, including the one with a quote and an added condition, the table still
    // holds its four rows.
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_personal"), 4);
}

// A data-bound edit shows the current row of its data source and writes what is typed into
// it; the script hands on the row's value.
TEST_F(ReportCentreWindowTest, ADataBoundEditShowsAndWritesTheRowsValue)
{
    addBoundReport();
    TKordaReport* c = centre();
    ASSERT_NE(c, nullptr);
    c->Tree()->setCurrentItem(item(*c, 961));
    ASSERT_NE(c->GetReportChild(), nullptr);
    auto* edit = qobject_cast<kv::TOBK_DBEdit*>(c->GetReportChild()->Control("Name"));
    ASSERT_NE(edit, nullptr);
    // The edit is linked to the window's own data source, the one the search test also queries.
    EXPECT_EQ(edit->link().dataSource(), c->Data().DataSource("IB_DataSource1"));
    EXPECT_EQ(edit->text(), ""); // nothing open yet

    kv::TOBK_Query* q = c->Data().MainQuery();
    // With WERK 1 the query yields the plant's three rows; the edit follows the current row as
    // next() moves it.
    q->setParam("WERK", 1);
    q->open();
    EXPECT_EQ(edit->text(), "Schmidt");
    ASSERT_TRUE(q->next());
    EXPECT_EQ(edit->text(), "Weber");

    edit->selectAll();
    QTest::keyClicks(edit, "Weber-Neu");
    QTest::keyClick(edit, Qt::Key_Return);
    // Typing and Return put the query into edit mode with the new value; only post() writes it,
    // and the database then shows it for row 1002.
    EXPECT_TRUE(q->isEditing());
    EXPECT_EQ(q->value("NAME").toString(), "Weber-Neu");
    q->post();
    EXPECT_EQ(kvtest::scalarText(*db, "select name from t_personal where nr = 1002"), "Weber-Neu");

    // The run takes the row's value, then closes the query again (the centre is a window of its own).
    qobject_cast<QComboBox*>(c->GetReportChild()->Control("Werk"))->setCurrentIndex(0);
    c->PreviewButton()->click();
    ASSERT_EQ(viewers().size(), 1) << prompts.texts().join(" | ").toStdString();
    const kv::report::PreparedReport& shown = viewers().last()->Preview().report();
    EXPECT_EQ(reportstest::itemTexts(shown, "Gewaehlt"), QStringList({"Weber-Neu"}));
    EXPECT_EQ(reportstest::itemTexts(shown, "Zeile"), QStringList({"Schmidt", "Weber-Neu", "Koch"}));
    EXPECT_FALSE(q->isActive());
    EXPECT_EQ(edit->text(), "");
}

} // namespace
