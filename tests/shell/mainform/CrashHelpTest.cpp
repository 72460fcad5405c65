// Crash report files and help addresses of the main window.
#include "core/Config.h"
#include "base/Error.h"
#include "core/helpers/Printing.h"
#include "platform/report/Prepared.h"
#include "platform/report/Render.h"
#include "support/ScriptedPrompts.h"
#include "shell/mainform/MainForm.h"
#include "shell/mainform/CrashReports.h"
#include "shell/mainform/Documents.h"
#include "support/TempDir.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QUrl>

namespace mf = kv::mainform;

namespace {

// Returns an empty string when the file cannot be opened, so a missing file reads the same as an
// empty one; bytes are decoded as UTF-8 to compare with the report text.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Records what the bot was given, with the file's content at that moment.
struct Sender {
    // What every call of the function from fn() reports back; set to false to act as a failed
    // send.
    bool result = true;
    // Each path handed to the sender, one entry per call, in call order.
    QStringList files;
    // Read while the call runs, because after a successful send the handed-over file is deleted
    // and could no longer be read (see the last check of the first test).
    QStringList contents;
    // The lambda captures this, so the Sender must outlive every use of the function it returns.
    std::function<bool(const QString&)> fn()
    {
        return [this](const QString& file) {
            files << file;
            contents << readAll(file);
            return result;
        };
    }
};

// A report in "key : value" lines; its message holds spaces, a colon and slashes, and its last
// value holds an "=" of its own, so the tests can see how the file is renamed and rewritten.
const QByteArray kReport = "date/time : 13.12.2026 10:00:00\n"
                           "user name : MEIER\n"
                           "exception message : Zugriff verweigert: ../../etc/passwd\n"
                           "link : kordavent://Kunden/nr=7\n";

} // namespace

// Name traced: the user part "MEIER/../x" becomes "MEIER_.._x", the message "Zugriff verweigert:
// ../../etc/passwd" has its spaces, colon and slashes replaced to give
// "Zugriff_verweigert__.._.._etc_passwd", and the two are joined as user + "_(" + message +
// ")_.txt".
TEST(CrashReportFile, IsSentUnderASafeNameAndRemovedOnlyAfterwards)
{
    kvtest::TempDir tmp;
    const QString report = tmp.write(QStringLiteral("log/KordaBugReport.txt"), kReport);
    Sender bot;
    ASSERT_TRUE(mf::SendCrashReportFile(report, QStringLiteral("Bug"), QStringLiteral("MEIER/../x"), bot.fn()));
    ASSERT_EQ(bot.files.size(), 1);
    const QFileInfo sent(bot.files[0]);
    // The renamed copy is written beside the original report, in the same folder.
    EXPECT_EQ(sent.absolutePath(), QFileInfo(report).absolutePath());
    EXPECT_EQ(sent.fileName(), QStringLiteral("MEIER_.._x_(Zugriff_verweigert__.._.._etc_passwd)_.txt"));
    // Each " : " separator becomes "="; the "=" inside the link value stays as it is.
    EXPECT_TRUE(bot.contents[0].contains(QStringLiteral("exception message=Zugriff verweigert: ../../etc/passwd\n")));
    EXPECT_TRUE(bot.contents[0].contains(QStringLiteral("link=kordavent://Kunden/nr=7")));
    EXPECT_FALSE(bot.contents[0].contains(QStringLiteral(" : ")));
    // After a successful send both the original report and the renamed copy are gone.
    EXPECT_FALSE(QFile::exists(report));
    EXPECT_FALSE(QFile::exists(bot.files[0]));
}

TEST(CrashReportFile, AFailedSendKeepsTheReport)
{
    kvtest::TempDir tmp;
    const QString report = tmp.write(QStringLiteral("KordaBugReport.txt"), kReport);
    Sender bot;
    bot.result = false;
    EXPECT_FALSE(mf::SendCrashReportFile(report, QStringLiteral("Bug"), QStringLiteral("MEIER"), bot.fn()));
    EXPECT_EQ(bot.files.size(), 1);
    // The failed send leaves the original byte for byte as it was.
    EXPECT_EQ(readAll(report), QString::fromUtf8(kReport)); // unchanged for the next try
    // The renamed copy is removed even after a failed send, so the folder holds only the original.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("KordaBugReport.txt")});

    // No file, nothing to send.
    Sender none;
    // A report path that does not exist gives false before the sender is ever called.
    EXPECT_FALSE(mf::SendCrashReportFile(tmp.file(QStringLiteral("fehlt.txt")), QStringLiteral("OLD"),
                                         QStringLiteral("MEIER"), none.fn()));
    EXPECT_TRUE(none.files.isEmpty());
}

TEST(CrashReportFile, SafeNamePartsKeepOnlyHarmlessCharacters)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A part that is only ".." becomes "__", although dots inside a longer part stay (see
    // "MEIER_.._x" above); space and "ä" each become one underscore; an empty part stays empty.
    const Case cases[] = {
        {"MEIER", "MEIER"},
        {"..", "__"},
        {"a/b\\c:d", "a_b_c_d"},
        {"Umlaut ä", "Umlaut__"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mf::SafeFileNamePart(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // The result is cut to 60 characters: 500 'x' give 60.
    EXPECT_EQ(mf::SafeFileNamePart(QString(500, u'x')).size(), 60);
}

TEST(CrashReportHandler, DecidesByClassLengthSwitchAndTermination)
{
    struct Case {
        const char* cls;
        int lines;
        bool exceptionSwitch;
        bool terminating;
        mf::TCrashAction action;
    };
    // The printer class gives PrinterMessage whatever the length or switch; 100 lines still count
    // as short and 101 as long; a long report is stored and sent only with the switch on and while
    // the program is not terminating.
    const Case cases[] = {
        {"EPrinter", 500, true, false, mf::TCrashAction::PrinterMessage},
        {"EKordavent", 100, false, false, mf::TCrashAction::Handled},
        {"EKordavent", 101, true, false, mf::TCrashAction::StoreAndSend},
        {"EKordavent", 101, false, false, mf::TCrashAction::NotHandled},
        {"EKordavent", 101, true, true, mf::TCrashAction::NotHandled},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mf::DecideCrashAction(QString::fromLatin1(c.cls), c.lines, c.exceptionSwitch, c.terminating), c.action)
            << c.cls << " " << c.lines;
}

// Printer failures of the real printing paths reach the handler as "EPrinter"; other errors do not.
TEST(CrashReportHandler, PrinterFailuresAreClassifiedAsPrinterErrors)
{
    // Gives the class name of the std::exception the call throws, or a marker text when nothing is
    // thrown.
    auto classOf = [](const std::function<void()>& fail) {
        try {
            fail();
        } catch (const std::exception& e) {
            return mf::ExceptionClassOf(e);
        }
        return QStringLiteral("nothing thrown");
    };
    // One page, so the report itself is valid and only the unopenable PDF device can fail.
    kv::report::PreparedReport report;
    report.name = QStringLiteral("Lieferschein");
    report.pages.push_back(kv::report::PreparedPage{QSizeF(210, 297), {}});
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(QStringLiteral("/nonexistent-folder/out.pdf")); // the device cannot open
    // Used only with an empty report, which is classified as a report fault rather than a printer
    // fault.
    QPrinter native;

    EXPECT_EQ(classOf([&] { kv::report::PrintReport(report, pdf); }), "EPrinter");
    QPrinter& current = kv::CurrentPrinter();
    // CurrentPrinter() is shared by the whole program, so its output format is saved here and
    // restored two lines below for the tests that follow.
    const QPrinter::OutputFormat before = current.outputFormat();
    current.setOutputFormat(QPrinter::PdfFormat); // paper bins need a real device
    EXPECT_EQ(classOf([] { kv::GetPaperBin(); }), "EPrinter");
    current.setOutputFormat(before);
    EXPECT_EQ(classOf([&] { kv::report::PrintReport(kv::report::PreparedReport{}, native); }), "EKordavent"); // no pages: a report fault
    EXPECT_EQ(classOf([] { throw kv::Error(QStringLiteral("Satz gesperrt")); }), "EKordavent");
    // Other standard exceptions give a class name containing the standard type's name.
    EXPECT_TRUE(classOf([] { throw std::out_of_range("index"); }).contains("out_of_range"));
}

// A program folder with its configuration and an installation folder of its own.
class MainFormConfigTest : public ::testing::Test {
protected:
    // The configuration holds a documentation address, a help address and the bug report switch;
    // it is written into the folder the program file is then set to.
    void SetUp() override
    {
        tmp.write(QStringLiteral("prog/Kordavent.cfg"),
                  "[Info]\nDokumentation=https://doku.example.org/start\nHilfe=https://hilfe.example.org/kv\n"
                  "[TBot]\nBugReport=1\n");
        kv::AppPaths::setProgramFile(tmp.file(QStringLiteral("prog/kordavent")));
        kv::AppPaths::setInstallDir(tmp.file(QStringLiteral("install/")));
        // Records each address instead of opening it and reports success, so help tests can
        // compare addresses.
        mf::SetDocumentOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    // Program paths and the opener are program-wide, so they are reset here for the tests that
    // follow.
    void TearDown() override
    {
        mf::SetDocumentOpener(nullptr);
        kv::AppPaths::setProgramFile({});
        kv::AppPaths::setInstallDir({});
    }
    kvtest::TempDir tmp;
    // Collects the texts of prompts shown during a test; read through texts().
    kvtest::ScriptedPrompts alerts;
    QStringList opened;
};

TEST_F(MainFormConfigTest, PendingReportFilesAreSentAndOnlySentOnesRemoved)
{
    // One pending report in the installation's log folder, a second at the path Config gives for
    // bug reports.
    const QString old = tmp.write(QStringLiteral("install/log/bugreport.txt"), kReport);
    const QString bug = kv::Config()->BugReportFile();
    QFile f(bug);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kReport);
    f.close();

    kv::TMainForm form;
    form.LMS.SetUserName(QStringLiteral("MEIER"));
    QStringList sent;
    form.Crash().sender = [&](const QString& file) {
        sent << file;
        return !file.startsWith(QFileInfo(old).absolutePath()); // the old folder's send fails
    };
    // Both files are tried; only the one whose send succeeds is deleted.
    form.Crash().SendPending();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(QFile::exists(old));
    EXPECT_FALSE(QFile::exists(bug));

    // The next login tries the one that is left.
    sent.clear();
    form.Crash().sender = [&](const QString& file) {
        sent << file;
        return true;
    };
    form.Crash().SendPending();
    // Only one call, because the bug report file was already deleted in the first round.
    EXPECT_EQ(sent.size(), 1);
    EXPECT_FALSE(QFile::exists(old));
}

TEST_F(MainFormConfigTest, PrinterErrorsGetThePrinterHint)
{
    kv::TMainForm form;
    // Returns true: the printer class is answered with a hint prompt alone.
    EXPECT_TRUE(form.Crash().HandleException(QStringLiteral("EPrinter"), QStringLiteral("Drucker nicht bereit")));
    EXPECT_EQ(alerts.texts().last(), QStringLiteral("Drucker-Fehler: Bitte stellen Sie im Menü einen gültigen Drucker ein."));
}

TEST_F(MainFormConfigTest, LongReportsAreStoredSentAndKeptWhenSendingFails)
{
    kv::TMainForm form;
    form.LMS.SetUserName(QStringLiteral("MEIER"));
    // The two empty arguments add nothing, so the report stays under the 101-line limit.
    QStringList report = mf::CrashReportLines(QStringLiteral("EKordavent"), QStringLiteral("Division durch Null"),
                                              QStringLiteral("MEIER"), {}, {});
    EXPECT_TRUE(form.Crash().HandleReport(QStringLiteral("EKordavent"), report)); // short: done
    // Pads the report to 150 lines; each added line is numbered by its index, so the last is
    // "frame 149".
    while (report.size() < 150)
        report << QStringLiteral("frame %1").arg(report.size());
    const QString bug = kv::Config()->BugReportFile();

    // Without the switch a long report is left to the caller.
    EXPECT_FALSE(form.Crash().HandleReport(QStringLiteral("EKordavent"), report));
    EXPECT_FALSE(QFile::exists(bug));

    // Replaces the whole configuration file with one that turns the exception switch on for the
    // next call.
    tmp.write(QStringLiteral("prog/Kordavent.cfg"), "[TBot]\nException=1\n");
    Sender bot;
    bot.result = false;
    form.Crash().sender = bot.fn();
    // True although the send fails: the report is handled by storing it.
    EXPECT_TRUE(form.Crash().HandleReport(QStringLiteral("EKordavent"), report));
    ASSERT_EQ(bot.files.size(), 1);
    // The same renaming as in the crash file tests: user part, then the message with its spaces
    // replaced.
    EXPECT_EQ(QFileInfo(bot.files[0]).fileName(), QStringLiteral("MEIER_(Division_durch_Null)_.txt"));
    EXPECT_TRUE(bot.contents[0].contains(QStringLiteral("frame 149")));
    EXPECT_TRUE(QFile::exists(bug)); // not sent: kept for the next login

    bot.result = true;
    // The stored report is picked up by the next pending run, sent and then deleted.
    form.Crash().SendPending();
    EXPECT_EQ(bot.files.size(), 2);
    EXPECT_FALSE(QFile::exists(bug));
}

TEST(DocumentAddress, OnlyWebAndFileSchemesAreOpened)
{
    QStringList opened;
    mf::SetDocumentOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    struct Case {
        const char* address;
        bool allowed;
    };
    // Web and file URLs and plain absolute paths are opened; every other scheme, a web URL without
    // a host and an empty address are refused.
    const Case cases[] = {
        {"https://doku.example.org/start", true},
        {"http://intranet/wiki?page=1", true},
        {"file:///opt/kordavent/doku/index.html", true},
        {"/opt/kordavent/doku/index.html", true},
        {"javascript:alert(1)", false},
        {"ftp://server/datei.exe", false},
        {"smb://server/share/tool.exe", false},
        {"kordavent://Kunden/nr=1", false},
        {"mailto:support@example.org", false},
        {"https://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        opened.clear();
        EXPECT_EQ(mf::OpenDocument(QString::fromLatin1(c.address)), c.allowed) << c.address;
        // An allowed address reaches the opener exactly once, a refused one never.
        EXPECT_EQ(opened.size(), c.allowed ? 1 : 0) << c.address;
    }
    // The opener is program-wide, so it is cleared for the tests that follow.
    mf::SetDocumentOpener(nullptr);
}

TEST_F(MainFormConfigTest, HelpDocumentationAndFirstStartPage)
{
    kv::TMainForm form;
    form.show();

    // No positive help context: nothing is opened.
    form.Hilfe();
    EXPECT_TRUE(opened.isEmpty());

    auto* edit = new QLineEdit(&form);
    edit->setProperty("HelpContext", 4711);
    // Focus only moves inside an active window; the events are processed and the focus asserted so
    // that Hilfe() sees the edit as the focused widget.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->show();
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // The help context 4711 of the focused widget is appended to the configured help address as
    // "?context=4711".
    form.Hilfe();
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://hilfe.example.org/kv?context=4711")});

    opened.clear();
    // The documentation address is opened exactly as configured.
    form.Dokumentation();
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://doku.example.org/start")});

    // The start page opens once per new release.
    kv::Config()->ResetReleaseRead();
    opened.clear();
    mf::ShowFirstStartPage();
    mf::ShowFirstStartPage();
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://doku.example.org/start")});
}
