// The detail tabs of the customer articles window against a real database: each tab's query
// follows the current article and is the only one open, the sales figures, documents and
// pictures, the standard times through the catalogue entry, the blanket orders, the article
// text preview and the lookups of the article list.
#include "ArticleFixture.h"

#include "base/Error.h"
#include "platform/dataset/Field.h"
#include "platform/dbwidgets/Lookup.h"
#include "sales/articles/ArticleTabsData.h"
#include "DocumentFiles.h"
#include "shell/mainform/Documents.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <memory>

using kv::sales::articles::ArticleTab;
using kv::sales::articles::ArticleTabsData;
using kv::sales::articles::FertigungPage;
using kv::sales::articles::ScaleLook;
using kv::sales::articles::StandardTimePreset;
namespace build = kvtest::build;

namespace {

// Adds an ArticleTabsData built over the fixture's article data, connection and transaction. Every
// test creates it through openTabs, and TearDown destroys it.
class ArticleTabsTest : public kvtest::ArticleFixture {
protected:
    void TearDown() override
    {
        // tabs refers to the fixture's data, connection and transaction, so it has to be destroyed
        // before the fixture tears them down.
        tabs.reset();
        // Clears the main form's document opener so that no opener is left set when the next test
        // starts.
        kv::mainform::SetDocumentOpener(nullptr);
        ArticleFixture::TearDown();
    }
    ArticleTabsData& openTabs(kv::sales::articles::ArticleUser user = {})
    {
        // The old ArticleTabsData is destroyed before open() reopens the data it refers to.
        tabs.reset();
        open(user);
        // Turns off the active-only filter of the article list.
        data->SetActiveOnly(false);
        tabs = std::make_unique<ArticleTabsData>(*data, *connection, *transaction);
        // Fixes today at 2026-03-11. The date-dependent results rest on it: the sales indicator's
        // 366-day window, the standard-time preset dates and the greyed-out blanket orders.
        tabs->today = QDate(2026, 3, 11);
        tabs->adminMode = user.adminMode;
        return *tabs;
    }
    int rows(kv::TOBK_Query& q)
    {
        // Fetches every row first, so rowCount counts all rows and not only those fetched so far.
        q.fetchAll();
        return q.rowCount();
    }
    // An invoiced delivery of `menge` pieces of `article` on `day`.
    void invoiced(const build::CustomerArticle& article, double menge, QDate day, bool invoice = true)
    {
        // Creates one order with a single position of `menge` pieces, then a delivery note shipped
        // on `day`.
        const auto o = build::order(*db, {.kdnr = article.kdnr, .positions = {{.sonprNr = article.nr,
                                                                                .bestellmenge = menge}}});
        const auto note = build::deliveryNote(*db, {.auftragNr = o.nr, .versanddatum = day});
        // note.nr + 7000 gives the note a non-zero invoice number. The sales figures count only
        // notes with rechnungsnr>0 (see the sum in the sales test). invoice=false leaves the
        // delivery delivered but not invoiced.
        if (invoice)
            kvtest::exec(*db, "update t_lieferschein set rechnungsnr=? where nr=?", {note.nr + 7000, note.nr});
    }

    std::unique_ptr<ArticleTabsData> tabs;
};

TEST_F(ArticleTabsTest, EachTabShowsTheRowsOfTheCurrentArticleAndFollowsTheList)
{
    // Article A has one row in every tab, article B two; a third article has rows that must
    // never show.
    const auto a = build::customerArticle(*db);
    const auto b = build::customerArticle(*db, {.kdnr = a.kdnr});
    const auto other = build::customerArticle(*db, {.kdnr = a.kdnr});
    // next gives every inserted row a distinct key across both articles, and each production plan
    // a distinct week.
    int next = 1;
    // Each of the n rounds adds one row to every tab for the article: a picture, a kind-1 document
    // at position i+1, a production plan position, a wage slip, a price action, an 'S' link to
    // `other`, a blanket order, and an invoiced delivery in month 1+i. b's two deliveries
    // therefore fall in January and February.
    const auto rowsFor = [&](const build::CustomerArticle& art, int n) {
        for (int i = 0; i < n; ++i, ++next) {
            kvtest::exec(*db, "insert into t_foto (nr, sonpr_nr, description) values (?, ?, 'Foto')", {next, art.nr});
            kvtest::exec(*db,
                         "insert into t_dokus (nr, ref_nr, doktyp, posnr, dokpfad) values (?, ?, 1, ?, '/tmp/x.pdf')",
                         {next, art.nr, i + 1});
            kvtest::exec(*db, "insert into t_prodplan (nr, jahr, kw) values (?, 2026, ?)", {next, next});
            kvtest::exec(*db, "insert into t_prodplanpos (nr, prodplan, sonpr_nr) values (?, ?, ?)",
                         {next, next, art.nr});
            kvtest::exec(*db, "insert into t_lohnschein (nr, sonpr_nr, kostenstelle, posnr) values (?, ?, 10, ?)",
                         {next, art.nr, i + 1});
            kvtest::exec(*db, "insert into t_preisakt (nr, sonpr_nr, datum, notiz) values (?, ?, '01.02.2026', 'x')",
                         {next, art.nr});
            kvtest::exec(*db, "insert into t_nr_link (nr, tabtyp, nr1, nr2) values (?, 'S', ?, ?)",
                         {next, art.nr, other.nr});
            build::blanketOrder(*db, {.sonprNr = art.nr});
            invoiced(art, 100, QDate(2026, 1 + i, 10));
        }
    };
    rowsFor(a, 1);
    rowsFor(b, 2);
    // Neither another kind of link nor another document kind belongs to the tabs.
    kvtest::exec(*db, "insert into t_nr_link (nr, tabtyp, nr1, nr2) values (900, 'K', ?, ?)", {a.nr, b.nr});
    kvtest::exec(*db, "insert into t_dokus (nr, ref_nr, doktyp, posnr) values (900, ?, 2, 5)", {a.nr});

    struct Case {
        const char* what;
        ArticleTab tab;
        FertigungPage page;
        int rowsA, rowsB;
    };
    // Artikelgruppe shows one row for both articles, because it is the article's single group.
    // Disposition shows two rows for both, one per plant, whatever was inserted.
    const Case cases[] = {
        {"Umsatz per month", ArticleTab::Umsatz, FertigungPage::Produktion, 1, 2},
        {"Bilder", ArticleTab::Bilder, FertigungPage::Produktion, 1, 2},
        {"Dokumente", ArticleTab::Dokumente, FertigungPage::Produktion, 1, 2},
        {"Produktion", ArticleTab::Fertigung, FertigungPage::Produktion, 1, 2},
        {"Verarbeitung", ArticleTab::Fertigung, FertigungPage::Verarbeitung, 1, 2},
        {"Artikelgruppe", ArticleTab::Artikelgruppe, FertigungPage::Produktion, 1, 1},
        {"Preisakt.", ArticleTab::Preisakt, FertigungPage::Produktion, 1, 2},
        {"Artikel-Link", ArticleTab::ArtikelLink, FertigungPage::Produktion, 1, 2},
        {"Rahmenauftrag", ArticleTab::Rahmenauftrag, FertigungPage::Produktion, 1, 2},
        {"Disposition (one row per plant)", ArticleTab::Disposition, FertigungPage::Produktion, 2, 2},
    };
    openTabs();
    // For each tab: show it on a, check that its query is the only tab query open, then move the
    // list to b and back and check that the row count follows.
    for (const Case& c : cases) {
        ASSERT_TRUE(at(a.nr)) << c.what;
        tabs->Show(c.tab, c.page);
        kv::TOBK_Query& q = *tabs->QueryOf(c.tab, c.page);
        ASSERT_TRUE(q.isActive()) << c.what;
        EXPECT_EQ(rows(q), c.rowsA) << c.what;
        // Every other tab's query is closed.
        for (int t = 0; t < kv::sales::articles::kArticleTabCount; ++t)
            for (FertigungPage p : {FertigungPage::Produktion, FertigungPage::Verarbeitung}) {
                kv::TOBK_Query* o = tabs->QueryOf(ArticleTab(t), p);
                // QueryOf may return the article list's own query, which stays open; that query is
                // skipped.
                if (o != &q && o != &articles())
                    EXPECT_FALSE(o->isActive()) << c.what << " leaves tab " << t << " open";
            }
        // Scrolling the list takes the tab along, and back.
        ASSERT_TRUE(at(b.nr)) << c.what;
        EXPECT_EQ(rows(q), c.rowsB) << c.what;
        ASSERT_TRUE(at(a.nr)) << c.what;
        EXPECT_EQ(rows(q), c.rowsA) << c.what;
    }
    // The article group is the article's own; the link names the other article.
    tabs->Show(ArticleTab::Artikelgruppe);
    // The group row's NR is a's own artikelnr.
    EXPECT_EQ(tabs->QueryOf(ArticleTab::Artikelgruppe)->value(QStringLiteral("NR")).toInt(), a.artikelnr);
    tabs->Show(ArticleTab::ArtikelLink);
    EXPECT_EQ(tabs->QueryOf(ArticleTab::ArtikelLink)->value(QStringLiteral("NR2")).toInt(), other.nr);
    // The stock figures are those of the current article: its open order quantity in plant 1.
    tabs->Show(ArticleTab::Disposition);
    kv::TOBK_Query& stock = *tabs->QueryOf(ArticleTab::Disposition);
    // The open quantity in plant 1 is 100 for a and 200 for b, whose two orders have 100 each.
    for (const auto& [art, offen] : {std::pair{a.nr, 100.0}, std::pair{b.nr, 200.0}}) {
        ASSERT_TRUE(at(art));
        ASSERT_TRUE(stock.locate({QStringLiteral("WERK")}, {1}));
        EXPECT_DOUBLE_EQ(stock.value(QStringLiteral("OFFEN")).toDouble(), offen) << art;
    }
    // Seen from the other side the links of both articles show.
    tabs->Show(ArticleTab::ArtikelLink);
    // Seen from other, which is nr2 of the 'S' links: one link from a and two from b, giving 3.
    ASSERT_TRUE(at(other.nr));
    EXPECT_EQ(rows(*tabs->QueryOf(ArticleTab::ArtikelLink)), 3);
}

TEST_F(ArticleTabsTest, TheVisibleTabFollowsTheListIntoSearchModeAndOut)
{
    const auto a = build::customerArticle(*db);
    openTabs();
    ASSERT_TRUE(at(a.nr));
    // Prices is the visible tab before the search starts.
    tabs->Show(ArticleTab::Preise);
    kv::TOBK_Query& scales = *tabs->QueryOf(ArticleTab::Preise);
    articles().enterSearch();
    // Entering search mode on the list also puts the visible tab's query into search mode.
    EXPECT_EQ(scales.state(), kv::DatasetState::Search);
    // A tab shown while searching starts in search mode; the one left closes.
    tabs->Show(ArticleTab::Bilder);
    kv::TOBK_Query& pictures = *tabs->QueryOf(ArticleTab::Bilder);
    // Switching tabs during the search closes the query of the tab that was left.
    EXPECT_FALSE(scales.isActive());
    EXPECT_EQ(pictures.state(), kv::DatasetState::Search);
    articles().cancelSearch();
    // Cancelling the search brings both the list and the visible tab back to browse mode.
    EXPECT_EQ(pictures.state(), kv::DatasetState::Browse);
    EXPECT_EQ(articles().state(), kv::DatasetState::Browse);
}

TEST_F(ArticleTabsTest, TabIndicatorsAndTheSetLinkText)
{
    const auto a = build::customerArticle(*db);
    // bare has no price scales.
    const auto bare = build::customerArticle(*db, {.kdnr = a.kdnr, .scales = {}});
    // bare is a set that contains a. So bare's set tab has data, and a counts as used in a set.
    build::setComponent(*db, {.set = bare.nr, .component = a.nr});
    kvtest::exec(*db, "insert into t_foto (nr, sonpr_nr) values (1, ?)", {a.nr});
    // 2026-03-01 lies ten days before the fixed today, inside the 366-day window.
    invoiced(a, 10, QDate(2026, 3, 1));                        // within the last 366 days
    kvtest::exec(*db, "update t_sonderpreise set artikeltext='Text' where nr=?", {a.nr});
    openTabs();
    struct Case {
        ArticleTab tab;
        bool a, bare;
    };
    // Expected: a has prices, recent sales, a picture and an article text, but no kind-1 document,
    // no components and no blanket order. bare has only its component.
    const Case cases[] = {
        {ArticleTab::Preise, true, false},     {ArticleTab::Umsatz, true, false},
        {ArticleTab::Bilder, true, false},     {ArticleTab::Dokumente, false, false},
        {ArticleTab::Artikelset, false, true}, {ArticleTab::Artikeltext, true, false},
        {ArticleTab::Rahmenauftrag, false, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(at(a.nr));
        EXPECT_EQ(tabs->HasData(c.tab), c.a) << "tab " << int(c.tab);
        ASSERT_TRUE(at(bare.nr));
        EXPECT_EQ(tabs->HasData(c.tab), c.bare) << "tab " << int(c.tab);
    }
    ASSERT_TRUE(at(a.nr));
    // UsedInSets is true for the component a. It is false for bare, which no set contains.
    EXPECT_TRUE(tabs->UsedInSets());
    ASSERT_TRUE(at(bare.nr));
    EXPECT_FALSE(tabs->UsedInSets());
}

TEST_F(ArticleTabsTest, SalesPerMonthOrYearOverInvoicedNotesOnly)
{
    const auto a = build::customerArticle(*db); // 120 x 80 cm
    // Each piece weighs 250 and measures 120 × 80, which is 0.96 m².
    kvtest::exec(*db, "update t_sonderpreise set ges_gewicht=250, laenge=80, breite=120 where nr=?", {a.nr});
    invoiced(a, 1000, QDate(2025, 11, 5));
    invoiced(a, 2000, QDate(2026, 1, 7));
    invoiced(a, 500, QDate(2026, 1, 20));
    // The February note has no invoice, so February gets no sales row and only two months remain.
    invoiced(a, 9999, QDate(2026, 2, 2), false); // not invoiced yet
    openTabs();
    ASSERT_TRUE(at(a.nr));
    tabs->Show(ArticleTab::Umsatz);
    kv::TOBK_Query& q = *tabs->QueryOf(ArticleTab::Umsatz);
    // Two rows, newest first: January 2026, then November 2025.
    ASSERT_EQ(rows(q), 2);
    // Newest first: January 2026 with both notes.
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.value(QStringLiteral("JAHR")).toInt(), 2026);
    EXPECT_EQ(q.value(QStringLiteral("MONAT")).toInt(), 1);
    // 2000 + 500 = 2500 pieces in January.
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("LIEFERMENGE")).toDouble(), 2500);
    // Weight 2500 × 250 / 1000 = 625 kg. Area 0.8 × 1.2 × 2500 = 2400 m².
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("GEWICHT_KG")).toDouble(), 2500 * 250 / 1000.0);
    EXPECT_NEAR(q.value(QStringLiteral("QM")).toDouble(), 0.8 * 1.2 * 2500, 1e-6);
    // Turnover is checked against the sum of wert_eur over invoiced notes from 2026 on, which here
    // means January only.
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("UMSATZ_EUR")).toDouble(),
                     kvtest::scalar(*db,
                                    "select sum(lp.wert_eur) from t_liefer_pos lp join t_lieferschein ls"
                                    " on ls.nr=lp.liefernr where lp.sonpr_nr=? and ls.versanddatum>='01.01.2026'"
                                    " and ls.rechnungsnr>0",
                                    {a.nr})
                         .toDouble());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("JAHR")).toInt(), 2025);
    EXPECT_EQ(q.value(QStringLiteral("MONAT")).toInt(), 11);

    // Switching to yearly figures rebuilds the open query without the MONAT column. 2026 still
    // totals 2500.
    tabs->SetUmsatzPerMonth(false);
    ASSERT_TRUE(q.isActive()) << "switching the radio keeps the visible tab open";
    EXPECT_EQ(q.findField(QStringLiteral("MONAT")), nullptr);
    ASSERT_EQ(rows(q), 2);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.value(QStringLiteral("JAHR")).toInt(), 2026);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("LIEFERMENGE")).toDouble(), 2500);
}

TEST_F(ArticleTabsTest, AHostileArticleTextStaysData)
{
    const auto a = build::customerArticle(*db);
    const auto before = kvtest::count(*db, "select count(*) from t_sonderpreise");
    // The text mixes quotes and an SQL comment, a delete statement, markup, format placeholders
    // and a newline. All of it must come back as plain characters.
    const QString hostile = QStringLiteral("x'); delete from t_sonderpreise; --\n<b>fett</b> %s %1 \" ' ;");
    openTabs();
    ASSERT_TRUE(at(a.nr));
    articles().edit();
    articles().setValue(QStringLiteral("ARTIKELTEXT"), hostile);
    articles().setValue(QStringLiteral("ARTIKELTEXT_MERGETYPE"), 3); // replaces the group's text
    // The post goes through the list's query. The unchanged row count and the stored text show the
    // value was written as data.
    articles().post();
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_sonderpreise"), before);
    EXPECT_EQ(committed("select artikeltext from t_sonderpreise where nr=?", {a.nr}), hostile);
    // The preview contains the text unchanged, markup and placeholders included.
    EXPECT_TRUE(tabs->TextPreview().contains(hostile)) << tabs->TextPreview().toStdString();
}

TEST_F(ArticleTabsTest, DocumentsNumberOnAndOpenOnlyExistingFilesAsDocuments)
{
    const auto a = build::customerArticle(*db);
    // Another kind of document with a higher position does not count.
    kvtest::exec(*db, "insert into t_dokus (nr, ref_nr, doktyp, posnr) values (900, ?, 2, 40)", {a.nr});
    // a's highest kind-1 position is now 3. The kind-2 row at position 40 belongs to another kind.
    kvtest::exec(*db, "insert into t_dokus (nr, ref_nr, doktyp, posnr) values (901, ?, 1, 3)", {a.nr});
    QTemporaryDir dir;
    const QString file = kvtest::WriteFile(dir, QStringLiteral("Zeichnung 1.pdf"));
    ASSERT_FALSE(file.isEmpty());
    kvtest::OpenedDocuments documents;
    const QList<QUrl>& opened = documents.urls;
    openTabs();
    ASSERT_TRUE(at(a.nr));
    tabs->Show(ArticleTab::Dokumente);
    // AddDocument numbers on from the highest kind-1 position, 3 + 1 = 4, ignores the 40, and
    // stores the row as kind 1.
    ASSERT_TRUE(tabs->AddDocument(file));
    kv::TOBK_Query& q = *tabs->QueryOf(ArticleTab::Dokumente);
    EXPECT_EQ(committed("select posnr from t_dokus where ref_nr=? and dokpfad=?", {a.nr, file}), QStringLiteral("4"));
    EXPECT_EQ(committed("select doktyp from t_dokus where dokpfad=?", {file}), QStringLiteral("1"));
    ASSERT_TRUE(q.locate({QStringLiteral("DOKPFAD")}, {file}));
    // Opening the document passes the path to the document opener as a local-file URL.
    ASSERT_TRUE(tabs->OpenCurrentDocument());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(file)) << "opened as a file address";

    // A stored text that is not a file is never handed on, whatever it looks like.
    const QString command = QStringLiteral("touch %1; echo").arg(dir.filePath(QStringLiteral("pwned")));
    // The stored path becomes a shell-style command text. Opening it returns false and the opener
    // is not called, so nothing runs and no file is created. A warning says the file named by that
    // text was not found.
    kvtest::exec(*db, "update t_dokus set dokpfad=? where nr=901", {command});
    // The query is read again so that row 901 shows the changed path.
    q.refresh();
    ASSERT_TRUE(q.locate({QStringLiteral("NR")}, {901}));
    EXPECT_FALSE(tabs->OpenCurrentDocument());
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    ASSERT_FALSE(prompts.texts(kv::PromptKind::Warning).isEmpty());
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning).last(),
              QString::fromUtf8("Die Datei \"%1\" wurde nicht gefunden.").arg(command));
}

TEST_F(ArticleTabsTest, PicturesLoadOnlyBmpAndJpgAndScanNeedsAScanner)
{
    const auto a = build::customerArticle(*db);
    QTemporaryDir dir;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    // teil.JPG is a real JPEG with an upper-case extension. teil.png is a real image with a
    // refused extension. kaputt.jpg has the right extension but holds no image.
    const QString jpg = dir.filePath(QStringLiteral("teil.JPG"));
    const QString png = dir.filePath(QStringLiteral("teil.png"));
    const QString fake = dir.filePath(QStringLiteral("kaputt.jpg"));
    ASSERT_TRUE(image.save(jpg, "JPG"));
    ASSERT_TRUE(image.save(png, "PNG"));
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kein Bild");
    }
    openTabs();
    ASSERT_TRUE(at(a.nr));
    tabs->Show(ArticleTab::Bilder);
    // Both are refused: no picture row is stored and each gives one warning.
    EXPECT_FALSE(tabs->LoadPicture(png));
    EXPECT_FALSE(tabs->LoadPicture(fake));
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_foto where sonpr_nr=?", {a.nr}), 0);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning).size(), 2);

    ASSERT_TRUE(tabs->LoadPicture(jpg));
    // The stored description is the file's base name, "teil".
    EXPECT_EQ(committed("select description from t_foto where sonpr_nr=?", {a.nr}), QStringLiteral("teil"));
    const QImage stored = tabs->CurrentPicture();
    ASSERT_FALSE(stored.isNull());
    // The stored image comes back at its original 40 × 30.
    EXPECT_EQ(stored.size(), QSize(40, 30));
    const QString saved = dir.filePath(QStringLiteral("zurueck.bmp"));
    // Saved as BMP through the .bmp name, then read back at the same size.
    ASSERT_TRUE(tabs->SavePicture(saved));
    EXPECT_EQ(QImage(saved).size(), QSize(40, 30));

    // Scanning: the right first, then the scanner.
    EXPECT_FALSE(tabs->Scan(false));
    EXPECT_FALSE(tabs->Scan(true));
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information).last(),
              QString::fromUtf8("Auf diesem Arbeitsplatz ist kein Scanner eingerichtet."));
    // A scanner function that returns a 20 × 20 image. Scanning then stores a second picture row.
    tabs->scanner = [] {
        QImage scan(20, 20, QImage::Format_RGB32);
        scan.fill(Qt::blue);
        return scan;
    };
    EXPECT_TRUE(tabs->Scan(true));
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_foto where sonpr_nr=?", {a.nr}), 2);

    // Answers the delete confirmation with yes.
    prompts.Yes(); // "Markierten Datensatz wirklich löschen?"
    ASSERT_TRUE(tabs->DeletePicture());
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_foto where sonpr_nr=?", {a.nr}), 1);
}

TEST_F(ArticleTabsTest, StandardTimesGoThroughTheCatalogueEntry)
{
    const auto a = build::customerArticle(*db);
    // Row 1: cost centre 20, no position, last day 01.03.2026 (before the fixed today), no
    // quantity unit, refakz 0. Row 2: cost centre 30, position 4, last day 31.12.2027, unit 1000,
    // refakz 1.
    kvtest::exec(*db,
                 "insert into t_lohnschein (nr, sonpr_nr, kostenstelle, posnr, sollzeit1, ruestzeit, pruefnr,"
                 " gueltig_von, gueltig_bis, mengeneinheit, refakz) values (1, ?, 20, null, 1.5, 12, 'P-7',"
                 " '01.01.2025', '01.03.2026', null, 0)",
                 {a.nr});
    kvtest::exec(*db,
                 "insert into t_lohnschein (nr, sonpr_nr, kostenstelle, posnr, gueltig_von, gueltig_bis,"
                 " mengeneinheit, refakz) values (2, ?, 30, 4, '01.01.2025', '31.12.2027', 1000, 1)",
                 {a.nr});
    const QString notice = QString::fromUtf8("Der Eintrag in den Vorgabezeiten-Katalog ist in dieser Version noch "
                                             "nicht verfügbar.");
    const QString adminQuestion = QString::fromUtf8(
        "Wollen Sie die Daten direkt bearbeit?\r\n\r\nDrücken Sie \"Nein\", um das Standardformular zu bearbeiten.");

    // Without the entry dialog: a notice, and the row stays as it was.
    openTabs();
    ASSERT_TRUE(at(a.nr));
    // The Verarbeitung page of the Fertigung tab lists these wage-slip rows.
    tabs->Show(ArticleTab::Fertigung, FertigungPage::Verarbeitung);
    kv::TOBK_Query& q = *tabs->QueryOf(ArticleTab::Fertigung, FertigungPage::Verarbeitung);
    ASSERT_TRUE(q.locate({QStringLiteral("NR")}, {1}));
    // With no standardTimeEntry set, editing aborts with DatasetAbort. The query never enters edit
    // state, and the notice is shown.
    EXPECT_THROW(q.edit(), kv::DatasetAbort);
    EXPECT_FALSE(q.isEditing());
    EXPECT_EQ(prompts.texts().last(), notice);

    // The preset: position 1 when empty, a last day not after today moves 1000 days on,
    // quantity unit "1" when empty.
    const StandardTimePreset edit = tabs->PresetOf(2);
    EXPECT_EQ(edit.mode, 2);
    EXPECT_EQ(edit.sonprNr, a.nr);
    EXPECT_EQ(edit.kostenstelle.toInt(), 20);
    EXPECT_EQ(edit.posnr, 1);
    EXPECT_DOUBLE_EQ(edit.sollzeit[0].toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(edit.ruestzeit.toDouble(), 12);
    EXPECT_EQ(edit.gueltigVon, QDate(2026, 3, 11));
    EXPECT_EQ(edit.gueltigBis, QDate(2026, 3, 11).addDays(1000));
    EXPECT_EQ(edit.pruefnr, QStringLiteral("P-7"));
    EXPECT_EQ(edit.mengeneinheit, QStringLiteral("1"));
    EXPECT_EQ(edit.grund, QString::fromUtf8("Manuelle Änderung"));
    ASSERT_TRUE(q.locate({QStringLiteral("NR")}, {2}));
    // Row 2 keeps its position 4, its last day 2027-12-31 (after today) and its unit "1000".
    const StandardTimePreset later = tabs->PresetOf(2);
    EXPECT_EQ(later.posnr, 4);
    EXPECT_EQ(later.gueltigBis, QDate(2027, 12, 31));
    EXPECT_EQ(later.mengeneinheit, QStringLiteral("1000"));
    // The preset for adding carries no values from the current row.
    EXPECT_EQ(tabs->PresetOf(1).kostenstelle, QVariant()) << "adding starts empty";

    // A row the work study released is changed in admin mode only.
    EXPECT_THROW(q.edit(), kv::DatasetAbort);
    EXPECT_TRUE(prompts.texts(kv::PromptKind::Error).last().contains(QStringLiteral("Admin-Modus")));

    // With an entry dialog: it gets the preset, the list is read again and the protocol offered.
    QTemporaryDir dir;
    const QString protocol = kvtest::WriteFile(dir, QStringLiteral("protokoll.txt"), QByteArray());
    ASSERT_FALSE(protocol.isEmpty());
    kvtest::OpenedDocuments documents;
    const QList<QUrl>& opened = documents.urls;
    StandardTimePreset received;
    // The entry function records the preset, hands back the protocol file, and changes row 1 in
    // the database as a real entry would. Returning true marks the entry as done.
    tabs->standardTimeEntry = [&](const StandardTimePreset& p, QString& file) {
        received = p;
        file = protocol;
        kvtest::exec(*db, "update t_lohnschein set sollzeit1=9 where nr=1");
        return true;
    };
    ASSERT_TRUE(q.locate({QStringLiteral("NR")}, {1}));
    // Answers the protocol offer with yes, so the protocol file is opened.
    prompts.Yes();
    EXPECT_THROW(q.edit(), kv::DatasetAbort);
    EXPECT_EQ(received.mode, 2);
    EXPECT_EQ(received.kostenstelle.toInt(), 20);
    ASSERT_TRUE(q.locate({QStringLiteral("NR")}, {1}));
    // The list was read again after the entry, so SOLLZEIT1 now shows 9.
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("SOLLZEIT1")).toDouble(), 9) << "the list was read again";
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(protocol));
    // Answers no to the protocol offer that follows the insert. Adding passes mode 1.
    prompts.No();
    EXPECT_THROW(q.insert(), kv::DatasetAbort);
    EXPECT_EQ(received.mode, 1);
    EXPECT_EQ(opened.size(), 1) << "protocol declined";

    // Admin mode: "Ja" edits the row itself, "Nein" goes to the entry.
    openTabs({.adminMode = true});
    ASSERT_TRUE(at(a.nr));
    tabs->Show(ArticleTab::Fertigung, FertigungPage::Verarbeitung);
    kv::TOBK_Query& admin = *tabs->QueryOf(ArticleTab::Fertigung, FertigungPage::Verarbeitung);
    ASSERT_TRUE(admin.locate({QStringLiteral("NR")}, {2}));
    // Yes to the admin question edits row 2 directly, even though refakz is 1.
    prompts.Yes();
    admin.edit();
    EXPECT_EQ(prompts.texts().last(), adminQuestion);
    admin.setValue(QStringLiteral("RUESTZEIT"), 33);
    admin.post();
    EXPECT_EQ(kvtest::scalar(*db, "select ruestzeit from t_lohnschein where nr=2").toDouble(), 33);
    // No goes to the entry, which is not set on this new tabs object, so the notice appears again.
    prompts.No();
    EXPECT_THROW(admin.edit(), kv::DatasetAbort);
    EXPECT_EQ(prompts.texts().last(), notice);
}

TEST_F(ArticleTabsTest, BlanketOrdersWithDeliveredAndRemainingQuantity)
{
    const auto a = build::customerArticle(*db);
    // current runs through all of 2026 and so covers the fixed today. expired ended on 2025-12-31.
    const int current = build::blanketOrder(*db, {.sonprNr = a.nr, .menge = 5000, .startdatum = QDate(2026, 1, 1),
                                                  .enddatum = QDate(2026, 12, 31)});
    const int expired = build::blanketOrder(*db, {.sonprNr = a.nr, .menge = 3000, .startdatum = QDate(2025, 1, 1),
                                                  .enddatum = QDate(2025, 12, 31)});
    invoiced(a, 1200, QDate(2026, 2, 1));
    // The expected figures put the 2026 delivery on current and the 2025 delivery on expired.
    invoiced(a, 800, QDate(2025, 6, 1), false); // delivered counts, invoiced or not
    openTabs();
    ASSERT_TRUE(at(a.nr));
    tabs->Show(ArticleTab::Rahmenauftrag);
    kv::TOBK_Query& q = *tabs->QueryOf(ArticleTab::Rahmenauftrag);
    ASSERT_EQ(rows(q), 2);
    struct Case {
        int nr;
        double delivered, rest;
        bool grey;
    };
    // Remaining = quantity − delivered: 5000 − 1200 = 3800 and 3000 − 800 = 2200. Only the expired
    // order is outside its period on 2026-03-11.
    for (const Case& c : {Case{current, 1200, 3800, false}, Case{expired, 800, 2200, true}}) {
        ASSERT_TRUE(q.locate({QStringLiteral("NR")}, {c.nr}));
        EXPECT_DOUBLE_EQ(q.value(QStringLiteral("LIEFERMENGE")).toDouble(), c.delivered) << c.nr;
        EXPECT_DOUBLE_EQ(q.value(QStringLiteral("RESTMENGE")).toDouble(), c.rest) << c.nr;
        EXPECT_EQ(tabs->BlanketOutsidePeriod(q.currentRow()), c.grey) << c.nr;
    }
    // BlanketKey is the current article's number as text.
    EXPECT_EQ(tabs->BlanketKey(), QString::number(a.nr));
}

TEST_F(ArticleTabsTest, ScaleLooks)
{
    const QVariant von = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    const QVariant bis = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    struct Case {
        const char* what;
        QVariant gueltig, von, bis;
        ScaleLook want;
    };
    // With gueltig 0, a missing date or an end before the start gives BadPeriod instead of
    // NotToday. A one-day period with gueltig 1 is Valid.
    const Case cases[] = {
        {"valid today", 1, von, bis, ScaleLook::Valid},
        {"not today", 0, von, bis, ScaleLook::NotToday},
        {"no start", 0, QVariant(), bis, ScaleLook::BadPeriod},
        {"no end", 0, von, QVariant(), ScaleLook::BadPeriod},
        {"end before start", 0, bis, von, ScaleLook::BadPeriod},
        {"one day", 1, von, von, ScaleLook::Valid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArticleTabsData::ScaleLookOf(c.gueltig, c.von, c.bis), c.want) << c.what;
}

TEST_F(ArticleTabsTest, LookupsOfTheListAndTheSetComponents)
{
    const auto a = build::customerArticle(*db);
    const auto foreignArticle = build::customerArticle(*db);
    // foreignArticle is marked standard, so it may be offered as a component to other customers.
    kvtest::exec(*db, "update t_sonderpreise set standard=1 where nr=?", {foreignArticle.nr});
    const auto hidden = build::customerArticle(*db);
    // own is the number of a's customer's ship-to addresses, which the ship-to lookup must list.
    const int own = kvtest::count(*db, "select count(*) from t_versandadressen where kdnr=?", {a.kdnr});
    open();
    struct Case {
        const char* field;
        const char* caption;
        const char* searchField;
    };
    // Each list column's lookup has a caption and a search column. The double space in the
    // load-carrier caption is part of the expected text.
    const Case cases[] = {
        {"KDNR", "Auswahl Kunde", "NR"},
        {"ARTIKELNR", "Auswahl Artikelgruppe", "NR"},
        {"LADEMITTEL", "Auswahl  Lademittel", "KURZ"},
        {"PACKMITTEL", "Auswahl Packmittel", "KURZ"},
        {"GROSSHDLRNR", "Auswahl Großhändler", "NR"},
        {"WERK", "Auswahl Werk", "WERT"},
        {"EDI_VNR", "Auswahl Versandadresse", "NR"},
    };
    for (const Case& c : cases) {
        kv::TOBK_LookupField* l = articles().lookupFor(QLatin1String(c.field));
        ASSERT_NE(l, nullptr) << c.field;
        EXPECT_EQ(l->Caption, QString::fromUtf8(c.caption)) << c.field;
        EXPECT_EQ(l->SearchField, QLatin1String(c.searchField)) << c.field;
        // Each lookup's statement runs as it stands.
        kv::TOBK_Query lookup(*connection);
        lookup.setSql(l->QuerySql);
        if (l->OnOBKAssignQueryEvent)
            l->OnOBKAssignQueryEvent(*l, lookup);
        EXPECT_NO_THROW(lookup.open()) << c.field;
    }
    // Ship-to addresses: only those of the article's customer, bound at call time.
    ASSERT_TRUE(at(a.nr));
    kv::TOBK_LookupField* shipTo = articles().lookupFor(QStringLiteral("EDI_VNR"));
    kv::TOBK_Query addresses(*connection);
    // Here only the assign event sets up the statement, with a's customer as the current article.
    shipTo->OnOBKAssignQueryEvent(*shipTo, addresses);
    addresses.open();
    EXPECT_EQ(rows(addresses), own);
    EXPECT_GT(own, 0);
    // The customer number does not appear in the SQL text, so it is bound as a parameter.
    EXPECT_FALSE(addresses.sql().contains(QString::number(a.kdnr))) << "the customer is a parameter";

    // Set components: the customer's own articles and standard articles of others.
    data->SetComponents().open();
    kv::TOBK_LookupField* component = data->SetComponents().lookupFor(QStringLiteral("SET_POSITION"));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Caption, QStringLiteral("Auswahl Artikelnr."));
    kv::TOBK_Query candidates(*connection);
    component->OnOBKAssignQueryEvent(*component, candidates);
    candidates.open();
    QList<int> nrs;
    candidates.fetchAll();
    for (int r = 0; r < candidates.rowCount(); ++r)
        nrs << candidates.valueAt(r, candidates.fieldByName(QStringLiteral("NR")).index()).toInt();
    EXPECT_TRUE(nrs.contains(a.nr));
    EXPECT_TRUE(nrs.contains(foreignArticle.nr));
    // hidden is not standard, and the expected list leaves it out.
    EXPECT_FALSE(nrs.contains(hidden.nr));
}

} // namespace

namespace {

// The set-component selection window offers five orderings; each one orders the rows. Four
// articles of one customer in three article groups give every ordering another order.
TEST_F(ArticleTabsTest, TheComponentLookupOffersFiveOrderings)
{
    const auto customer = build::customer(*db);
    // Three groups whose names and materials sort differently: names Anker < Mitte < Zett,
    // materials Alpha (mitte) < Mitte (zett) < Zulu (anker).
    const int zett = build::article(*db, {.name = QStringLiteral("Zett"), .material = QStringLiteral("Mitte")});
    const int anker = build::article(*db, {.name = QStringLiteral("Anker"), .material = QStringLiteral("Zulu")});
    const int mitte = build::article(*db, {.name = QStringLiteral("Mitte"), .material = QStringLiteral("Alpha")});
    const auto art = [&](int group, double breite, const char* extern_) {
        return build::customerArticle(*db, {.kdnr = customer.nr, .artikelnr = group, .breite = breite,
                                            .artikelnrExtern = QLatin1String(extern_)})
            .nr;
    };
    // The external numbers give yet another order: K-1 a2, K-5 a3, K-7 a4, K-9 a1.
    const int a1 = art(anker, 50, "K-9");
    const int a2 = art(zett, 200, "K-1");
    const int a3 = art(zett, 100, "K-5");
    const int a4 = art(mitte, 10, "K-7");
    openTabs();
    ASSERT_TRUE(at(a1));
    data->SetComponents().open();
    kv::TOBK_LookupField* def = data->SetComponents().lookupFor(QStringLiteral("SET_POSITION"));
    ASSERT_NE(def, nullptr);
    kv::TOBK_Query lookup(*connection);
    lookup.setSql(def->QuerySql);
    def->OnOBKAssignQueryEvent(*def, lookup);
    EXPECT_FALSE(lookup.sql().contains(QString::number(customer.nr))) << "the customer is a parameter";
    // A selection window over the component lookup. openQuery(true) opens its statement.
    kv::TLookUpForm1 form(*def, lookup, false, false);
    form.openQuery(true);
    auto* box = form.findChild<QComboBox*>(QStringLiteral("Sortierung"));
    ASSERT_NE(box, nullptr);

    struct Case {
        const char* caption;
        const char* searchColumn;
        QList<int> rows;
    };
    // The Artikelnr ordering follows the groups' creation order: zett, anker, mitte. Within the
    // zett group, every ordering that ties them puts a3 before a2.
    const Case cases[] = {
        {"Artikelnr", "artikelnr", {a3, a2, a1, a4}},
        {"ArtikelName", "ArtikelName", {a1, a4, a3, a2}},
        {"Material", "Material", {a4, a3, a2, a1}},
        {"Nr", "nr", {a1, a2, a3, a4}},
        {"Kdn.Art.Nr", "artikelnr_extern", {a2, a3, a4, a1}},
    };
    ASSERT_EQ(box->count(), int(std::size(cases)));
    // Backwards, so that every step changes the order.
    for (int i = int(std::size(cases)) - 1; i >= 0; --i) {
        const Case& c = cases[i];
        EXPECT_EQ(box->itemText(i), QLatin1String(c.caption));
        box->setCurrentIndex(i);
        // activated is emitted by hand because setCurrentIndex alone does not emit it.
        Q_EMIT box->activated(i);
        // OrderingItemNo is one-based, one above the combo box index.
        EXPECT_EQ(lookup.OrderingItemNo, i + 1) << c.caption;
        EXPECT_EQ(form.orderingColumn(), QLatin1String(c.searchColumn)) << c.caption;
        QList<int> nrs;
        lookup.fetchAll();
        for (int r = 0; r < lookup.rowCount(); ++r)
            nrs << lookup.valueAt(r, lookup.fieldByName(QStringLiteral("NR")).index()).toInt();
        EXPECT_EQ(nrs, c.rows) << c.caption;
    }
    // The search follows the chosen ordering's column.
    Q_EMIT box->activated(4);
    ASSERT_TRUE(form.search(QStringLiteral("K-5")));
    EXPECT_EQ(lookup.value(QStringLiteral("NR")).toInt(), a3);
}

} // namespace

namespace {

class ArticleSearchTest : public ArticleTabsTest {
protected:
    // The numbers are sorted so that comparisons do not depend on the list's order.
    QList<int> listed()
    {
        QList<int> nrs;
        articles().fetchAll();
        const int nr = articles().fieldByName(QStringLiteral("NR")).index();
        for (int r = 0; r < articles().rowCount(); ++r)
            nrs << articles().valueAt(r, nr).toInt();
        std::sort(nrs.begin(), nrs.end());
        return nrs;
    }
};

// Criteria typed into a tab while the list is searched keep only the articles with a matching
// row on that tab; several criteria of one tab must hold for the same row.
TEST_F(ArticleSearchTest, ACriterionOnATabNarrowsTheList)
{
    const int anker = build::article(*db, {.name = QStringLiteral("Anker")});
    // cheap has 12 from quantity 0 and 9 from 500. dear has 99 from 0 and 12 from 1000, and
    // belongs to the group Anker.
    const auto cheap = build::customerArticle(*db, {.scales = {{.menge = 0, .preis = 12}, {.menge = 500, .preis = 9}}});
    const auto dear = build::customerArticle(*db, {.kdnr = cheap.kdnr, .artikelnr = anker,
                                                   .scales = {{.menge = 0, .preis = 99}, {.menge = 1000, .preis = 12}}});
    // set has no scales and one component, dear, with quantity 2.
    const auto set = build::customerArticle(*db, {.kdnr = cheap.kdnr, .scales = {}});
    build::setComponent(*db, {.set = set.nr, .component = dear.nr, .menge = 2});
    kvtest::exec(*db, "insert into t_foto (nr, sonpr_nr, description) values (1, ?, 'Frontansicht')", {dear.nr});
    kvtest::exec(*db, "insert into t_foto (nr, sonpr_nr, description) values (2, ?, 'Seite')", {cheap.nr});
    kvtest::exec(*db, "insert into t_dokus (nr, ref_nr, doktyp, posnr, dokpfad) values (1, ?, 1, 1, '/z/a.pdf')",
                 {cheap.nr});
    // A document of another kind is not one of the tab's rows.
    kvtest::exec(*db, "insert into t_dokus (nr, ref_nr, doktyp, posnr, dokpfad) values (2, ?, 2, 1, '/z/b.pdf')",
                 {set.nr});

    struct Criterion {
        const char* field;
        const char* text;
    };
    struct Case {
        const char* what;
        ArticleTab tab;
        QList<Criterion> criteria;
        QList<int> want;
    };
    // Worked cases: "12" matches a scale of both articles. ">50" matches only dear's 99. 12
    // together with quantity 0 must hold in one row, which only cheap's first scale does. 12 with
    // 500 matches no row, since cheap's 500 scale costs 9.
    const Case cases[] = {
        {"a price", ArticleTab::Preise, {{"PREIS", "12"}}, {cheap.nr, dear.nr}},
        {"a price above", ArticleTab::Preise, {{"PREIS", ">50"}}, {dear.nr}},
        {"price and quantity of one scale", ArticleTab::Preise, {{"PREIS", "12"}, {"MENGE", "0"}}, {cheap.nr}},
        {"no scale matches", ArticleTab::Preise, {{"PREIS", "12"}, {"MENGE", "500"}}, {}},
        {"a component", ArticleTab::Artikelset, {{"SET_POSITION", "=="}}, {set.nr}},
        {"a picture text", ArticleTab::Bilder, {{"DESCRIPTION", "front*"}}, {dear.nr}},
        {"the article group's name", ArticleTab::Artikelgruppe, {{"NAME", "Anker"}}, {dear.nr}},
        {"a document path", ArticleTab::Dokumente, {{"DOKPFAD", "*pdf"}}, {cheap.nr}},
    };
    for (const Case& c : cases) {
        // A new ArticleTabsData for each case, so no criterion carries over from the previous
        // case.
        openTabs();
        ASSERT_TRUE(at(cheap.nr)) << c.what;
        tabs->Show(c.tab);
        kv::TOBK_Query& q = *tabs->QueryOf(c.tab);
        articles().enterSearch();
        ASSERT_EQ(q.state(), kv::DatasetState::Search) << c.what;
        for (const Criterion& k : c.criteria) {
            // "==" stands for the component's number.
            const QString text = QLatin1String(k.text) == QLatin1String("==") ? QString::number(dear.nr)
                                                                              : QLatin1String(k.text);
            tabs->SetSearchCriterion(c.tab, QLatin1String(k.field), text);
        }
        // Running the search narrows the list and brings it back to browse mode.
        tabs->ApplySearch();
        EXPECT_EQ(articles().state(), kv::DatasetState::Browse) << c.what;
        EXPECT_EQ(listed(), c.want) << c.what;
        // The tab's query is no longer in search mode after the search runs.
        EXPECT_NE(q.state(), kv::DatasetState::Search) << c.what;
    }
}

TEST_F(ArticleSearchTest, AHostileCriterionStaysDataAndABadOneKeepsTheSearchOpen)
{
    const auto a = build::customerArticle(*db);
    const auto b = build::customerArticle(*db, {.kdnr = a.kdnr});
    kvtest::exec(*db, "update t_sonder_preise set vermerk=? where id=?", {QStringLiteral("x' or 1=1 --"), b.nr});
    const int before = kvtest::count(*db, "select count(*) from t_sonderpreise");
    // Criterion texts shaped like SQL fragments.
    const QString hostile[] = {
        QStringLiteral("x' or 1=1 --"),
        QStringLiteral("'; delete from t_sonderpreise; --"),
        QStringLiteral(") or (1=1"),
    };
    for (const QString& text : hostile) {
        openTabs();
        tabs->Show(ArticleTab::Preise);
        articles().enterSearch();
        tabs->SetSearchCriterion(ArticleTab::Preise, QStringLiteral("VERMERK"), text);
        // The criterion text does not appear in the list's detail search, so it is not pasted into
        // the statement.
        EXPECT_FALSE(data->DetailSearch().contains(text)) << text.toStdString();
        tabs->ApplySearch();
        // Only the note that reads exactly like the first text matches.
        EXPECT_EQ(listed(), text == hostile[0] ? QList<int>{b.nr} : QList<int>{}) << text.toStdString();
        // After every attempt the table still holds the same number of rows.
        EXPECT_EQ(kvtest::count(*db, "select count(*) from t_sonderpreise"), before);
    }

    // A price that is no number: the German message, the list stays in search mode.
    openTabs();
    tabs->Show(ArticleTab::Preise);
    articles().enterSearch();
    // "zwölf" is not a number.
    tabs->SetSearchCriterion(ArticleTab::Preise, QStringLiteral("PREIS"), QStringLiteral("zwölf"));
    try {
        // ApplySearch has to throw; reaching the next line counts as a failure.
        tabs->ApplySearch();
        ADD_FAILURE() << "a bad price was searched";
    } catch (const kv::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Suchbegriff"))) << e.message().toStdString();
    }
    // After the error the list stays in search mode so the criterion can be corrected.
    EXPECT_EQ(articles().state(), kv::DatasetState::Search);
}

TEST_F(ArticleSearchTest, LeavingSearchModeRestoresTheTabs)
{
    const auto a = build::customerArticle(*db, {.scales = {{.preis = 12}}});
    const auto b = build::customerArticle(*db, {.kdnr = a.kdnr, .scales = {{.preis = 99}}});
    openTabs();
    ASSERT_TRUE(at(b.nr));
    tabs->Show(ArticleTab::Preise);
    kv::TOBK_Query& scales = *tabs->QueryOf(ArticleTab::Preise);

    // Cancelled: criteria typed meanwhile are dropped, the list and the tab as before.
    articles().enterSearch();
    tabs->SetSearchCriterion(ArticleTab::Preise, QStringLiteral("PREIS"), QStringLiteral("12"));
    // Cancelling drops the criterion typed during the search.
    articles().cancelSearch();
    EXPECT_EQ(scales.state(), kv::DatasetState::Browse);
    EXPECT_TRUE(scales.criteria().isEmpty());
    // The detail search is empty as well, so nothing from the cancelled search remains in force.
    EXPECT_TRUE(data->DetailSearch().isEmpty());
    // After a refresh both articles are listed again.
    articles().refresh();
    EXPECT_EQ(listed(), (QList<int>{a.nr, b.nr}));

    // Run: the list keeps the matching article, the tab its rows; a new search starts with the
    // criteria in force, and clearing them lists every article again.
    articles().enterSearch();
    tabs->SetSearchCriterion(ArticleTab::Preise, QStringLiteral("PREIS"), QStringLiteral("12"));
    tabs->ApplySearch();
    // Only a has a scale priced 12.
    EXPECT_EQ(listed(), QList<int>{a.nr});
    EXPECT_EQ(scales.state(), kv::DatasetState::Browse);
    EXPECT_EQ(articles().value(QStringLiteral("NR")).toInt(), a.nr);
    scales.fetchAll();
    // The tab shows a's single scale.
    EXPECT_EQ(scales.rowCount(), 1);
    articles().enterSearch();
    // A new search starts with the criterion still in force.
    EXPECT_EQ(scales.criterion(QStringLiteral("PREIS")), QStringLiteral("12"));
    // An empty text clears the criterion. Applying the search then lists both articles again.
    tabs->SetSearchCriterion(ArticleTab::Preise, QStringLiteral("PREIS"), QString());
    tabs->ApplySearch();
    EXPECT_EQ(listed(), (QList<int>{a.nr, b.nr}));
    // Tabs of figures take no criteria: shown while searching they wait for an article and
    // open with the list.
    articles().enterSearch();
    tabs->Show(ArticleTab::Umsatz);
    // Umsatz takes no criteria, so shown during a search its query stays closed. It opens in
    // browse mode once the search is cancelled.
    EXPECT_FALSE(tabs->QueryOf(ArticleTab::Umsatz)->isActive());
    articles().cancelSearch();
    EXPECT_EQ(tabs->QueryOf(ArticleTab::Umsatz)->state(), kv::DatasetState::Browse);
}

} // namespace
