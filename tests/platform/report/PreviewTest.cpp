// The preview window: navigation, zoom, search, saving and opening.
#include "ReportTestSupport.h"

#include "platform/report/ReportPreview.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

using namespace kv::report;

// Forty positions must prepare to exactly three pages. The test then checks the status text, which
// navigation actions are enabled at the first and last page, that zoom scales the rendered width
// linearly, and that find jumps to the page holding the text. The prompt list must stay empty at
// the end, so neither navigation nor a failed find may show a message.
TEST(ReportPreviewWindow, NavigatesZoomsAndFinds)
{
    Report report = reporttest::sampleDeliveryNote(40);
    ReportPreview preview(report.prepare());
    kvtest::ScriptedPrompts prompts;
    preview.resize(800, 900);
    preview.show();
    ASSERT_EQ(preview.pageCount(), 3);
    EXPECT_EQ(preview.statusText(), QStringLiteral("Seite 1 von 3"));
    EXPECT_FALSE(preview.action(QStringLiteral("previous"))->isEnabled());
    EXPECT_TRUE(preview.action(QStringLiteral("next"))->isEnabled());

    // The width at zoom 1.0 is the baseline, and at 2.0 it must be about twice that, within 2
    // pixels for rounding.
    preview.setZoom(1.0);
    const int width100 = preview.pageImage().width();
    preview.setZoom(2.0);
    EXPECT_NEAR(preview.pageImage().width(), 2 * width100, 2);

    preview.action(QStringLiteral("next"))->trigger();
    // page() counts from 0 while the status text counts from 1, as page 0 showing "Seite 1 von 3"
    // above proves.
    EXPECT_EQ(preview.page(), 1);
    // The first page change shows the whole page once.
    EXPECT_LT(preview.pageImage().height(), 900);
    preview.action(QStringLiteral("last"))->trigger();
    EXPECT_EQ(preview.statusText(), QStringLiteral("Seite 3 von 3"));
    EXPECT_FALSE(preview.action(QStringLiteral("next"))->isEnabled());
    // The key is sent to the window itself, and Home must bring it from the last page back to page
    // 0.
    QTest::keyClick(&preview, Qt::Key_Home);
    EXPECT_EQ(preview.page(), 0);

    // find starts here from page 0 and switches the view to the page with the match. A miss
    // returns false without raising a prompt.
    EXPECT_TRUE(preview.find(QStringLiteral("Ware vollständig")));
    EXPECT_EQ(preview.page(), 2); // the summary is on the last page
    EXPECT_FALSE(preview.find(QStringLiteral("gibt es nicht")));
    EXPECT_TRUE(prompts.texts().isEmpty());
}

// saveTo chooses the format by file extension: .frz and .csv succeed, PDF goes through exportPdf,
// and an unknown extension fails with exactly one warning. Only .frz can be opened again; opening
// the .csv fails with the matching "not opened" text.
TEST(ReportPreviewWindow, SavesAndOpensByExtension)
{
    kvtest::TempDir dir;
    Report report = reporttest::sampleDeliveryNote(12);
    ReportPreview preview(report.prepare());
    kvtest::ScriptedPrompts prompts;
    EXPECT_TRUE(preview.saveTo(dir.file(QStringLiteral("a.frz"))));
    EXPECT_TRUE(preview.saveTo(dir.file(QStringLiteral("a.csv"))));
    EXPECT_TRUE(preview.exportPdf(dir.file(QStringLiteral("a.pdf"))));
    EXPECT_FALSE(preview.saveTo(dir.file(QStringLiteral("a.doc"))));
    ASSERT_EQ(prompts.texts(kv::PromptKind::Warning).size(), 1);
    EXPECT_EQ(prompts.texts().first(), QStringLiteral("Dieser Dateityp wird nicht unterstützt.\n\nDie Datei wird nicht gespeichert!"));

    // A default-constructed preview has no pages until openFrom loads a file, and the loaded pages
    // must equal the saved ones.
    ReportPreview other;
    EXPECT_EQ(other.pageCount(), 0);
    ASSERT_TRUE(other.openFrom(dir.file(QStringLiteral("a.frz"))));
    EXPECT_EQ(other.pageCount(), preview.pageCount());
    EXPECT_EQ(other.report().pages, preview.report().pages);
    EXPECT_FALSE(other.openFrom(dir.file(QStringLiteral("a.csv"))));
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("Dieser Dateityp wird nicht unterstützt.\n\nDie Datei wird nicht geöffnet!"));

    QFile csv(dir.file(QStringLiteral("a.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString table = QString::fromUtf8(csv.readAll());
    // The CSV is semicolon-separated and starts each position with its number, 10 for the first.
    // On failure the first 800 characters are printed to show what was written.
    EXPECT_TRUE(table.contains(QStringLiteral("10;FS-4711-03;A 221 540 12 00;Faltschachtel FEFCO 0201"))) << table.left(800).toStdString();
}
