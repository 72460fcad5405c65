/*
 * Checks how ArticleTexts builds the customer, internal and print texts of a customer article from
 * a t_sonderpreise row and its base article in t_artikel. SetUp adds three base articles: an
 * ordinary one with material and quality, a tube product, and one without material. Each test
 * inserts customer articles with only the columns it needs and reads the texts back through
 * GetArtikelDaten. The tests cover size formats, print-text wrapping, merging with a free text,
 * notes split by reader, tube files, and the returned row.
 */
#include "data/services/ArticleTexts.h"

#include "ServicesFixture.h"
#include "support/TempDir.h"

#include <utility>

using namespace kv;

namespace {

using Columns = std::initializer_list<std::pair<const char*, QVariant>>;

// A line holding one non-breaking space; the tube text is framed by two such lines.
const QString NB(QChar(0xA0));

class ArticleTextsTest : public ServicesDbTest {
protected:
    void SetUp() override
    {
        ServicesDbTest::SetUp();
        exec("insert into t_artikel (nr, name, material, qualitaet, kz_schlauch, gesamt_gewicht) "
             "values (1, \"Kantenschutz\", \"PE-Schaum\", \"Q2\", 0, 1.25)");
        exec("insert into t_artikel (nr, name, material, kz_schlauch) values (2, \"Schlauchfolie\", \"LDPE\", 1)");
        exec("insert into t_artikel (nr, name) values (3, \"Ohne Material\")");
    }

    // A customer article; columns not named keep their defaults.
    void article(int nr, int artikelnr, Columns columns)
    {
        QStringList names{"nr", "artikelnr"};
        QList<QVariant> values{nr, artikelnr};
        for (const auto& c : columns) {
            names << QString::fromLatin1(c.first);
            values << c.second;
        }
        // Builds the column list and one "?" per value, so the insert names exactly nr, artikelnr
        // and the given columns and binds the values by position.
        kv::fb::Statement st(*tr, "insert into t_sonderpreise (" + names.join(',') + ") values ("
                                      + QStringList(names.size(), "?").join(',') + ")");
        for (int i = 0; i < values.size(); ++i)
            st.setParam(i, values[i]);
        st.execute();
    }

    // Output of one GetArtikelDaten call: c is the customer text, i the internal text, p the print
    // text, and row is the row it returned.
    struct Texts {
        QString c, i, p;
        const kv::fb::Row* row = nullptr;
    };
    // Reads through a new ArticleTexts on the fixture transaction, so rows inserted earlier in the
    // test are visible without a commit. If the article is missing, the test records a failure and
    // the texts come back empty.
    Texts texts(int nr, int merge = MergeOwn, const QString& schlauchDatei = {})
    {
        ArticleTexts a(*tr, schlauchDatei);
        Texts t;
        t.row = a.GetArtikelDaten(nr, merge, t.p, t.i, t.c);
        EXPECT_NE(t.row, nullptr) << nr;
        return t;
    }
};

// Each case picks a shape by which size columns it sets, and numbers print with a decimal comma
// and a thousands dot. Flat sizes print as width, length and layers; height gets one decimal, so
// 3.25 shows as 3,3. With leg widths set, the customer text uses the profile form (legs/base/legs
// x length cm), while the internal text puts the flat sizes above it. material_aus drops the
// material line from the customer text.
TEST_F(ArticleTextsTest, FlatAndProfileForm)
{
    const struct {
        Columns columns;
        const char* kunde;
        const char* intern;
    } cases[] = {
        {{{"breite", 30}, {"laenge", 1200.5}, {"lagen", 2}},
         "Kantenschutz\r\nPE-Schaum\r\nB 30,0 x L 1.200,5 x 2 Lagen\r\n",
         "PE-Schaum\r\nQ2\r\nB 30,0 x L 1.200,5 x 2 Lagen"},
        {{{"breite", 12}, {"hoehe", 3.25}, {"schenkel1", 0}, {"schenkel2", 0}, {"basisbreite", 0}},
         "Kantenschutz\r\nPE-Schaum\r\nB 12,0 x H 3,3\r\n",
         "PE-Schaum\r\nQ2\r\nB 12,0 x H 3,3"},
        {{{"schenkel1", 35}, {"basisbreite", 50}, {"schenkel2", 35}, {"laenge", 1000}, {"breite", 12}, {"hoehe", 3}},
         "Kantenschutz\r\nPE-Schaum\r\n35/50/35 x 1.000,0 cm\r\n",
         "PE-Schaum\r\nQ2\r\nB 12,0 x L 1.000,0 x H 3,0 cm\r\n35/50/35 x 1.000,0 cm"},
        {{{"schenkel1", 25.25}, {"schenkel2", 25.25}, {"breite", 5}, {"lagen", 1}, {"material_aus", 1}},
         "Kantenschutz\r\n25,25/25,25 cm\r\n",
         "PE-Schaum\r\nQ2\r\nB 5,0 x 1 Lagen cm\r\n25,25/25,25 cm"},
        {{{"basisbreite", 40}, {"laenge", 80}},
         "Kantenschutz\r\nPE-Schaum\r\n40 x 80,0 cm\r\n",
         "PE-Schaum\r\nQ2\r\n x L 80,0 cm\r\n40 x 80,0 cm"},
    };
    // Article numbers count up from 101, so each case gets its own row.
    int nr = 100;
    for (const auto& c : cases) {
        article(++nr, 1, c.columns);
        const Texts t = texts(nr);
        EXPECT_EQ(t.c, QString::fromUtf8(c.kunde)) << nr;
        EXPECT_EQ(t.i, QString::fromUtf8(c.intern)) << nr;
        EXPECT_EQ(t.p, QString()) << nr;
    }
}

// produktaufdruck enters the internal text under an "Aufdruck:" heading after a blank line, broken
// into lines of at most 34 characters. The print text keeps it unbroken. Traced: 35 digits give
// one full line of 34 and a second line holding the 35th character, "4".
TEST_F(ArticleTextsTest, PrintTextInLinesOf34Characters)
{
    const QString digits = QStringLiteral("0123456789").repeated(7);
    const struct {
        int length;
        QStringList lines;
    } cases[] = {
        {1, {"0"}},
        {34, {digits.left(34)}},
        {35, {digits.left(34), "4"}},
        {68, {digits.left(34), digits.mid(34, 34)}},
        {69, {digits.left(34), digits.mid(34, 34), "8"}},
    };
    int nr = 200;
    for (const auto& c : cases) {
        const QString print = digits.left(c.length);
        article(++nr, 1, {{"breite", 10}, {"produktaufdruck", print}});
        const Texts t = texts(nr);
        EXPECT_EQ(t.i, "PE-Schaum\r\nQ2\r\nB 10,0\r\n\r\nAufdruck:\r\n" + c.lines.join("\r\n")) << c.length;
        EXPECT_EQ(t.p, "Aufdruck:\r\n" + print) << c.length;
    }
}

// The merge argument decides how artikeltext joins the standard customer text, and the internal
// text never takes part. With MergeOwn, the article's own artikeltext_mergetype applies; type 2 on
// article 301 gives the same result as MergeAfter. An unknown value such as 7 leaves only the
// standard text. Article 302 has no free text and type 3, so MergeOwn yields an empty text, while
// MergeBefore still adds the separating line.
TEST_F(ArticleTextsTest, MergeWithTheFreeArticleText)
{
    article(301, 1, {{"breite", 10}, {"artikeltext", "Freitext"}, {"artikeltext_mergetype", 2}});
    article(302, 1, {{"breite", 10}, {"artikeltext", QVariant()}, {"artikeltext_mergetype", 3}});
    const QString standard = "Kantenschutz\r\nPE-Schaum\r\nB 10,0\r\n";
    const struct {
        int nr, merge;
        QString kunde;
    } cases[] = {
        {301, MergeOwn, standard + "\r\nFreitext"},
        {301, MergeStandard, standard},
        {301, MergeBefore, "Freitext\r\n" + standard},
        {301, MergeAfter, standard + "\r\nFreitext"},
        {301, MergeReplace, "Freitext"},
        {301, 7, standard},
        {302, MergeOwn, ""},
        {302, MergeBefore, "\r\n" + standard},
    };
    for (const auto& c : cases) {
        const Texts t = texts(c.nr, c.merge);
        EXPECT_EQ(t.c, c.kunde) << c.nr << " merge " << c.merge;
        // The internal text does not take part in the merge.
        EXPECT_EQ(t.i, "PE-Schaum\r\nQ2\r\nB 10,0") << c.nr << " merge " << c.merge;
    }
}

// vermerk_extern_lang is split by reader headers. Lines before any header reach both texts, [EXT]
// lines only the customer text, [INT] lines the internal and print texts, and [PP] lines none of
// the three. Customer references close the customer text. Tool number, loading equipment and
// packing equipment follow in the internal text. A packing count of 0 is left out, and a zero size
// drops the whole BxLxH line.
TEST_F(ArticleTextsTest, NotesToolPackagingAndReferences)
{
    article(401, 1, {{"breite", 10}, {"rillung", "3 Rillen"}, {"werkzeugnr", "W-12"},
                     {"vermerk_extern_lang", "allgemein\r\n[EXT]\r\nfür Kunde\r\n[INT]\r\nintern\r\n[PP]\r\nPlanung"},
                     {"lademittel", "EUR-Palette"}, {"lademittel_anzahl", 2}, {"lm_b", 1200}, {"lm_l", 800}, {"lm_h", 150},
                     {"packmittel", "Karton"}, {"packmittel_anzahl", 0},
                     {"artikelnr_extern", "K-1"}, {"aenderung_konstruktion", "B"}});
    Texts t = texts(401);
    EXPECT_EQ(t.c, QStringLiteral("Kantenschutz\r\nPE-Schaum\r\nB 10,0\r\nRILLUNG 3 Rillen\r\nallgemein\r\nfür Kunde\r\n"
                                  "\r\nKd.Art.Nr. K-1\r\nÄnd.Konstr. B"));
    EXPECT_EQ(t.i, QStringLiteral("PE-Schaum\r\nQ2\r\nB 10,0\r\nRILLUNG 3 Rillen\r\nallgemein\r\nintern\r\n"
                                  "\r\nWerkzeugnr.: W-12\r\n"
                                  "\r\nLademittel: EUR-Palette: 2\r\n      BxLxH: 1200x800x150 mm\r\nPackmittel: Karton"));
    EXPECT_EQ(t.p, QStringLiteral("RILLUNG 3 Rillen\r\nallgemein\r\nintern\r\n\r\nWerkzeugnr.: W-12"));

    // Internal notes only, packaging without sizes, every customer reference.
    article(402, 1, {{"breite", 10}, {"vermerk_extern_lang", "[INT]\nintern"}, {"lademittel", "Gitterbox"},
                     {"lm_b", 1200}, {"lm_l", 0}, {"lm_h", 100}, {"packmittel", "Beutel"}, {"packmittel_anzahl", 50},
                     {"artikelnr_extern", "K-2"}, {"artikelname_extern", "Ecke"}, {"bestellnr_extern", "B-7"},
                     {"artikelnr_grosshdlr", "GH 9"}});
    t = texts(402);
    EXPECT_EQ(t.c, QStringLiteral("Kantenschutz\r\nPE-Schaum\r\nB 10,0\r\n"
                                  "\r\nKd.Art.Nr. K-2\r\nKd.Art.Bez. Ecke\r\nKd.Best.Nr. B-7\r\nGH-Artikelnr. GH 9"));
    EXPECT_EQ(t.i, QStringLiteral("PE-Schaum\r\nQ2\r\nB 10,0\r\nintern\r\n\r\nLademittel: Gitterbox\r\nPackmittel: Beutel: 50"));
    EXPECT_EQ(t.p, QStringLiteral("intern\r\n"));

    // Customer notes only; no material, no quality.
    article(403, 3, {{"vermerk_extern_lang", "[EXT]\r\nBitte stapeln"}, {"produktaufdruck", "LOGO"}});
    t = texts(403);
    // Base article 3 has no material, so the customer text has no material or size line, but the
    // notes still follow after a blank line. The internal text is left with empty lines before the
    // print heading.
    EXPECT_EQ(t.c, QStringLiteral("Ohne Material\r\n\r\nBitte stapeln\r\n"));
    EXPECT_EQ(t.i, QStringLiteral("\r\n\r\n\r\nAufdruck:\r\nLOGO"));
    EXPECT_EQ(t.p, QStringLiteral("Aufdruck:\r\nLOGO"));
}

// For a tube product, the file named by the constructor's second argument is added to the customer
// text after a blank line, framed by two lines holding only a non-breaking space. The second
// file's bytes are not UTF-8, yet they still yield the expected text. A missing file or an empty
// name adds nothing, and a non-tube article ignores the file.
TEST_F(ArticleTextsTest, TubeProductsGetTheConfiguredFileFramedByNbspLines)
{
    kvtest::TempDir dir;
    const QString utf8File = dir.write("schlauch.txt", "Schlauch Zeile 1\r\nZeile mit ä\r\n");
    const QString ansiFile = dir.write("schlauch1252.txt", "Gr\xF6\xDF" "e\nEnde");
    article(501, 2, {{"breite", 10}});
    article(502, 1, {{"breite", 10}});

    const QString tubeStandard = "Schlauchfolie\r\nLDPE\r\nB 10,0\r\n";
    EXPECT_EQ(texts(501, MergeOwn, utf8File).c,
              tubeStandard + "\r\n" + NB + "\r\nSchlauch Zeile 1\r\nZeile mit ä\r\n" + NB + "\r\n");
    EXPECT_EQ(texts(501, MergeOwn, ansiFile).c, tubeStandard + "\r\n" + NB + "\r\nGröße\r\nEnde\r\n" + NB + "\r\n");
    EXPECT_EQ(texts(501, MergeOwn, dir.file("fehlt.txt")).c, tubeStandard);
    EXPECT_EQ(texts(501, MergeOwn, QString()).c, tubeStandard);
    EXPECT_EQ(texts(502, MergeOwn, utf8File).c, "Kantenschutz\r\nPE-Schaum\r\nB 10,0\r\n");
    // The internal text has no tube lines.
    EXPECT_EQ(texts(501, MergeOwn, utf8File).i, "LDPE\r\nB 10,0");
}

// GetArtikelDaten appends to the three output strings rather than replacing them. The returned row
// carries extra columns: the count of t_artikelset rows as Anzahl_Positionen, plus the base
// article's name and weight. A second call on the same object moves the row to the next article.
// An unknown number gives nullptr and leaves all outputs as they were.
TEST_F(ArticleTextsTest, CursorStaysOnTheArticleAndMissingArticleLeavesOutputsAlone)
{
    article(601, 1, {{"breite", 10}, {"ext_preisbezug", "PB-1"}});
    article(602, 2, {{"breite", 20}});
    exec("insert into t_artikelset (sonpr_nr, posnr) values (601, 1)");
    exec("insert into t_artikelset (sonpr_nr, posnr) values (601, 2)");

    // One ArticleTexts is reused for every call here, unlike in the texts() helper.
    ArticleTexts a(*tr);
    QString p = "p", i = "i", c = "c";
    const kv::fb::Row* row = a.GetArtikelDaten(601, MergeOwn, p, i, c);
    ASSERT_NE(row, nullptr);
    // Two set rows were inserted for 601 and none for 602, so the counts are 2 here and 0 below.
    EXPECT_EQ(row->asInt64(row->indexOrThrow("Anzahl_Positionen")), 2);
    EXPECT_EQ(row->asString(row->indexOrThrow("ext_preisbezug")), u"PB-1");
    EXPECT_DOUBLE_EQ(row->asDouble(row->indexOrThrow("gesamt_gewicht")), 1.25);
    EXPECT_EQ(row->asString(row->indexOrThrow("Artikelname")), u"Kantenschutz");
    EXPECT_EQ(i, "iPE-Schaum\r\nQ2\r\nB 10,0"); // appended to

    row = a.GetArtikelDaten(602, MergeOwn, p, i, c);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->asInt64(row->indexOrThrow("Anzahl_Positionen")), 0);
    EXPECT_EQ(row->asString(row->indexOrThrow("Artikelname")), u"Schlauchfolie");

    QString p2 = "p", i2 = "i", c2 = "c";
    EXPECT_EQ(a.GetArtikelDaten(999, MergeOwn, p2, i2, c2), nullptr);
    EXPECT_EQ(p2, u"p");
    EXPECT_EQ(i2, u"i");
    EXPECT_EQ(c2, u"c");
}

} // namespace
