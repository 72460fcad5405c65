// The article sheet laid out by the report engine, written as a PDF and read back with
// pdftotext; and the set tree window over the stored components.
#include "ArticleFixture.h"

#include "base/Error.h"
#include "platform/firebird/Transaction.h"
#include "platform/report/Render.h"
#include "sales/articles/ArticleSheet.h"
#include "sales/articles/SonderpreiseSetbaum.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

using kv::sales::articles::TSonderpreise_Setbaum;
namespace build = kvtest::build;

namespace {

// Uses the article fixture's database, rights and data as they are.
class ArticleSheetTest : public kvtest::ArticleFixture {};

// Turns the PDF into text with the pdftotext tool: UTF-8 output, layout kept, written to standard
// output ("-"). On a 30-second timeout or a non-zero exit it returns an error text instead. The
// contains checks then fail and print that reason.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout"),
                                          pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(ArticleSheetTest, TheSheetPdfShowsTheArticleAndItsPrices)
{
    // The group's name and material must both appear on the sheet.
    const int group = build::article(*db, {.name = QStringLiteral("Faltschachtel FEFCO 0201"),
                                           .material = QStringLiteral("2.90 BC weiss")});
    // Two price scales, from quantity 0 and from 5000, each with a price and a delivered-free
    // price. The sheet prints them in German format, so 1234.5 becomes "1.234,50" and 5000 becomes
    // "5.000".
    const auto a = build::customerArticle(
        *db, {.artikelnr = group,
              .artikelnrExtern = QStringLiteral("KD-88-17"),
              .scales = {{.menge = 0, .preis = 1234.5, .freihauspreis = 1299},
                         {.menge = 5000, .preis = 987.25, .freihauspreis = 1010.75}}});
    kvtest::exec(*db, "update t_sonderpreise set artikelname_extern='Umkarton gross' where nr=?", {a.nr});
    // A second article with a price of 4242, which must not appear on this article's sheet.
    const auto otherArticle = build::customerArticle(*db, {.scales = {{.preis = 4242}}});

    kv::fb::Transaction tx(*db);
    const kv::report::PreparedReport sheet = kv::sales::articles::PrepareArticleSheet(tx, a.nr);
    ASSERT_EQ(sheet.pageCount(), 1);
    // The temporary directory and the PDF in it are removed when the test ends.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("artikelstammblatt.pdf"));
    kv::report::ExportPdf(sheet, pdf);
    const QString text = PdfText(pdf);
    for (const QString& want :
         {QStringLiteral("Artikelstammblatt"), QString::number(a.nr), QStringLiteral("Faltschachtel FEFCO 0201"),
          QStringLiteral("2.90 BC weiss"), QStringLiteral("KD-88-17"), QStringLiteral("Umkarton gross"),
          QStringLiteral("1.234,50"), QStringLiteral("1.299,00"), QStringLiteral("987,25"), QStringLiteral("1.010,75"),
          QStringLiteral("5.000")})
        EXPECT_TRUE(text.contains(want)) << want.toStdString() << " missing in:\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("4.242,00"))) << "another article's price";
    Q_UNUSED(otherArticle);

    // An article number with no row makes preparing the sheet throw kv::Error.
    EXPECT_THROW(kv::sales::articles::PrepareArticleSheet(tx, 999999), kv::Error);
}

TEST_F(ArticleSheetTest, TheSetTreeWindowStopsOnACycleAndPositionsTheArticle)
{
    // A contains B, B contains C, C contains B again (stored before the check existed).
    const auto a = build::customerArticle(*db);
    const auto b = build::customerArticle(*db, {.kdnr = a.kdnr});
    const auto c = build::customerArticle(*db, {.kdnr = a.kdnr});
    // B is reached twice on the path A → B → C → B. The window has to stop at the repeated B
    // instead of descending forever.
    build::setComponent(*db, {.set = a.nr, .component = b.nr});
    build::setComponent(*db, {.set = b.nr, .component = c.nr});
    build::setComponent(*db, {.set = c.nr, .component = b.nr});
    kv::fb::Transaction tx(*db);
    QList<int> positioned;
    // The callback records each article number the window positions the list on. false asks for
    // the components view.
    auto* window = new TSonderpreise_Setbaum(tx, a.nr, false, [&](int nr) { positioned << nr; });
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Artikelset Nr. %1 (Positionen)").arg(a.nr));
    QTreeWidget* tree = window->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(TSonderpreise_Setbaum::NrOf(root), a.nr);
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem* itemB = root->child(0);
    EXPECT_EQ(TSonderpreise_Setbaum::NrOf(itemB), b.nr);
    // The item text starts with the name and material of the builder's default article group.
    EXPECT_TRUE(itemB->text(0).startsWith(QStringLiteral("Wellpappzuschnitt / 2.40 BC braun")));
    ASSERT_EQ(itemB->childCount(), 1);
    QTreeWidgetItem* itemC = itemB->child(0);
    ASSERT_EQ(itemC->childCount(), 1);
    // The repeated B is shown as a leaf, with no children.
    QTreeWidgetItem* again = itemC->child(0);
    EXPECT_EQ(TSonderpreise_Setbaum::NrOf(again), b.nr);
    EXPECT_EQ(again->childCount(), 0) << "shown, not expanded";
    EXPECT_TRUE(itemC->isExpanded()) << "the tree is fully expanded";
    EXPECT_TRUE(positioned.isEmpty()) << "filling the tree positions nothing";

    // Selecting an item by hand is what triggers positioning, so c's number is reported exactly
    // once.
    tree->setCurrentItem(itemC);
    EXPECT_EQ(positioned, QList<int>{c.nr});

    // "&Aktualisieren" reads the components again.
    const auto d = build::customerArticle(*db, {.kdnr = a.kdnr});
    build::setComponent(*db, {.set = a.nr, .component = d.nr});
    // Refresh reads the stored components again, so the new d becomes a second child of the root.
    window->Refresh();
    EXPECT_EQ(window->Tree()->topLevelItem(0)->childCount(), 2);

    // References: one level, the sets that use the article.
    auto* refs = new TSonderpreise_Setbaum(tx, b.nr, true, {});
    EXPECT_EQ(refs->windowTitle(), QStringLiteral("Artikelset Nr. %1 (Referenzen)").arg(b.nr));
    QTreeWidgetItem* refRoot = refs->Tree()->topLevelItem(0);
    ASSERT_EQ(refRoot->childCount(), 2);
    // The order of the two children is not fixed, so their numbers are sorted before comparing.
    QList<int> sets{TSonderpreise_Setbaum::NrOf(refRoot->child(0)), TSonderpreise_Setbaum::NrOf(refRoot->child(1))};
    std::sort(sets.begin(), sets.end());
    EXPECT_EQ(sets, (QList<int>{a.nr, c.nr}));
    EXPECT_EQ(refRoot->child(0)->childCount(), 0);
    // Both windows were created with new and no parent, so the test deletes them itself.
    delete window;
    delete refs;
}

} // namespace
