// The article window opened as the program opens it (module 13, Zeige_Fenster 13) on a copy of
// the demo company: lazy tab queries and the editing right.
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dbwidgets/GridRowDelegate.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/firebird/Transaction.h"
#include "platform/report/Render.h"
#include "sales/articles/ArticleSheet.h"
#include "sales/articles/ArticleTabsData.h"
#include "sales/articles/Sonderpreise.h"
#include "sales/articles/SonderpreiseSetbaum.h"
#include "sales/articles/SonderpreiseData.h"
#include "DocumentFiles.h"
#include "shell/mainform/Documents.h"
#include "support/Builders.h"
#include "support/Statements.h"
#include "support/WindowFixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using kv::sales::articles::ArticleTab;
using kv::sales::articles::ArticleTabsData;
using kv::sales::articles::FertigungPage;
using kv::sales::articles::TSonderpreise;
namespace build = kvtest::build;

namespace {

// Drives the article window of kArtikelModule through the WindowFixture host. Each test opens it
// with open() or show() on an article number, then checks its queries, grids, tab icons and
// buttons against rows built in the database by the build helpers. SonderpreiseWindowTest grants
// the module in SetUp and reads the active child back as TSonderpreise. ArticleFilesWindowTest
// adds the 003.001. policy and resets the document opener in TearDown. File dialogs, questions and
// modal dialogs are answered in advance through the prompts double, and report output is caught by
// swapping the IReportCalls service for RecordingReports and restoring the previous provider
// afterwards.
class SonderpreiseWindowTest : public kvtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Every test here, including those of ArticleFilesWindowTest, starts with the article
        // module granted. This grant never carries the 003.001. editing policy, so the editing
        // test adds that policy per case on top of it.
        grant(kv::sales::articles::kArtikelModule, QStringLiteral("VK: Artikel"));
    }
    // qobject_cast yields nullptr when the active child is no TSonderpreise or nothing is open.
    // That is why tests assert the result before dereferencing it.
    TSonderpreise* window() const { return qobject_cast<TSonderpreise*>(active()); }
};

// Tab queries open lazily: only the query behind the current tab, and on Fertigung only the query
// of its current sub-page, is active. Switching tabs closes the previous query and opens the new
// one.
TEST_F(SonderpreiseWindowTest, OnlyTheVisibleTabsQueryIsOpen)
{
    ASSERT_NE(open(kv::sales::articles::kArtikelModule), nullptr);
    ASSERT_NE(window(), nullptr);
    auto& data = window()->Data();
    // Tab 0 is Preise, whose query is Scales; right after opening it is the only one of these
    // queries that is active.
    EXPECT_EQ(window()->Pages()->tabText(0), QStringLiteral("Preise"));
    EXPECT_TRUE(data.Scales().isActive());
    EXPECT_FALSE(data.SetComponents().isActive());
    // Moving to Artikelset must both open SetComponents and close Scales, not merely open the new
    // one.
    window()->Pages()->setCurrentIndex(int(ArticleTab::Artikelset));
    EXPECT_EQ(window()->Pages()->tabText(int(ArticleTab::Artikelset)), QStringLiteral("Artikelset"));
    EXPECT_FALSE(data.Scales().isActive());
    EXPECT_TRUE(data.SetComponents().isActive());
    // "Fertigung": only the visible sub-tab's query.
    auto& tabs = window()->Tabs();
    window()->Pages()->setCurrentIndex(int(ArticleTab::Fertigung));
    EXPECT_FALSE(data.SetComponents().isActive());
    EXPECT_TRUE(tabs.QueryOf(ArticleTab::Fertigung, FertigungPage::Produktion)->isActive());
    EXPECT_FALSE(tabs.QueryOf(ArticleTab::Fertigung, FertigungPage::Verarbeitung)->isActive());
    // Sub-page index 1 is Verarbeitung. Switching to it closes the Produktion query and opens the
    // Verarbeitung one.
    window()->FertigungPages()->setCurrentIndex(1);
    EXPECT_FALSE(tabs.QueryOf(ArticleTab::Fertigung, FertigungPage::Produktion)->isActive());
    EXPECT_TRUE(tabs.QueryOf(ArticleTab::Fertigung, FertigungPage::Verarbeitung)->isActive());
    // Tab count and every caption must agree with kArticleTabCount and Captions(), in the same
    // order. Only then do the ArticleTab values used as indices above name the right tabs.
    EXPECT_EQ(window()->Pages()->count(), kv::sales::articles::kArticleTabCount);
    for (int i = 0; i < window()->Pages()->count(); ++i)
        EXPECT_EQ(window()->Pages()->tabText(i), ArticleTabsData::Captions().at(i));
}

TEST_F(SonderpreiseWindowTest, ShowKindPositionsOnTheArticle)
{
    // The article gets two price scales, so Scales for it must hold exactly two rows.
    const auto a = build::customerArticle(*db, {.scales = {{.preis = 12}, {.menge = 500, .preis = 11}}});
    // show() with the article number positions the Articles list on that record, checked through
    // its NR.
    ASSERT_NE(show(kv::sales::articles::kArtikelModule, QString::number(a.nr)), nullptr);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->Data().Articles().value(QStringLiteral("NR")).toInt(), a.nr);
    kv::TOBK_Query& scales = window()->Data().Scales();
    // Every row is fetched first so that rowCount counts all scales of the article.
    scales.fetchAll();
    EXPECT_EQ(scales.rowCount(), 2) << "the scales of that article";
}

TEST_F(SonderpreiseWindowTest, EditingNeedsTheRightAndNoPlant2Restriction)
{
    // One case per combination: with no 003.001. right nothing may be edited, and the right alone
    // makes the window editable. With host->plant2 set, editing is taken away again despite the
    // right.
    struct Case {
        const char* what;
        bool right, plant2, modifiable;
    };
    const Case cases[] = {
        {"without 003.001.", false, false, false},
        {"with 003.001.", true, false, true},
        {"with 003.001. but plant 2 only", true, true, false},
    };
    for (const Case& c : cases) {
        // Policies are cleared each round so an earlier case's 003.001. grant cannot carry over;
        // the module right therefore has to be granted again.
        host->rights.Policies.Clear();
        grant(kv::sales::articles::kArtikelModule, QStringLiteral("VK: Artikel"));
        host->AddPolicy(QStringLiteral("003.001."), QStringLiteral("Bearbeiten Artikel"), 0, c.right);
        host->plant2 = c.plant2;
        // Each case opens its own window and closes it at the end, so every check sees a window
        // opened under that case's rights alone.
        ASSERT_NE(open(kv::sales::articles::kArtikelModule), nullptr) << c.what;
        // The verdict must show both in CanModify and in the read-only state of the list, its
        // scales, three tab queries and the Verarbeitung sub-page query.
        EXPECT_EQ(window()->Data().CanModify(), c.modifiable) << c.what;
        EXPECT_EQ(window()->Data().Articles().isReadOnly(), !c.modifiable) << c.what;
        EXPECT_EQ(window()->Data().Scales().isReadOnly(), !c.modifiable) << c.what;
        for (ArticleTab tab : {ArticleTab::Bilder, ArticleTab::Dokumente, ArticleTab::ArtikelLink})
            EXPECT_EQ(window()->Tabs().QueryOf(tab)->isReadOnly(), !c.modifiable) << c.what << " tab " << int(tab);
        EXPECT_EQ(window()->Tabs().QueryOf(ArticleTab::Fertigung, FertigungPage::Verarbeitung)->isReadOnly(),
                  !c.modifiable)
            << c.what;
        ASSERT_TRUE(closeActive()) << c.what;
    }
}

} // namespace

namespace {

// The window on a demo article with its price scales on the "Preise" tab; with
// KV_SCREENSHOT_DIR set the picture is saved there (docs/sonderpreise-preise.png).
TEST_F(SonderpreiseWindowTest, ScreenshotOfThePricesTab)
{
    // Takes the lowest customer article of the demo company copy; a value of 0 or less means the
    // copy has none, and the assert stops the test.
    const int nr = kvtest::scalar(*db, QStringLiteral("select min(nr) from t_sonderpreise")).toInt();
    ASSERT_GT(nr, 0) << "the demo company has customer articles";
    // Adds one more scale whose validity period has ended. The checks below expect it sorted last
    // with GUELTIG 0.
    kvtest::exec(*db,
                 "insert into t_sonder_preise (nr, id, menge, preis, freihauspreis, wrg, gueltig_von, gueltig_bis)"
                 " values (gen_id(gen_sonder_preise_nr, 1), ?, 20000, 980, 1020, 'EUR', '01.01.2025', '31.12.2025')",
                 {nr});
    ASSERT_NE(show(kv::sales::articles::kArtikelModule, QString::number(nr)), nullptr);
    // A fixed window size keeps the saved picture the same from run to run.
    host->main.resize(1280, 800);
    host->main.show();
    kv::TOBK_Query& scales = window()->Data().Scales();
    scales.fetchAll();
    // The grid must show every scale of that article, including the one just inserted, so its
    // count is compared with the table's count.
    EXPECT_EQ(scales.rowCount(), kvtest::count(*db, "select count(*) from t_sonder_preise where id=?", {nr}));
    ASSERT_TRUE(scales.last());
    EXPECT_EQ(scales.value(QStringLiteral("GUELTIG")).toInt(), 0) << "the expired scale comes last";
    // Only with KV_SCREENSHOT_DIR non-empty are the picture and the article sheet PDF written;
    // otherwise the test ends after the checks.
    if (const QByteArray dir = qgetenv("KV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        ASSERT_TRUE(host->main.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/sonderpreise-preise.png")));
        // The article sheet of the same demo article (docs/artikelstammblatt.pdf).
        kv::fb::Transaction tx(*db);
        // The sheet is prepared inside a transaction on the test database and exported as a PDF
        // beside the picture.
        kv::report::ExportPdf(kv::sales::articles::PrepareArticleSheet(tx, nr),
                              QString::fromLocal8Bit(dir) + QStringLiteral("/artikelstammblatt.pdf"));
    }
}

} // namespace

namespace {

// The text colour the grid's delegate gives a cell.
QColor TextColour(kv::TOBK_Grid* grid, int row)
{
    // Any other delegate gives an invalid QColor. The grey test rules that out for the plain row,
    // so its inequality cannot pass trivially.
    auto* delegate = dynamic_cast<kv::GridRowDelegate*>(grid->itemDelegate());
    if (!delegate)
        return {};
    // The option starts from the grid's palette. A delegate that leaves the text colour alone thus
    // yields the palette's colour, and initStyleOption on column 0 applies any row colouring.
    QStyleOptionViewItem o;
    o.palette = grid->palette();
    delegate->initStyleOption(&o, grid->model()->index(row, 0));
    return o.palette.color(QPalette::Text);
}

TEST_F(SonderpreiseWindowTest, InactiveArticlesAndScalesOutOfTheirPeriodAreGrey)
{
    // Three scales of one article: one valid over a long span, one whose period has ended, and one
    // whose end lies before its start. Row order is not asserted, so the loop below tells them
    // apart by MENGE 0, 100 and 200.
    const auto active = build::customerArticle(
        *db, {.scales = {{.menge = 0, .gueltigVon = QDate(2020, 1, 1), .gueltigBis = QDate(2099, 12, 31)},
                         {.menge = 100, .gueltigVon = QDate(2020, 1, 1), .gueltigBis = QDate(2020, 12, 31)},
                         {.menge = 200, .gueltigVon = QDate(2030, 1, 1), .gueltigBis = QDate(2029, 1, 1)}}});
    // A second article of the same customer, hidden by anzeige=0. It is only found in the list
    // once ActiveOnlyButton is checked.
    const auto inactive = build::customerArticle(*db, {.kdnr = active.kdnr});
    kvtest::exec(*db, "update t_sonderpreise set anzeige=0 where nr=?", {inactive.nr});
    ASSERT_NE(show(kv::sales::articles::kArtikelModule, QString::number(active.nr)), nullptr);
    TSonderpreise* w = window();
    kv::TOBK_Query& list = w->Data().Articles();
    // Inactive articles come with the button down only.
    EXPECT_FALSE(list.locate({QStringLiteral("NR")}, {inactive.nr}));
    w->ActiveOnlyButton()->setChecked(true);
    ASSERT_TRUE(list.locate({QStringLiteral("NR")}, {inactive.nr}));
    // Query rows taken after locate are used directly as grid rows, so query and grid rows must
    // coincide.
    const int greyRow = list.currentRow();
    ASSERT_TRUE(list.locate({QStringLiteral("NR")}, {active.nr}));
    const int plainRow = list.currentRow();
    EXPECT_EQ(TextColour(w->Grid(), greyRow), TSonderpreise::kInactiveColor);
    EXPECT_NE(TextColour(w->Grid(), plainRow), TSonderpreise::kInactiveColor);
    // An invalid QColor would mean no GridRowDelegate was found, which would make the inequality
    // above meaningless.
    EXPECT_NE(TextColour(w->Grid(), plainRow), QColor());

    // The scales: valid today plain, expired grey, a period that can never hold marked.
    kv::TOBK_Query& scales = w->Data().Scales();
    scales.fetchAll();
    ASSERT_EQ(scales.rowCount(), 3);
    const int menge = scales.fieldByName(QStringLiteral("MENGE")).index();
    ASSERT_TRUE(scales.first()); // keep the current row on the valid scale
    for (int row = 0; row < 3; ++row) {
        const double m = scales.valueAt(row, menge).toDouble();
        const QColor c = TextColour(w->ScalesGrid(), row);
        // Exact double comparison works here because the quantities were stored as whole numbers.
        if (m == 0)
            EXPECT_TRUE(c != TSonderpreise::kInactiveColor && c != TSonderpreise::kBadPeriodColor) << row;
        else if (m == 100)
            EXPECT_EQ(c, TSonderpreise::kInactiveColor) << row;
        else
            EXPECT_EQ(c, TSonderpreise::kBadPeriodColor) << row;
    }
    // Rendered: the grey row's darkest pixels are light grey text, the plain row has dark text.
    host->main.resize(1280, 800);
    host->main.show();
    // Scrolling the grey row into view makes sure its pixels are inside the viewport grab.
    w->Grid()->scrollTo(w->Grid()->model()->index(greyRow, 0));
    const QImage shot = w->Grid()->viewport()->grab().toImage();
    // darkest scans column 1 of a row inside a 2-pixel inset, staying clear of grid lines and the
    // focus frame. It returns the lowest gray level found; 255 means no pixel of the cell was
    // inside the grab.
    const auto darkest = [&](int row) {
        const QRect r = w->Grid()->visualRect(w->Grid()->model()->index(row, 1)).adjusted(2, 2, -2, -2);
        int least = 255;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (shot.rect().contains(x, y))
                    least = std::min(least, qGray(shot.pixel(x, y)));
        return least;
    };
    // The grey row's darkest pixel must lie within gray-24 to gray+8 of kInactiveColor, leaving
    // room for anti-aliasing. For example, a colour of gray level 160 allows 136 to 168.
    EXPECT_LE(darkest(greyRow), qGray(TSonderpreise::kInactiveColor.rgb()) + 8) << "grey text is drawn";
    EXPECT_GE(darkest(greyRow), qGray(TSonderpreise::kInactiveColor.rgb()) - 24) << "and nothing darker";
    // Plain text must have at least one pixel darker than middle grey, 0x80.
    EXPECT_LT(darkest(plainRow), 0x80);
}

TEST_F(SonderpreiseWindowTest, TabImagesFollowTheCurrentArticle)
{
    // Tab icons mark tabs that have data for the current article. The article with scales and a
    // t_foto row shows icons on Preise and Bilder but none on Dokumente; moving to the article
    // built with no scales clears both.
    const auto withPrices = build::customerArticle(*db);
    const auto bare = build::customerArticle(*db, {.kdnr = withPrices.kdnr, .scales = {}});
    // Photo key 77 is chosen freely; only its sonpr_nr link to the article matters.
    kvtest::exec(*db, "insert into t_foto (nr, sonpr_nr) values (77, ?)", {withPrices.nr});
    ASSERT_NE(show(kv::sales::articles::kArtikelModule, QString::number(withPrices.nr)), nullptr);
    QTabWidget* pages = window()->Pages();
    EXPECT_FALSE(pages->tabIcon(int(ArticleTab::Preise)).isNull());
    EXPECT_FALSE(pages->tabIcon(int(ArticleTab::Bilder)).isNull());
    EXPECT_TRUE(pages->tabIcon(int(ArticleTab::Dokumente)).isNull());
    ASSERT_TRUE(window()->Data().Articles().locate({QStringLiteral("NR")}, {bare.nr}));
    EXPECT_TRUE(pages->tabIcon(int(ArticleTab::Preise)).isNull());
    EXPECT_TRUE(pages->tabIcon(int(ArticleTab::Bilder)).isNull());
}

TEST_F(SonderpreiseWindowTest, TheTextPreviewShowsAHostileTextAsPlainText)
{
    // The text mixes markup and statement-like text and is stored through a bound parameter. The
    // preview must show it character for character, and the article row must still exist
    // afterwards.
    const auto a = build::customerArticle(*db);
    const QString hostile = QStringLiteral("<b>fett</b><img src=x onerror=alert(1)>'; drop table t_sonderpreise; --");
    kvtest::exec(*db, "update t_sonderpreise set artikeltext=?, artikeltext_mergetype=3 where nr=?", {hostile, a.nr});
    ASSERT_NE(show(kv::sales::articles::kArtikelModule, QString::number(a.nr)), nullptr);
    window()->Pages()->setCurrentIndex(int(ArticleTab::Artikeltext));
    EXPECT_TRUE(window()->TextPreview()->toPlainText().contains(hostile));
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_sonderpreise where nr=?", {a.nr}), 1);
}

// The report service of the test: keeps what the window handed over.
class RecordingReports : public kv::services::IReportCalls {
public:
    // Only CustomPreview and SetCustomReport keep anything, the title and the moved prepared
    // report. The other calls do nothing, so a test sees just what the window handed to these two.
    void CallKordaReport(const QString&, const QVariantMap&) override {}
    void CustomPreview(const QString& t) override { title = t; }
    void SetCustomReport(kv::report::PreparedReport p) override { pages = std::move(p); }
    void PreviewCentreAs(const QString&, int, const QString&, int) override {}
    QString title;
    kv::report::PreparedReport pages;
};

TEST_F(SonderpreiseWindowTest, PrintHandsTheArticleSheetToTheReportPreview)
{
    const auto a = build::customerArticle(*db, {.artikelnrExtern = QStringLiteral("DRUCK-4711")});
    ASSERT_NE(show(kv::sales::articles::kArtikelModule, QString::number(a.nr)), nullptr);
    // The previous provider is kept and put back right after PrintSheet, before any assertion. A
    // failing check therefore cannot leave RecordingReports registered for later tests.
    const auto previous = kv::services::Find<kv::services::IReportCalls>();
    auto recording = std::make_shared<RecordingReports>();
    kv::services::Provide<kv::services::IReportCalls>(recording);
    window()->PrintSheet();
    kv::services::Provide<kv::services::IReportCalls>(previous);
    // The title carries the article nr. The sheet must be one page whose item texts include the
    // external article number and that nr.
    EXPECT_EQ(recording->title, QStringLiteral("Artikelstammblatt %1").arg(a.nr));
    ASSERT_EQ(recording->pages.pageCount(), 1);
    QString text;
    // Item texts are joined line by line so contains() searches the whole page and the failure
    // message prints it in full.
    for (const auto& item : recording->pages.pages[0].items)
        text += item.text + QLatin1Char('\n');
    EXPECT_TRUE(text.contains(QStringLiteral("DRUCK-4711"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(a.nr))) << text.toStdString();
}

TEST_F(SonderpreiseWindowTest, AfterASaveTheTextFollowsAndTheOpenOrdersAreOffered)
{
    // Breite 120 and laenge 80 are set here, HOEHE 5 comes from the edit below. Together they
    // should become the masse_verarbeitung text, and the order with a position of this article
    // should lead to a question about open orders.
    const auto a = build::customerArticle(*db, {.breite = 120, .laenge = 80});
    const auto o = build::order(*db, {.kdnr = a.kdnr, .positions = {{.sonprNr = a.nr}}});
    host->AddPolicy(QStringLiteral("003.001."), QStringLiteral("Bearbeiten Artikel"), 0, true);
    host->AddPolicy(QStringLiteral("003.002."), QStringLiteral("Artikeldimension"), 0, true);
    ASSERT_NE(show(kv::sales::articles::kArtikelModule, QString::number(a.nr)), nullptr);
    kv::TOBK_Query& list = window()->Data().Articles();
    list.edit();
    list.setValue(QStringLiteral("HOEHE"), 5);
    list.post();
    // Right after post the stored text is not yet the new one; the update follows later through
    // the event loop.
    EXPECT_NE(kvtest::scalarText(*db, "select masse_verarbeitung from t_sonderpreise where nr=?", {a.nr}),
              QStringLiteral("B 120,0 x L 80,0 x H 5,0 x 1 Lagen"))
        << "not at once";
    // One No answer is queued for the order question. After 100 ms the text is updated but the
    // answer is still unused; by 700 ms it has been taken.
    prompts.No();
    QTest::qWait(100);
    EXPECT_EQ(kvtest::scalarText(*db, "select masse_verarbeitung from t_sonderpreise where nr=?", {a.nr}),
              QStringLiteral("B 120,0 x L 80,0 x H 5,0 x 1 Lagen"));
    EXPECT_EQ(prompts.pendingAnswers(), 1) << "the question comes later";
    QTest::qWait(600);
    EXPECT_EQ(prompts.pendingAnswers(), 0);
    ASSERT_FALSE(prompts.texts().isEmpty());
    // The last prompt must name the order number and its position 1.
    EXPECT_TRUE(prompts.texts().last().contains(QStringLiteral("%1 Position 1").arg(o.auftragsnr)));
}

TEST_F(SonderpreiseWindowTest, TheSetCommandOpensTheTreeWindow)
{
    const auto set = build::customerArticle(*db);
    const auto part = build::customerArticle(*db, {.kdnr = set.kdnr});
    build::setComponent(*db, {.set = set.nr, .component = part.nr});
    ASSERT_NE(show(kv::sales::articles::kArtikelModule, QString::number(set.nr)), nullptr);
    window()->Pages()->setCurrentIndex(int(ArticleTab::Artikelset));
    QAction* command = nullptr;
    // The Artikel-&Set action may belong to the article window or to the main form, so both are
    // searched; the last match wins.
    for (QAction* act : window()->findChildren<QAction*>() + host->main.findChildren<QAction*>())
        if (act->text() == QStringLiteral("Artikel-&Set"))
            command = act;
    ASSERT_NE(command, nullptr);
    command->trigger();
    ASSERT_NE(window()->SetTree(), nullptr);
    QTreeWidget* tree = window()->SetTree()->Tree();
    // The set article is the top-level item, and the one component built above is its only child.
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    // Choosing the component positions the list on it.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    EXPECT_EQ(window()->Data().Articles().value(QStringLiteral("NR")).toInt(), part.nr);
}

TEST_F(SonderpreiseWindowTest, DoubleClickOnABlanketOrderOpensTheBlanketOrders)
{
    // Module 14 is granted so that the double-click is allowed to open the blanket order window.
    grant(14, QStringLiteral("VK: Rahmenauftrag"));
    const auto a = build::customerArticle(*db);
    build::blanketOrder(*db, {.sonprNr = a.nr});
    ASSERT_NE(show(kv::sales::articles::kArtikelModule, QString::number(a.nr)), nullptr);
    TSonderpreise* articlesWindow = window();
    articlesWindow->Pages()->setCurrentIndex(int(ArticleTab::Rahmenauftrag));
    kv::TOBK_Grid* grid = articlesWindow->BlanketGrid();
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const int before = windowCount();
    // Emitting doubleClicked directly runs the same handler as a mouse double-click, without
    // needing the grid on screen.
    Q_EMIT grid->doubleClicked(grid->model()->index(0, 0));
    EXPECT_EQ(windowCount(), before + 1);
    ASSERT_NE(active(), nullptr);
    // Exactly one window is added and becomes active, identified by its class name.
    EXPECT_TRUE(QString::fromLatin1(active()->metaObject()->className()).endsWith(QStringLiteral("TRahmenauftrag")));
}

} // namespace

namespace {

// The buttons of a tab, found by their text as the user sees them.
QPushButton* Button(QWidget* page, const QString& text)
{
    // Returns the first push button whose text matches exactly, or nullptr. An accelerator
    // ampersand would have to be part of the searched text.
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Adds the 003.001. policy so the Bilder and Dokumente queries are not read-only, as the editing
// test shows they would be without it.
class ArticleFilesWindowTest : public SonderpreiseWindowTest {
protected:
    void SetUp() override
    {
        SonderpreiseWindowTest::SetUp();
        host->AddPolicy(QStringLiteral("003.001."), QStringLiteral("Bearbeiten Artikel"), 0, true);
    }
    void TearDown() override
    {
        // The document opener is reset after every test of this fixture, whatever a test
        // installed, before the base fixture tears down.
        kv::mainform::SetDocumentOpener(nullptr);
        SonderpreiseWindowTest::TearDown();
    }
    QWidget* page(ArticleTab tab)
    {
        // Switching to the tab is what opens its query lazily, so tests call page() before using a
        // tab's buttons or rows.
        window()->Pages()->setCurrentIndex(int(tab));
        return window()->Pages()->currentWidget();
    }
    int rows(ArticleTab tab)
    {
        // rows() fetches every row of the tab's query before counting it.
        kv::TOBK_Query& q = *window()->Tabs().QueryOf(tab);
        q.fetchAll();
        return q.rowCount();
    }
};

// "Bilder" through its buttons: the file dialog's answers come from the prompts double.
TEST_F(ArticleFilesWindowTest, PicturesLoadSaveZoomAndDeleteThroughTheButtons)
{
    const auto a = build::customerArticle(*db);
    QTemporaryDir dir;
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(24, 16, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Three files are written. Only the uppercase .JPG and .BMP files are to be accepted; the PNG
    // must be refused.
    const QString jpg = dir.filePath(QStringLiteral("teil.JPG"));
    const QString bmp = dir.filePath(QStringLiteral("plan.BMP"));
    const QString png = dir.filePath(QStringLiteral("teil.png"));
    ASSERT_TRUE(red.save(jpg, "JPG"));
    ASSERT_TRUE(blue.save(bmp, "BMP"));
    ASSERT_TRUE(red.save(png, "PNG"));
    ASSERT_NE(show(kv::sales::articles::kArtikelModule, QString::number(a.nr)), nullptr);
    QWidget* bilder = page(ArticleTab::Bilder);
    QPushButton* load = Button(bilder, QStringLiteral("Laden..."));
    ASSERT_NE(load, nullptr);

    struct Case {
        const char* what;
        QString path;
        int rows;
        bool warned;
    };
    // Each case queues a path answer for the file dialog. An empty path stands for Cancel, the PNG
    // draws a warning, and the JPG and BMP each add one t_foto row, so the count runs 0, 0, 1, 2.
    const Case cases[] = {
        {"cancelled", QString(), 0, false},
        {"not BMP or JPG", png, 0, true},
        {"a .JPG file", jpg, 1, false},
        {"a .BMP file", bmp, 2, false},
    };
    for (const Case& c : cases) {
        // Warnings are counted before the click, so a case counts as warned only when the count
        // grows.
        const int warnings = int(prompts.texts(kv::PromptKind::Warning).size());
        prompts.Path(c.path);
        load->click();
        // No answer may be left over: every click must actually have asked the dialog and taken
        // the queued path.
        EXPECT_EQ(prompts.pendingAnswers(), 0) << c.what;
        EXPECT_EQ(kvtest::count(*db, "select count(*) from t_foto where sonpr_nr=?", {a.nr}), c.rows) << c.what;
        EXPECT_EQ(int(prompts.texts(kv::PromptKind::Warning).size()) > warnings, c.warned) << c.what;
    }
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning).value(0),
              QString::fromUtf8("Es können nur Bilder im Format BMP oder JPG geladen werden."));

    // Zoom shows the current picture in its own size.
    kv::TOBK_Query& pictures = *window()->Tabs().QueryOf(ArticleTab::Bilder);
    // DESCRIPTION holds the file's base name, so plan is the 24x16 BMP.
    ASSERT_TRUE(pictures.locate({QStringLiteral("DESCRIPTION")}, {QStringLiteral("plan")}));
    QSize zoomed;
    // The callback reads the ZoomPicture label's pixmap size and accepts the dialog. A size of
    // 24x16 shows the picture unscaled.
    prompts.Dialog([&](QDialog& d) {
        if (auto* label = d.findChild<QLabel*>(QStringLiteral("ZoomPicture")))
            zoomed = label->pixmap().size();
        return int(QDialog::Accepted);
    });
    Button(bilder, QStringLiteral("Zoom"))->click();
    EXPECT_EQ(zoomed, QSize(24, 16));

    // Saved where the dialog says, as a picture of the same size; a cancel writes nothing.
    const QString target = dir.filePath(QStringLiteral("kopie.bmp"));
    prompts.Path(target);
    Button(bilder, QStringLiteral("Speichern..."))->click();
    EXPECT_EQ(QImage(target).size(), QSize(24, 16));
    // The number of files before the cancelled save is compared with the number after it; any
    // write would raise it.
    const int files = int(QDir(dir.path()).entryList(QDir::Files).size());
    prompts.Path(QString());
    Button(bilder, QStringLiteral("Speichern..."))->click();
    EXPECT_EQ(int(QDir(dir.path()).entryList(QDir::Files).size()), files);

    // Deleting asks once: No keeps the picture, Yes removes it.
    prompts.No();
    Button(bilder, QString::fromUtf8("Löschen"))->click();
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_foto where sonpr_nr=?", {a.nr}), 2);
    prompts.Yes();
    Button(bilder, QString::fromUtf8("Löschen"))->click();
    EXPECT_EQ(prompts.pendingAnswers(), 0);
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_foto where sonpr_nr=? and description='plan'", {a.nr}), 0);
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_foto where sonpr_nr=?", {a.nr}), 1);
}

// "Dokumente": added through the file dialog, opened through the desktop's handler as a file
// address; a file that has gone gives the German message and is not handed on.
TEST_F(ArticleFilesWindowTest, DocumentsAddAndOpenThroughTheButtons)
{
    const auto a = build::customerArticle(*db);
    QTemporaryDir dir;
    // WriteFile signals failure with an empty path, hence the assert.
    const QString file = kvtest::WriteFile(dir, QStringLiteral("Zeichnung 7.pdf"));
    ASSERT_FALSE(file.isEmpty());
    kvtest::OpenedDocuments documents;
    // opened refers to the list inside documents, so URLs handed on by later clicks show up in it.
    const QList<QUrl>& opened = documents.urls;
    ASSERT_NE(show(kv::sales::articles::kArtikelModule, QString::number(a.nr)), nullptr);
    QWidget* dokumente = page(ArticleTab::Dokumente);
    QPushButton* add = Button(dokumente, QString::fromUtf8("Hinzufügen..."));
    QPushButton* open = Button(dokumente, QString::fromUtf8("Öffnen"));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(open, nullptr);

    prompts.Path(QString());
    add->click();
    EXPECT_EQ(rows(ArticleTab::Dokumente), 0) << "cancelled";
    prompts.Path(file);
    add->click();
    // The new row must carry the article nr as ref_nr, doktyp 1, posnr 1 and the full path as
    // dokpfad.
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_dokus where ref_nr=? and doktyp=1 and posnr=1 and dokpfad=?",
                            {a.nr, file}),
              1);
    ASSERT_EQ(rows(ArticleTab::Dokumente), 1);

    open->click();
    ASSERT_EQ(opened.size(), 1);
    // The stored path is handed on as a local file URL, and no warning is shown.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(file));
    EXPECT_TRUE(prompts.texts(kv::PromptKind::Warning).isEmpty());

    // Once the file is deleted, Öffnen must warn with its path, and opened must still hold only
    // the earlier URL.
    ASSERT_TRUE(QFile::remove(file));
    open->click();
    EXPECT_EQ(opened.size(), 1) << "a missing file is not handed to the desktop";
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning).value(0),
              QString::fromUtf8("Die Datei \"%1\" wurde nicht gefunden.").arg(file));
}

// While the list is searched the price tab shows its search row; a price typed there and Enter
// narrow the list, and the grid comes back.
TEST_F(ArticleFilesWindowTest, ThePriceTabsSearchRowNarrowsTheList)
{
    // A price no demo article has.
    const auto a = build::customerArticle(*db, {.scales = {{.preis = 4711.25}}});
    // The window starts on b. Only a carries the price 4711,25, so searching it must narrow the
    // list to a alone.
    const auto b = build::customerArticle(*db, {.kdnr = a.kdnr, .scales = {{.preis = 99}}});
    ASSERT_NE(show(kv::sales::articles::kArtikelModule, QString::number(b.nr)), nullptr);
    page(ArticleTab::Preise);
    // The scales grid sits in a QStackedWidget whose other page is the search row. The current
    // page tells search mode apart from browsing.
    auto* stack = qobject_cast<QStackedWidget*>(window()->ScalesGrid()->parentWidget());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), window()->ScalesGrid());
    kv::TOBK_Query& list = window()->Data().Articles();

    // Entering search on the Articles list switches the price tab's stack to the page holding the
    // search_PREIS edit.
    list.enterSearch();
    ASSERT_NE(stack->currentWidget(), window()->ScalesGrid());
    auto* price = stack->currentWidget()->findChild<QLineEdit*>(QStringLiteral("search_PREIS"));
    ASSERT_NE(price, nullptr);
    // The price is typed with a decimal comma, in the same text form the criterion keeps.
    QTest::keyClicks(price, QStringLiteral("4711,25"));
    QTest::keyClick(price, Qt::Key_Return);
    // Enter runs the search: the list goes back to Browse and the stack back to the grid.
    EXPECT_EQ(list.state(), kv::DatasetState::Browse);
    EXPECT_EQ(stack->currentWidget(), window()->ScalesGrid());
    list.fetchAll();
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.value(QStringLiteral("NR")).toInt(), a.nr);

    // Cancelled: the grid again, the criterion as it was.
    list.enterSearch();
    price = stack->currentWidget()->findChild<QLineEdit*>(QStringLiteral("search_PREIS"));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->text(), QStringLiteral("4711,25"));
    QTest::keyClicks(price, QStringLiteral("0"));
    list.cancelSearch();
    EXPECT_EQ(stack->currentWidget(), window()->ScalesGrid());
    EXPECT_EQ(window()->Data().Scales().criterion(QStringLiteral("PREIS")), QStringLiteral("4711,25"));
}

} // namespace
