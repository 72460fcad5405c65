// kordavent-batch bericht run as cron runs it: a process with the database on its command line;
// the PDF is read back with poppler, the spreadsheet with unzip.
#include "DemoCompany.h"
#include "support/BatchTool.h"
#include "support/QtPrinting.h"
#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using kvtest::ToolRun;

// Fixture: each test gets its own user-data, install and output directories and its own copy of
// the demo database, so runs that write files or change data never meet another test's leftovers.
class BatchReportTest : public ::testing::Test {
protected:
    kvtest::TempDir userData;
    kvtest::TempDir install;
    kvtest::TempDir files;
    // A fresh copy per fixture instance; the demo database that demoCompany builds once per
    // process is never handed to the tool itself.
    QString db = kvtest::TestDatabase::copyOf(reportstest::demoCompany());

    ToolRun run(const QStringList& args) const
    {
        // Prepends the subcommand and the database path to every call, so a case lists only what
        // follows them: run({"--nr", "903"}) runs "bericht <db> --nr 903".
        return kvtest::runBatchTool(QStringList{QStringLiteral("bericht"), db} + args, userData, install);
    }
    // Runs an external program and returns its standard output decoded as UTF-8. It waits at most
    // a minute and then reads whatever output there is, so a program that hangs fails the later
    // content check instead of blocking the test.
    static QString tool(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(BatchReportTest, BadInputEndsWithExitCode2AndItsGermanText)
{
    // Every case except the unsupported-type one names this same path, so a file left by one
    // refused run would also fail the checks of the cases after it.
    const QString pdf = files.file(QStringLiteral("r.pdf"));
    const struct {
        QStringList args;
        const char* text;
    } cases[] = {
        {{"--nr", "903", "--out", pdf}, "Bitte alle notwendigen Werte ausfüllen!"},
        {{"--nr", "902", "--param", "POLICYID=" + QString(41, u'X'), "--out", pdf}, "Filterausdruck ist zu lang!"},
        {{"--nr", "903", "--param", "Gibts=1", "--out", pdf}, "Der Bericht hat kein Eingabefeld \"Gibts\"."},
        {{"--nr", "903", "--param", "Art", "--out", pdf}, "--param erwartet NAME=WERT."},
        {{"--nr", "12345", "--out", pdf}, "Report Nr. 12345 nicht gefunden."},
        {{"--nr", "900", "--out", pdf}, "Report Nr. 900 enthält keine Berichtsdefinition."},
        {{"--nr", "903", "--param", "Art=2", "--out", files.file("r.doc")},
         "Dieser Dateityp wird nicht unterstützt.\n\nDie Datei wird nicht gespeichert!"},
        {{"--nr", "903", "--drucker", "x", "--out", pdf}, "Unbekannte Option: --drucker"},
    };
    // Each case is one separate process run that must be refused before it writes anything.
    for (const auto& c : cases) {
        const ToolRun r = run(c.args);
        // Every kind of bad input, from a missing value to an unknown option, is expected to end
        // with exit code 2; the failing arguments and stderr are printed to identify the case.
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.text))) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << c.args.join(' ').toStdString();
    }
}

TEST_F(BatchReportTest, WritesPdfCsvAndXlsxWithTheParametersGiven)
{
    const QString pdf = files.file(QStringLiteral("berichte.pdf"));
    // The parameter names its control together with its owner panel, as "Panel1.Art".
    const ToolRun r = run({"--nr", "903", "--param", "Panel1.Art=2", "--out", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // On success stdout names the report number, its title and the page count.
    EXPECT_TRUE(r.out.contains("Bericht 903 \"Report-Liste\" mit 1 Seite(n)")) << r.out.toStdString();
    const QString text = tool("pdftotext", {"-layout", pdf, "-"});
    // Only reports (Art 2), the chosen text through RV, the title in the header.
    for (const char* word : {"Report-Liste", "nur Berichte", "Account-Liste", "Einzel-Berechtigung"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << "\n" << text.toStdString();
    // This negative check shows the parameter narrowed the rows rather than the page simply
    // listing everything.
    EXPECT_FALSE(text.contains("Administration")) << text.toStdString();
    const QString info = tool("pdfinfo", {pdf});
    // pdfinfo's Title line must carry the report title, so the title reaches the PDF metadata and
    // not just the page.
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Report-Liste"))) << info.toStdString();

    const QString csv = files.file(QStringLiteral("konten.csv"));
    // The output format follows the file extension: CSV here, XLSX below.
    ASSERT_EQ(run({"--nr", "901", "--param", "NurAktive=0", "--out", csv}).exitCode, 0);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString rows = QString::fromUtf8(f.readAll());
    for (const char* word : {"ADMIN", "VERKAUF", "DEMO", "Gruppe", "Benutzer"})
        EXPECT_TRUE(rows.contains(QString::fromUtf8(word))) << word << "\n" << rows.toStdString();

    const QString xlsx = files.file(QStringLiteral("konten.xlsx"));
    ASSERT_EQ(run({"--nr", "901", "--out", xlsx}).exitCode, 0);
    // unzip -p prints a single archive member to stdout; an XLSX keeps its cell texts in the
    // shared-strings table, so a name found there shows the rows were written.
    const QString strings = tool("unzip", {"-p", xlsx, "xl/sharedStrings.xml"});
    EXPECT_TRUE(strings.contains("VERKAUF")) << strings.toStdString();
}

} // namespace
