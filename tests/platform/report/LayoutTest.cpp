// Band layout checked on the prepared pages: positions of named objects per page.
#include "ReportTestSupport.h"

#include "platform/report/Render.h"
#include "platform/report/ReportError.h"
#include "support/TempDir.h"

#include <QBuffer>

#include <functional>

#include <gtest/gtest.h>

using namespace kv::report;
using reporttest::def;
using reporttest::rows;

namespace {

// Rows for the layout tests: nr runs from 1 to count, and wert is nr * 10. gruppe is "G" plus (i -
// 1) / groupSize + 1, so groupSize 3 puts rows 1 to 3 in G1 and rows 4 and 5 in G2. With groupSize
// 0 every gruppe is an empty string.
std::vector<QVariantList> numbered(int count, int groupSize = 0)
{
    std::vector<QVariantList> out;
    for (int i = 1; i <= count; ++i)
        out.push_back({i, groupSize ? QStringLiteral("G%1").arg((i - 1) / groupSize + 1) : QString(), i * 10});
    return out;
}

// The names are in the same order as the three values numbered() puts into each row.
QStringList fields() { return {QStringLiteral("nr"), QStringLiteral("gruppe"), QStringLiteral("wert")}; }

// Texts of the objects with this name on one page, top to bottom.
QStringList texts(const PreparedReport& r, int page, const char* name)
{
    // The result keeps the order in which find returns the items.
    QStringList out;
    for (const PreparedItem* i : r.find(page, QString::fromLatin1(name)))
        out << i->text;
    return out;
}

// The object names in page order (top to bottom), for checking sequences of bands.
QStringList sequence(const PreparedReport& r, int page)
{
    // Pointers into the page's items are collected, so sorting does not reorder the page itself.
    std::vector<const PreparedItem*> items;
    for (const PreparedItem& i : r.pages[std::size_t(page)].items)
        items.push_back(&i);
    // stable_sort keeps items with the same top in the order they were added. This matters for the
    // two cells of one column row, which stand at the same height.
    std::stable_sort(items.begin(), items.end(), [](auto a, auto b) { return a->rect.top() < b->rect.top(); });
    QStringList out;
    for (const PreparedItem* i : items)
        out << i->name + QLatin1Char(':') + i->text;
    return out;
}

// 100 x 100 mm page, margins 10; header and footer 10 mm leave 60 mm for 10 mm rows.
const char* kList = R"(
<report name="Liste">
  <page width="100" height="100" left="10" top="10" right="10" bottom="10"/>
  <pageHeader height="10"><text name="Kopf" x="0" y="0" w="80" h="5">Liste</text></pageHeader>
  <pageFooter height="10"><text name="Seite" x="0" y="0" w="80" h="5">Seite [PAGE#] von [TOTALPAGES]</text></pageFooter>
  <data name="Zeilen" dataset="d" height="10">
    <text name="Nr" x="0" y="0" w="20" h="5">[d."nr"]</text>
  </data>
</report>)";

} // namespace

// With 20 rows of 10 mm and 60 mm free between header and footer, each page holds 6 rows. The
// pages get 6, 6, 6 and 2 rows, which is 4 pages.
TEST(ReportLayout, PageBreaksAndTotalPages)
{
    Report report(def(kList));
    report.addDataSource(QStringLiteral("d"), rows(fields(), numbered(20)));
    const PreparedReport r = report.prepare();
    ASSERT_EQ(r.pageCount(), 4);
    const int perPage[] = {6, 6, 6, 2};
    int expected = 1;
    for (int p = 0; p < 4; ++p) {
        const auto nr = r.find(p, QStringLiteral("Nr"));
        ASSERT_EQ(int(nr.size()), perPage[p]) << "page " << p;
        for (std::size_t k = 0; k < nr.size(); ++k) {
            EXPECT_EQ(nr[k]->text, QString::number(expected++));
            // Row k on every page starts at the 10 mm top margin plus the 10 mm header plus 10 mm
            // per earlier row.
            EXPECT_DOUBLE_EQ(nr[k]->rect.top(), 20.0 + 10.0 * double(k)); // below the 10 mm header
            EXPECT_DOUBLE_EQ(nr[k]->rect.left(), 10.0);
        }
        const auto footer = r.find(p, QStringLiteral("Seite"));
        ASSERT_EQ(footer.size(), 1u);
        EXPECT_EQ(footer[0]->text, QStringLiteral("Seite %1 von 4").arg(p + 1));
        // The footer stands at 100 - 10 bottom margin - 10 footer height = 80, on every page,
        // including the short last one.
        EXPECT_DOUBLE_EQ(footer[0]->rect.top(), 80.0);
    }
}

// The page count stands in page header, footer or a data band, alone or inside a larger
// expression, with a format mask: every page shows the final count; the page-begin hook
// runs once per page where the count can be filled in at the end, twice where the layout
// has to be made again with it.
TEST(ReportLayout, PageCountKnownOnlyAtTheEnd)
{
    // One case per place where the total page count can appear. The number of page begins tells
    // whether the report was laid out once or twice.
    struct Case {
        const char* name;
        const char* header;         // inside <pageHeader height="10">
        const char* footer;         // inside <pageFooter height="10">
        const char* row;            // inside the data band
        // 4 means four pages begun once; 8 means the layout was made a second time once the count
        // was known.
        int pageBegins;
        std::function<QStringList(int page)> expected; // texts of "Zahl" on a page (0-based)
    };
    // The first three cases only fill the count into finished text and expect 4 page begins.
    // Inside an expression (the IIF result depends on it), in an auto-sized object or in a data
    // band, the count can change the layout or the evaluated value, so 8 page begins are expected.
    const Case cases[] = {
        {"footer", "", R"(<text name="Zahl" x="0" y="0" w="80" h="5">Seite [PAGE#] von [TOTALPAGES]</text>)", "", 4,
         [](int p) { return QStringList{QStringLiteral("Seite %1 von 4").arg(p + 1)}; }},
        {"footer with mask", "",
         R"(<text name="Zahl" x="0" y="0" w="80" h="5" format="000">Seite [PAGE#] von [TOTALPAGES]</text>)", "", 4,
         [](int p) { return QStringList{QStringLiteral("Seite 00%1 von 004").arg(p + 1)}; }},
        {"header twice", R"(<text name="Zahl" x="0" y="0" w="80" h="5">[TOTALPAGES] Seiten, [totalpages] gesamt</text>)",
         "", "", 4, [](int) { return QStringList{QStringLiteral("4 Seiten, 4 gesamt")}; }},
        {"inside an expression", "",
         R"(<text name="Zahl" x="0" y="0" w="80" h="5">[IIF(PAGE# = TOTALPAGES, 'Ende', 'weiter')]</text>)", "", 8,
         [](int p) { return QStringList{p == 3 ? QStringLiteral("Ende") : QStringLiteral("weiter")}; }},
        {"measured footer", "",
         R"(<text name="Zahl" x="0" y="0" w="80" h="5" autoSize="1">Seite [PAGE#] von [TOTALPAGES]</text>)", "", 8,
         [](int p) { return QStringList{QStringLiteral("Seite %1 von 4").arg(p + 1)}; }},
        {"data band", "", "", R"(<text name="Zahl" x="30" y="0" w="20" h="5">[d."nr"]/[TOTALPAGES]</text>)", 8,
         [](int p) {
             QStringList out;
             // Page p (counted from 0) holds records p * 6 + 1 to at most p * 6 + 6, cut at 20.
             // The last page shows "19/4" and "20/4".
             for (int nr = p * 6 + 1; nr <= std::min(20, p * 6 + 6); ++nr)
                 out << QStringLiteral("%1/4").arg(nr);
             return out;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty header and footer bands still take their 10 mm each, so every case keeps 6 rows
        // per page and 4 pages.
        const QByteArray xml = QByteArray(R"(<report name="Liste">
  <page width="100" height="100" left="10" top="10" right="10" bottom="10"/>
  <pageHeader height="10">)") + c.header + R"(</pageHeader>
  <pageFooter height="10">)" + c.footer + R"(</pageFooter>
  <data name="Zeilen" dataset="d" height="10"><text name="Nr" x="0" y="0" w="20" h="5">[d."nr"]</text>)"
                               + c.row + "</data></report>";
        Report report(def(xml.constData()));
        report.addDataSource(QStringLiteral("d"), rows(fields(), numbered(20)));
        int pageBegins = 0;
        // The hook only counts calls; in the cases where the count forces a second layout, it runs
        // for all four pages again.
        report.setPageBeginHook([&](PageContext&) { ++pageBegins; });
        const PreparedReport r = report.prepare();
        ASSERT_EQ(r.pageCount(), 4);
        EXPECT_EQ(pageBegins, c.pageBegins);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(texts(r, p, "Zahl"), c.expected(p)) << "page " << p + 1;
            // The row distribution must be the same after a second layout as after the first.
            EXPECT_EQ(texts(r, p, "Nr").size(), p < 3 ? 6 : 2) << "page " << p + 1;
        }
    }
}

// A before-draw hook sees the text it draws, page count included.
TEST(ReportLayout, BeforeDrawHookSeesThePageCount)
{
    // kList has the page count in the footer, which per the previous test is filled in at the end.
    Report report(def(kList));
    report.addDataSource(QStringLiteral("d"), rows(fields(), numbered(20)));
    QStringList seen;
    // The hook records what it is about to draw for the footer object, after the page count has
    // been put into the text.
    report.setBeforeDrawHook([&](DrawContext& ctx) {
        if (ctx.object.name == QLatin1String("Seite"))
            seen << ctx.text;
    });
    const PreparedReport r = report.prepare();
    ASSERT_EQ(r.pageCount(), 4);
    // Only the last four recorded texts are checked, so earlier draws with a provisional count
    // would be tolerated.
    ASSERT_GE(seen.size(), 4);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(seen[seen.size() - 4 + p], QStringLiteral("Seite %1 von 4").arg(p + 1));
        EXPECT_EQ(texts(r, p, "Seite"), QStringList{QStringLiteral("Seite %1 von 4").arg(p + 1)});
    }
}

// Data sources are found by the name as written in the definition, in any spelling, and a
// source replaced between two runs is the one read in the second.
TEST(ReportLayout, DataSourcesByAnySpellingAndReplacedBetweenRuns)
{
    // The datasets are written as a and B in the bands and as a/A and b/B in the expressions. The
    // sources are registered as "A" and "b", so every lookup has to ignore case.
    Report report(def(R"(<report name="Quellen"><page size="A5"/>
  <data name="Erste" dataset="a" height="10"><text name="A" x="0" y="0" w="40" h="5">[a."nr"] [A."wert"]</text></data>
  <data name="Zweite" dataset="B" height="10"><text name="B" x="0" y="0" w="40" h="5">[b."nr"]/[B."nr"]</text></data>
</report>)"));
    report.addDataSource(QStringLiteral("A"), rows(fields(), numbered(2)));
    auto second = rows(fields(), numbered(3));
    // setDataSource takes a plain pointer; second keeps ownership and lives until the end of the
    // test.
    report.setDataSource(QStringLiteral("b"), second.get());
    PreparedReport r = report.prepare();
    EXPECT_EQ(texts(r, 0, "A"), (QStringList{QStringLiteral("1 10"), QStringLiteral("2 20")}));
    EXPECT_EQ(texts(r, 0, "B"), (QStringList{QStringLiteral("1/1"), QStringLiteral("2/2"), QStringLiteral("3/3")}));

    // The replacement for "a" has two rows with nr 7 and 8. The second prepare must read it
    // instead of the first source, while "b" stays as it was.
    auto replaced = rows(fields(), {{7, QString(), 70}, {8, QString(), 80}});
    report.setDataSource(QStringLiteral("a"), replaced.get());
    r = report.prepare();
    EXPECT_EQ(texts(r, 0, "A"), (QStringList{QStringLiteral("7 70"), QStringLiteral("8 80")}));
    // The untouched source "b" gives its 3 rows again, so it was read from the start on the second
    // run.
    EXPECT_EQ(texts(r, 0, "B").size(), 3);
}

TEST(ReportLayout, EmptyDataPrintsHeaderAndFooterOnOnePage)
{
    Report report(def(kList));
    // With no rows the data band prints nothing, yet header and footer still make one page, and
    // TOTALPAGES evaluates to 1.
    report.addDataSource(QStringLiteral("d"), rows(fields(), {}));
    const PreparedReport r = report.prepare();
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_TRUE(r.find(0, QStringLiteral("Nr")).empty());
    EXPECT_EQ(texts(r, 0, "Seite"), QStringList{QStringLiteral("Seite 1 von 1")});
}

TEST(ReportLayout, GroupHeadersRepeatOnNewPageAndFootersShowTheirGroup)
{
    // Summe adds wert for each Zeilen record and starts again at each new group, so every group
    // footer shows the total of its own group.
    Report report(def(R"(
<report name="Gruppen">
  <page width="100" height="100" left="10" top="10" right="10" bottom="10"/>
  <variable name="Summe" expression="d.&quot;wert&quot;" aggregate="sum" band="Zeilen" reset="group"/>
  <data name="Zeilen" dataset="d" height="10">
    <group condition="d.&quot;gruppe&quot;">
      <groupHeader name="GK" height="10"><text name="Gruppe" x="0" y="0" w="80" h="5">Gruppe [d."gruppe"]</text></groupHeader>
      <groupFooter name="GF" height="10"><text name="Summe" x="0" y="0" w="80" h="5">Summe [d."gruppe"]: [Summe]</text></groupFooter>
    </group>
    <text name="Nr" x="0" y="0" w="20" h="5">[d."nr"]</text>
  </data>
</report>)"));
    // Group G1 has 10 rows: header + 7 rows fill page 1 (80 mm), the rest follows on page 2
    // under a repeated header.
    report.addDataSource(QStringLiteral("d"), rows(fields(), numbered(13, 10)));
    // There is no page header or footer, so each page has 80 mm of 10 mm bands: 8 slots. Page 2
    // holds the repeated G1 header, rows 8 to 10, the G1 footer, the G2 header and rows 11 and 12.
    // Page 3 then takes the rest.
    const PreparedReport r = report.prepare();
    ASSERT_EQ(r.pageCount(), 3);
    EXPECT_EQ(sequence(r, 0).first(), QStringLiteral("Gruppe:Gruppe G1"));
    EXPECT_EQ(texts(r, 0, "Nr").size(), 7);
    const QStringList page2 = sequence(r, 1);
    ASSERT_GE(page2.size(), 6);
    EXPECT_EQ(page2[0], QStringLiteral("Gruppe:Gruppe G1")); // repeated
    EXPECT_EQ(page2[1], QStringLiteral("Nr:8"));
    // 550 is the sum of wert 10 to 100 for rows 1 to 10. G2 gets 110 + 120 + 130 = 360, as checked
    // for page 3.
    EXPECT_EQ(page2[4], QStringLiteral("Summe:Summe G1: 550")); // 10+20+...+100, the footer sees its own group
    EXPECT_EQ(page2[5], QStringLiteral("Gruppe:Gruppe G2"));
    // G2: header + rows 11, 12 on page 2 (8 bands), row 13 and the footer on page 3 after a repeated header.
    const QStringList page3 = sequence(r, 2);
    // The repeated G2 header on page 3 shows that repeating does not depend on the group having
    // just started.
    EXPECT_EQ(page3, (QStringList{QStringLiteral("Gruppe:Gruppe G2"), QStringLiteral("Nr:13"), QStringLiteral("Summe:Summe G2: 360")}));
}

TEST(ReportLayout, GroupHeaderNeverEndsAPageAlone)
{
    // repeatHeader="0" turns off the repeated header, so the only reason for a group header at the
    // top of page 2 is the rule that a header never ends a page alone.
    Report report(def(R"(
<report name="Gruppen">
  <page width="100" height="100" left="10" top="10" right="10" bottom="10"/>
  <data name="Zeilen" dataset="d" height="10">
    <group condition="d.&quot;gruppe&quot;" repeatHeader="0">
      <groupHeader name="GK" height="10"><text name="Gruppe" x="0" y="0" w="80" h="5">[d."gruppe"]</text></groupHeader>
    </group>
    <text name="Nr" x="0" y="0" w="20" h="5">[d."nr"]</text>
  </data>
</report>)"));
    // G1 (header + 6 rows) takes 7 of the 8 slots; G2's header would be left alone in the last one.
    std::vector<QVariantList> data;
    // Rows 1 to 6 are G1 and rows 7 to 9 are G2; wert is unused here.
    for (int i = 1; i <= 9; ++i)
        data.push_back({i, i <= 6 ? QStringLiteral("G1") : QStringLiteral("G2"), 0});
    report.addDataSource(QStringLiteral("d"), rows(fields(), data));
    const PreparedReport r = report.prepare();
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(texts(r, 0, "Gruppe"), QStringList{QStringLiteral("G1")});
    EXPECT_EQ(texts(r, 0, "Nr").size(), 6);
    const auto g2 = r.find(1, QStringLiteral("Gruppe"));
    ASSERT_EQ(g2.size(), 1u);
    EXPECT_EQ(g2[0]->text, QStringLiteral("G2"));
    // Top 10 is the bare top margin: there is no page header, so G2's header moved whole to the
    // start of page 2.
    EXPECT_DOUBLE_EQ(g2[0]->rect.top(), 10.0);
    EXPECT_EQ(texts(r, 1, "Nr").first(), QStringLiteral("7"));
}

TEST(ReportLayout, StretchingTextGrowsTheBandAndShiftsObjectsBelow)
{
    // Each band is 8 mm with the text at y 1 and the line at y 7. Only the band and the text
    // object are marked stretch="1".
    Report report(def(R"(
<report name="Dehnen">
  <page width="100" height="200" left="10" top="10" right="10" bottom="10"/>
  <data name="Zeilen" dataset="d" height="8" stretch="1">
    <text name="Text" x="0" y="1" w="40" h="5" wrap="1" stretch="1">[d."gruppe"]</text>
    <text name="Rechts" x="50" y="1" w="20" h="5">[d."nr"]</text>
    <line name="Linie" x="0" y="7" w="80" h="0"/>
  </data>
</report>)"));
    const QString longText = QStringLiteral("Faltschachtel mit Stülpdeckel, braun, zweifarbig bedruckt, Palette 1200 x 800 mm, vier Lagen");
    report.addDataSource(QStringLiteral("d"), rows(fields(), {{1, QStringLiteral("kurz"), 0}, {2, longText, 0}, {3, QStringLiteral("kurz"), 0}}));
    // The short rows keep the plain 8 mm band; only the long text wraps and makes its band taller.
    const PreparedReport r = report.prepare();
    ASSERT_EQ(r.pageCount(), 1);
    const auto text = r.find(0, QStringLiteral("Text"));
    const auto line = r.find(0, QStringLiteral("Linie"));
    const auto right = r.find(0, QStringLiteral("Rechts"));
    ASSERT_EQ(text.size(), 3u);
    EXPECT_DOUBLE_EQ(text[0]->rect.height(), 5.0);     // short text keeps its height
    // More than 10 mm means at least two wrapped lines at the 5 mm line height of the object.
    EXPECT_GT(text[1]->rect.height(), 10.0);           // wrapped onto several lines
    EXPECT_DOUBLE_EQ(right[1]->rect.height(), 5.0);    // side objects do not stretch
    // The side object keeps its own top and height; it is neither stretched nor shifted.
    EXPECT_DOUBLE_EQ(right[1]->rect.top(), text[1]->rect.top());
    // The line below the stretched text moves down with it, the next band starts below.
    EXPECT_NEAR(line[1]->rect.top(), text[1]->rect.bottom() + 1.0, 1e-6);
    EXPECT_NEAR(text[2]->rect.top(), line[1]->rect.top() + 1.0, 1e-6);
    // 19 = 10 mm top margin + 8 mm first band + 1 mm text offset; the short first row did not
    // grow.
    EXPECT_DOUBLE_EQ(text[1]->rect.top(), 19.0);
}

TEST(ReportLayout, KeepTogetherMovesMasterWithDetailsToTheNextPage)
{
    // The master band holds a nested detail band. The filter picks the d rows whose gruppe equals
    // the current master's gruppe. keepTogether is set through %1.
    const char* xml = R"(
<report name="Zusammen">
  <page width="100" height="100" left="10" top="10" right="10" bottom="10"/>
  <data name="Kopf" dataset="m" height="10" keepTogether="%1">
    <text name="M" x="0" y="0" w="20" h="5">[m."nr"]</text>
    <data name="Pos" dataset="d" height="10" filter="d.&quot;gruppe&quot; = m.&quot;gruppe&quot;">
      <text name="D" x="10" y="0" w="20" h="5">[d."nr"]</text>
    </data>
  </data>
</report>)";
    for (bool keep : {false, true}) {
        // arg() fills %1 with 0 or 1 before the XML is parsed, so one definition serves both runs.
        Report report(def(QString::fromLatin1(xml).arg(keep ? 1 : 0).toLatin1().constData()));
        report.addDataSource(QStringLiteral("m"), rows(fields(), {{1, QStringLiteral("A"), 0}, {2, QStringLiteral("B"), 0}}));
        // A: 4 details (50 mm), B: 3 details (40 mm) -> B does not fit into the remaining 30 mm.
        report.addDataSource(QStringLiteral("d"), rows(fields(), {{11, QStringLiteral("A"), 0}, {12, QStringLiteral("A"), 0},
            {21, QStringLiteral("B"), 0}, {13, QStringLiteral("A"), 0}, {22, QStringLiteral("B"), 0}, {14, QStringLiteral("A"), 0},
            {23, QStringLiteral("B"), 0}}));
        const PreparedReport r = report.prepare();
        ASSERT_EQ(r.pageCount(), 2) << keep;
        // Without keeping, page 1 fills its 8 slots with A's block (5 bands), master 2 and details
        // 21 and 22: 6 details. With keeping, only A's 4 details stay on page 1.
        EXPECT_EQ(texts(r, 0, "D").size(), keep ? 4 : 6) << keep; // master-detail through the filter
        // Without keeping, master 2 stays at the bottom of page 1; with keeping, it moves to page
        // 2.
        const auto master2 = r.find(keep ? 1 : 0, QStringLiteral("M"));
        ASSERT_FALSE(master2.empty());
        EXPECT_EQ(master2.back()->text, QStringLiteral("2"));
        if (keep) {
            EXPECT_DOUBLE_EQ(master2.back()->rect.top(), 10.0);
            EXPECT_EQ(texts(r, 1, "D"), (QStringList{QStringLiteral("21"), QStringLiteral("22"), QStringLiteral("23")}));
        }
    }
}

// A block kept together that moves to the next page names that page, also in its details and
// in a group header held back with it.
TEST(ReportLayout, PageNumberOfAMovedKeepTogetherBlockIsThePageItLandsOn)
{
    // The same layout as the previous test with keeping on. Every object prints the page number it
    // is placed on.
    Report report(def(R"(
<report name="Seiten">
  <page width="100" height="100" left="10" top="10" right="10" bottom="10"/>
  <data name="Kopf" dataset="m" height="10" keepTogether="1">
    <text name="M" x="0" y="0" w="40" h="5">[m."nr"] S. [PAGE#]</text>
    <data name="Pos" dataset="d" height="10" filter="d.&quot;gruppe&quot; = m.&quot;gruppe&quot;">
      <text name="D" x="10" y="0" w="40" h="5">[d."nr"] S. [PAGE#]</text>
    </data>
  </data>
</report>)"));
    report.addDataSource(QStringLiteral("m"), rows(fields(), {{1, QStringLiteral("A"), 0}, {2, QStringLiteral("B"), 0}}));
    report.addDataSource(QStringLiteral("d"), rows(fields(), {{11, QStringLiteral("A"), 0}, {12, QStringLiteral("A"), 0},
        {13, QStringLiteral("A"), 0}, {14, QStringLiteral("A"), 0}, {21, QStringLiteral("B"), 0}, {22, QStringLiteral("B"), 0},
        {23, QStringLiteral("B"), 0}}));
    const PreparedReport r = report.prepare();
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(texts(r, 0, "M"), QStringList{QStringLiteral("1 S. 1")});
    // PAGE# in the moved block is the page it lands on, not the page where the block was first
    // laid out.
    EXPECT_EQ(texts(r, 1, "M"), QStringList{QStringLiteral("2 S. 2")});
    EXPECT_EQ(texts(r, 1, "D"), (QStringList{QStringLiteral("21 S. 2"), QStringLiteral("22 S. 2"), QStringLiteral("23 S. 2")}));
    // A's block fits whole on page 1, so its last detail still shows page 1.
    EXPECT_EQ(texts(r, 0, "D").last(), QStringLiteral("14 S. 1"));
}

// A band taller than a page goes on over the next pages instead of running off the first; the
// page footer stays on every page and the next band follows the band's end.
TEST(ReportLayout, ABandTallerThanAPageIsSplitBetweenItsObjects)
{
    // The title is 130 mm tall, but each page has only 70 mm between the top margin and the
    // footer. Objects that cross the page bottom go over to the next page.
    Report report(def(R"(
<report name="Lang">
  <page width="100" height="100" left="10" top="10" right="10" bottom="10"/>
  <pageFooter name="Fuss" height="10"><text name="F" x="0" y="0" w="40" h="5">Seite [PAGE#]</text></pageFooter>
  <reportTitle name="Titel" height="130">
    <text name="A" x="0" y="0" w="40" h="10">oben</text>
    <text name="B" x="0" y="55" w="40" h="10">Mitte</text>
    <text name="C" x="0" y="65" w="40" h="10">kreuzt</text>
    <text name="D" x="0" y="120" w="40" h="10">unten</text>
  </reportTitle>
  <reportSummary name="Ende" height="5"><text name="E" x="0" y="0" w="40" h="5">Ende</text></reportSummary>
</report>)"));
    const PreparedReport r = report.prepare();
    // Printable height 80 mm minus the 10 mm footer: 70 mm per page.
    ASSERT_EQ(r.pageCount(), 2);
    // The title starts at the 10 mm top margin. B at y 55 lands at 65 and ends at 75, still within
    // the 80 mm limit.
    EXPECT_DOUBLE_EQ(r.find(0, "A").at(0)->rect.top(), 10.0);
    EXPECT_DOUBLE_EQ(r.find(0, "B").at(0)->rect.top(), 65.0);
    EXPECT_TRUE(r.find(0, "C").empty()); // would cross the bottom at 80 mm
    // C is the first object that crosses the break, so it starts page 2 at 10. The band's
    // remaining content is shifted up by 65 mm: D at y 120 lands at 10 + 120 - 65 = 65.
    EXPECT_DOUBLE_EQ(r.find(1, "C").at(0)->rect.top(), 10.0);
    EXPECT_DOUBLE_EQ(r.find(1, "D").at(0)->rect.top(), 65.0);
    EXPECT_DOUBLE_EQ(r.find(1, "E").at(0)->rect.top(), 75.0); // right below the band's end (10 + 130 - 65)
    EXPECT_EQ(texts(r, 0, "F"), QStringList{QStringLiteral("Seite 1")});
    EXPECT_EQ(texts(r, 1, "F"), QStringList{QStringLiteral("Seite 2")});
    // The footer starts at 80 and ends at 85, so it is the one object left out of the bottom
    // check.
    for (int page = 0; page < 2; ++page)
        for (const PreparedItem& i : r.pages[std::size_t(page)].items)
            if (i.name != QLatin1String("F"))
                EXPECT_LE(i.rect.bottom(), 80.0 + 1e-9) << i.name.toStdString() << " on page " << page + 1;
}

// Columns with groups: a group header or footer ends the row of cells and takes the full width;
// the next group starts again in the first column.
TEST(ReportLayout, ColumnsWithGroupsStartEachGroupInTheFirstColumn)
{
    // The cells are 10 mm tall in two columns with a 4 mm gap. Group header and footer are 6 mm
    // and span both columns.
    Report report(def(R"(
<report name="Etiketten">
  <page width="100" height="200" left="10" top="10" right="10" bottom="10"/>
  <data name="Zellen" dataset="d" height="10" columns="2" columnGap="4">
    <group condition="d.&quot;gruppe&quot;">
      <groupHeader height="6"><text name="GK" x="0" y="0" w="80" h="6">Gruppe [d."gruppe"]</text></groupHeader>
      <groupFooter height="6"><text name="GF" x="0" y="0" w="80" h="6">Ende [d."gruppe"]</text></groupFooter>
    </group>
    <text name="Nr" x="0" y="0" w="20" h="5">[d."nr"]</text>
  </data>
</report>)"));
    // Groups of 3: G1 = 1..3, G2 = 4..5.
    report.addDataSource(QStringLiteral("d"), rows(fields(), numbered(5, 3)));
    const PreparedReport r = report.prepare();
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(sequence(r, 0), (QStringList{"GK:Gruppe G1", "Nr:1", "Nr:2", "Nr:3", "GF:Ende G1", "GK:Gruppe G2", "Nr:4", "Nr:5",
                                           "GF:Ende G2"}));
    // There are five Nr cells in data order: 1 to 3 in G1, 4 and 5 in G2.
    const auto nr = r.find(0, QStringLiteral("Nr"));
    ASSERT_EQ(nr.size(), 5u);
    // The column width is (80 - 4) / 2 = 38, so the second column starts at 10 + 38 + 4 = 52.
    const double second = 10 + (80 - 4) / 2.0 + 4; // left margin + column width + gap
    const double xs[] = {10, second, 10, 10, second};
    // Rows 1 and 2 share a row at 16, after the 6 mm header starting at 10. Row 3 is at 26, the G1
    // footer at 36, and the G2 header at 42. G2 starts again in the first column: rows 4 and 5 are
    // at 48.
    const double ys[] = {16, 16, 26, 48, 48};       // 6 mm header, 10 mm rows, 6 mm footer + 6 mm header
    for (std::size_t i = 0; i < nr.size(); ++i) {
        EXPECT_DOUBLE_EQ(nr[i]->rect.left(), xs[i]) << i;
        EXPECT_DOUBLE_EQ(nr[i]->rect.top(), ys[i]) << i;
    }
    EXPECT_DOUBLE_EQ(r.find(0, QStringLiteral("GF")).at(0)->rect.top(), 36.0);
}

// Columns with detail bands: a record and its details fill one cell of its column, the row of
// cells is as high as its highest cell, and a row that does not fit moves to the next page as
// a whole. 100 x 100 mm page, margins 10: 80 mm of content, columns 38 mm wide with 4 mm gap.
const char* kCustomerColumns = R"(
<report name="Spalten">
  <page width="100" height="100" left="10" top="10" right="10" bottom="10"/>
  <data name="Kunden" dataset="m" height="8" columns="2" columnGap="4">
    <text name="K" x="0" y="0" w="30" h="5">Kunde [m."nr"]</text>
    <data name="Pos" dataset="p" height="5" filter="p.&quot;kunde&quot; = m.&quot;nr&quot;">
      <dataHeader height="4"><text name="PK" x="2" y="0" w="30" h="4">Pos. [m."nr"]</text></dataHeader>
      <text name="P" x="2" y="0" w="30" h="5">[p."kunde"].[p."pos"] S[PAGE#]</text>
    </data>
  </data>
</report>)";

// Builds a fresh report on the heap for each test; the unique_ptr owns it and both data sources.
std::unique_ptr<Report> customerColumns()
{
    auto report = std::make_unique<Report>(def(kCustomerColumns));
    report->addDataSource(QStringLiteral("m"), rows({QStringLiteral("nr")}, {{1}, {2}, {3}, {4}, {5}}));
    // Positions per customer: 2, 4, none, 1, 9.
    std::vector<QVariantList> positions;
    // Structured bindings over pairs of customer number and count. Customer 3 has no pair, so it
    // gets no positions and no detail header.
    for (const auto& [kunde, count] : {std::pair{1, 2}, {2, 4}, {4, 1}, {5, 9}})
        for (int pos = 1; pos <= count; ++pos)
            positions.push_back({kunde, pos});
    report->addDataSource(QStringLiteral("p"), rows({QStringLiteral("kunde"), QStringLiteral("pos")}, positions));
    return report;
}

TEST(ReportLayout, ColumnsWithDetailBandsKeepEachRecordWithItsDetailsInOneCell)
{
    // Cell height is the master band (8) plus the detail header (4) plus 5 mm per position. The
    // row height is its taller cell, so row 1 takes 32 mm: customer 2's 8 + 4 + 20. Row 2 then
    // starts at 10 + 32 = 42.
    const PreparedReport r = customerColumns()->prepare();
    ASSERT_EQ(r.pageCount(), 2);
    const double second = 10 + 38 + 4;
    const struct {
        const char* name;
        int page;
        QString text;
        double x, y;
    } cases[] = {
        // Row 1 at 10: customer 1 (8 + 4 + 2 x 5 = 22) beside customer 2 (8 + 4 + 4 x 5 = 32).
        {"K", 0, "Kunde 1", 10, 10}, {"PK", 0, "Pos. 1", 12, 18}, {"P", 0, "1.1 S1", 12, 22}, {"P", 0, "1.2 S1", 12, 27},
        {"K", 0, "Kunde 2", second, 10}, {"PK", 0, "Pos. 2", second + 2, 18}, {"P", 0, "2.4 S1", second + 2, 37},
        // Row 2 at 42: customer 3 without positions (8) beside customer 4 (8 + 4 + 5 = 17).
        {"K", 0, "Kunde 3", 10, 42}, {"K", 0, "Kunde 4", second, 42}, {"P", 0, "4.1 S1", second + 2, 54},
        // Customer 5 (8 + 4 + 45 = 57) does not fit below 59 and starts page 2 whole.
        {"K", 1, "Kunde 5", 10, 10}, {"PK", 1, "Pos. 5", 12, 18}, {"P", 1, "5.1 S2", 12, 22}, {"P", 1, "5.9 S2", 12, 62},
    };
    for (const auto& c : cases) {
        const PreparedItem* found = nullptr;
        // Objects of one name occur many times per page, so the item is chosen by its text. The
        // texts are unique, so the last match is the only match.
        for (const PreparedItem* i : r.find(c.page, QString::fromLatin1(c.name)))
            if (i->text == c.text)
                found = i;
        ASSERT_NE(found, nullptr) << c.text.toStdString() << " on page " << c.page + 1;
        EXPECT_DOUBLE_EQ(found->rect.left(), c.x) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(found->rect.top(), c.y) << c.text.toStdString();
    }
    EXPECT_EQ(texts(r, 0, "K"), (QStringList{"Kunde 1", "Kunde 2", "Kunde 3", "Kunde 4"}));
    EXPECT_EQ(texts(r, 0, "P").size(), 7);
    EXPECT_EQ(texts(r, 1, "P").size(), 9);
}

// The same report as PDF: the two cells of a row stand side by side on the same lines.
TEST(ReportLayout, ColumnsWithDetailBandsReadBackFromThePdf)
{
    // The page layout in the PDF must match the prepared pages: two pages, and cells of one column
    // row on the same text lines.
    const PreparedReport r = customerColumns()->prepare();
    kvtest::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("spalten.pdf"));
    ExportPdf(r, pdf, {QStringLiteral("Spalten"), QStringLiteral("Kordavent")});
    ASSERT_EQ(reporttest::pdfPages(pdf), 2);
    QStringList lines;
    // simplified() collapses the gap between the two columns to one space, so "Kunde 1 Kunde 2"
    // matches whatever the distance is.
    for (const QString& l : reporttest::pdfText(pdf).split(u'\n'))
        if (!l.trimmed().isEmpty())
            lines << l.simplified();
    // Where customer 2's cell is longer than customer 1's, the lines "2.3 S1" and "2.4 S1" stand
    // alone.
    const QStringList expected = {"Kunde 1 Kunde 2", "Pos. 1 Pos. 2", "1.1 S1 2.1 S1", "1.2 S1 2.2 S1", "2.3 S1",
                                  "2.4 S1", "Kunde 3 Kunde 4", "Pos. 4", "4.1 S1"};
    ASSERT_GE(lines.size(), expected.size()) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.mid(0, expected.size()), expected) << lines.join(u'\n').toStdString();
    // Page 2 is only checked for presence, not for its place among the lines.
    EXPECT_TRUE(lines.contains("Kunde 5")) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains("5.9 S2")) << lines.join(u'\n').toStdString();
}

// A run changes its copy of the definition (memo texts, positions); the stored one keeps its
// objects in every kind of band, however deep.
TEST(ReportLayout, ACloneHasBandsOfItsOwn)
{
    // Each kind of band that can hold objects is covered: the title, its child band, the data
    // header, the group header and a nested detail band.
    const ReportDefinition stored = def(R"(
<report name="Kopie">
  <page size="A4"/>
  <reportTitle height="10"><text name="Titel" x="0" y="0" w="50" h="5">Titel</text>
    <child height="5"><text name="Kind" x="0" y="0" w="50" h="5">Kind</text></child></reportTitle>
  <data name="M" dataset="m" height="5">
    <dataHeader height="5"><text name="Kopf" x="0" y="0" w="50" h="5">Kopf</text></dataHeader>
    <group condition="m.&quot;g&quot;"><groupHeader height="5"><text name="Gruppe" x="0" y="0" w="50" h="5">Gruppe</text></groupHeader></group>
    <data name="D" dataset="d" height="5"><text name="Detail" x="0" y="0" w="50" h="5">Detail</text></data>
  </data>
</report>)");
    // Every object found in the clone is changed in text and position, and the stored definition
    // is checked right after each change.
    ReportDefinition run = stored.clone();
    for (const char* name : {"Titel", "Kind", "Kopf", "Gruppe", "Detail"}) {
        ReportObject* o = run.findObject(QLatin1String(name));
        ASSERT_NE(o, nullptr) << name;
        o->text = QStringLiteral("geändert");
        o->rect.moveLeft(30);
        EXPECT_EQ(stored.findObject(QLatin1String(name))->text, QLatin1String(name)) << name;
        EXPECT_EQ(stored.findObject(QLatin1String(name))->rect.left(), 0.0) << name;
    }
    // A clone of the clone must serialize to the same XML as the clone itself.
    EXPECT_EQ(run.toXml(), run.clone().toXml());
}

TEST(ReportLayout, UserDataSetsAreSizedPerMasterRecordThroughCallbacks)
{
    // The nested band g prints the master number and g's field k for each of its records.
    Report report(def(R"(
<report name="Benutzerdaten">
  <page size="A4"/>
  <data name="Kopf" dataset="m" height="6">
    <text name="M" x="0" y="0" w="20" h="5">[m."nr"]</text>
    <data name="Gruppen" dataset="g" height="6"><text name="G" x="10" y="0" w="40" h="5">[m."nr"]/[g."k"]</text></data>
  </data>
</report>)"));
    // The master has anzahl 2, 0 and 3, so g yields 2, none and 3 records.
    auto master = rows({QStringLiteral("nr"), QStringLiteral("anzahl")}, {{1, 2}, {2, 0}, {3, 3}});
    // The pointer is taken before std::move empties master. After the move the report owns the
    // object, so the pointer stays valid while the report lives.
    UserDataSet* masterPtr = master.get();
    report.addDataSource(QStringLiteral("m"), std::move(master));
    int countRequests = 0;
    QStringList valueRequests;
    // The first callback gives the record count and reads anzahl of the current master record. The
    // second gives a field's value by its 0-based record index and returns rec + 1, so k reads 1,
    // 2, … .
    report.addDataSource(QStringLiteral("g"), std::make_unique<UserDataSet>(
        QStringList{QStringLiteral("k")},
        [&] { ++countRequests; return masterPtr->value(QStringLiteral("anzahl")).toInt(); },
        [&](const QString& field, int rec) { valueRequests << QStringLiteral("%1#%2").arg(field).arg(rec); return rec + 1; }));
    const PreparedReport r = report.prepare();
    EXPECT_EQ(texts(r, 0, "G"), (QStringList{QStringLiteral("1/1"), QStringLiteral("1/2"), QStringLiteral("3/1"),
                                             QStringLiteral("3/2"), QStringLiteral("3/3")}));
    // The count is asked for exactly once per master record, including master 2 with no records.
    EXPECT_EQ(countRequests, 3);
    // The first value request is for field k at record 0, so indexes start at 0.
    EXPECT_EQ(valueRequests.first(), QStringLiteral("k#0"));
}

TEST(ReportLayout, ColumnsPlaceLabelsAcrossThenDown)
{
    // An A4 page with 10 mm margins gives 190 mm width and 277 mm height. The 40 mm cells are laid
    // out three to a row, with 5 mm gaps.
    Report report(def(R"(
<report name="Etiketten">
  <page width="210" height="297" left="10" top="10" right="10" bottom="10"/>
  <data name="Etikett" dataset="d" height="40" columns="3" columnGap="5">
    <text name="L" x="0" y="0" w="60" h="5">[d."nr"]</text>
  </data>
</report>)"));
    report.addDataSource(QStringLiteral("d"), rows(fields(), numbered(20)));
    const PreparedReport r = report.prepare();
    // 277 / 40 gives 6 rows of 3, so 18 labels fit on page 1 and labels 19 and 20 go to page 2.
    ASSERT_EQ(r.pageCount(), 2); // 6 rows of 3 per page (240 mm of 277)
    const auto labels = r.find(0, QStringLiteral("L"));
    ASSERT_EQ(labels.size(), 18u);
    // Each column is (190 - 2 gaps of 5) / 3 = 60 mm wide.
    const double width = (190.0 - 10.0) / 3.0;
    EXPECT_DOUBLE_EQ(labels[1]->rect.left(), 10.0 + width + 5.0);
    EXPECT_DOUBLE_EQ(labels[2]->rect.left(), 10.0 + 2 * (width + 5.0));
    EXPECT_DOUBLE_EQ(labels[3]->rect.left(), 10.0);
    // The fourth label starts the second row, back in the first column, 40 mm lower: 10 + 40 = 50.
    EXPECT_DOUBLE_EQ(labels[3]->rect.top(), 50.0);
    EXPECT_EQ(texts(r, 1, "L"), (QStringList{QStringLiteral("19"), QStringLiteral("20")}));
}

TEST(ReportLayout, HooksHideFillResizeAndAnswerValues)
{
    // Every object is hidden, filled, resized or answered by the hooks below. Versteckt is
    // invisible in the definition.
    Report report(def(R"(
<report name="Haken">
  <page size="A5"/>
  <pageHeader height="10"><text name="Exemplar" x="0" y="0" w="60" h="5">[Exemplar]</text></pageHeader>
  <reportTitle height="40">
    <text name="Geheim" x="0" y="0" w="60" h="5">nicht drucken</text>
    <picture name="Logo" x="60" y="0" w="40" h="20"/>
    <text name="Breit" x="0" y="10" w="20" h="5">[Wert]</text>
    <text name="Versteckt" x="0" y="20" w="20" h="5" visible="0">eingeblendet</text>
    <child name="Unterband" height="7"><text name="Kind" x="0" y="0" w="60" h="5">Kindband</text></child>
  </reportTitle>
</report>)"));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    // The before-draw hook changes one property per object: hides Geheim, gives Logo an image,
    // widens Breit to 55 mm and makes Versteckt visible despite visible="0".
    report.setBeforeDrawHook([&](DrawContext& ctx) {
        if (ctx.object.name == QLatin1String("Geheim")) ctx.visible = false;
        if (ctx.object.name == QLatin1String("Logo")) ctx.image = logo;
        if (ctx.object.name == QLatin1String("Breit")) ctx.rect.setWidth(55);
        if (ctx.object.name == QLatin1String("Versteckt")) ctx.visible = true;
    });
    int pagesBegun = 0;
    report.setPageBeginHook([&](PageContext& ctx) {
        ++pagesBegun;
        // The hook sets a report variable that the page header of the same page reads. The header
        // shows "Exemplar 1", so the hook runs before the header is drawn.
        report.setVariable(QStringLiteral("Exemplar"), QStringLiteral("Exemplar %1").arg(ctx.page));
    });
    // The hook answers only the name Wert, in any case. Returning false leaves every other name to
    // the normal variable lookup.
    report.setValueHook([](const QString& name, QVariant& value) {
        if (name.compare(QLatin1String("Wert"), Qt::CaseInsensitive) != 0)
            return false;
        value = QStringLiteral("aus dem Haken");
        return true;
    });
    const PreparedReport r = report.prepare();
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(pagesBegun, 1);
    EXPECT_TRUE(r.find(0, QStringLiteral("Geheim")).empty());
    const auto pic = r.find(0, QStringLiteral("Logo"));
    ASSERT_EQ(pic.size(), 1u);
    // image is an index into r.images; 0 or more means an image was stored for the picture.
    ASSERT_GE(pic[0]->image, 0);
    EXPECT_EQ(r.images[pic[0]->image].pixelColor(5, 5), QColor(Qt::darkBlue));
    EXPECT_DOUBLE_EQ(r.find(0, QStringLiteral("Breit"))[0]->rect.width(), 55.0);
    // The value hook decides what [Wert] evaluates to, even though Wert was never set as a
    // variable.
    EXPECT_EQ(texts(r, 0, "Breit"), QStringList{QStringLiteral("aus dem Haken")});
    EXPECT_EQ(texts(r, 0, "Versteckt"), QStringList{QStringLiteral("eingeblendet")});
    EXPECT_EQ(texts(r, 0, "Exemplar"), QStringList{QStringLiteral("Exemplar 1")});
    // The child band follows its band (title 40 mm below the 10 mm header).
    EXPECT_DOUBLE_EQ(r.find(0, QStringLiteral("Kind"))[0]->rect.top(), 15.0 + 10.0 + 40.0);
}

TEST(ReportLayout, DefinitionRoundTripsThroughXml)
{
    // Serializing, parsing and serializing again must give identical XML. The barcode kind must
    // survive as DataMatrix.
    const ReportDefinition first = reporttest::sampleDeliveryNote().definition();
    const ReportDefinition second = ReportDefinition::fromXml(first.toXml());
    EXPECT_EQ(second.toXml(), first.toXml());
    EXPECT_EQ(second.name, QStringLiteral("Lieferschein"));
    ASSERT_NE(second.findObject(QStringLiteral("LieferscheinCode")), nullptr);
    EXPECT_EQ(second.findObject(QStringLiteral("LieferscheinCode"))->barcode, BarcodeKind::DataMatrix);
    // And it prepares the same pages.
    Report a = reporttest::sampleDeliveryNote(30);
    Report b = reporttest::sampleDeliveryNote(30);
    // definition() gives access that can be assigned, so b prepares with the parsed copy while a
    // keeps its own.
    b.definition() = second;
    const PreparedReport pa = a.prepare(), pb = b.prepare();
    ASSERT_EQ(pa.pageCount(), pb.pageCount());
    // The pages are compared whole with ==, so every prepared item must match, not only the page
    // count.
    EXPECT_EQ(pa.pages, pb.pages);
}

TEST(ReportLayout, ErrorsNameReportAndObject)
{
    struct Case { const char* body; const char* expected; };
    // Each message must begin with the report name and the object that failed, then the cause.
    // startsWith allows more text after it.
    const Case cases[] = {
        {R"(<reportTitle height="10"><text name="Summe" x="0" y="0" w="10" h="5">[1 + ]</text></reportTitle>)",
         "Fehler im Bericht \"Fehlerbericht\", Objekt \"Summe\": Ausdruck \"1 + \" ungültig"},
        {R"(<reportTitle height="10"><text name="Preis" x="0" y="0" w="10" h="5">[10 / d."wert"]</text></reportTitle>)",
         "Fehler im Bericht \"Fehlerbericht\", Objekt \"Preis\": Division durch Null"},
        {R"(<reportTitle height="10"><text name="Kunde" x="0" y="0" w="10" h="5">[d."kundenname"]</text></reportTitle>)",
         "Fehler im Bericht \"Fehlerbericht\", Objekt \"Kunde\": Feld \"kundenname\" fehlt in Datenquelle \"d\""},
        {R"(<reportTitle height="10"><text name="Info" x="0" y="0" w="10" h="5">[Unbekannt]</text></reportTitle>)",
         "Fehler im Bericht \"Fehlerbericht\", Objekt \"Info\": unbekannte Variable \"Unbekannt\""},
        {R"(<data name="Positionen" dataset="fehlt" height="5"/>)",
         "Fehler im Bericht \"Fehlerbericht\", Objekt \"Positionen\": Datenquelle \"fehlt\" ist nicht zugeordnet"},
        {R"(<reportTitle height="10"><barcode name="Code" x="0" y="0" w="10" h="5" type="code128">[PadLeft('1', 400, '1')]</barcode></reportTitle>)",
         "Fehler im Bericht \"Fehlerbericht\", Objekt \"Code\": Barcode konnte nicht erzeugt werden"},
    };
    for (const Case& c : cases) {
        // Each body is wrapped in a report named "Fehlerbericht" on an A4 page.
        Report report(def((QByteArray("<report name=\"Fehlerbericht\"><page size=\"A4\"/>") + c.body + "</report>").constData()));
        // The one row has wert 0, which makes [10 / d."wert"] a division by zero. Its other fields
        // lack kundenname.
        report.addDataSource(QStringLiteral("d"), rows(fields(), {{1, QStringLiteral("A"), 0}}));
        try {
            report.prepare();
            ADD_FAILURE() << "no error for " << c.body;
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.expected))) << e.message().toStdString();
        }
    }
}

TEST(ReportLayout, MalformedDefinitionsAreRefusedWithTheirReportName)
{
    // Each entry breaks the definition in a different way: an unknown page size, a data band
    // without a dataset, a non-numeric height, an unknown barcode type and XML that is cut off.
    const char* bad[] = {
        "<report name=\"X\"><page size=\"B7\"/></report>",
        "<report name=\"X\"><data name=\"D\" height=\"5\"/></report>",
        "<report name=\"X\"><reportTitle height=\"zehn\"/></report>",
        "<report name=\"X\"><reportTitle height=\"5\"><barcode name=\"B\" type=\"ean99\"/></reportTitle></report>",
        "<report name=\"X\"><reportTitle height=\"5\">",
    };
    for (const char* xml : bad) {
        try {
            // fromXml itself must refuse the definition, before any report is prepared.
            ReportDefinition::fromXml(QByteArray(xml));
            ADD_FAILURE() << xml;
        } catch (const ReportError& e) {
            // Even the cut-off XML must yield a message naming report "X".
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Fehler im Bericht \"X\""))) << e.message().toStdString();
        }
    }
}

TEST(ReportLayout, RecordsOnPagesOfTheirOwnWithPageCounters)
{
    // ProSeite counts Etikett records and resets at each page. startNewPage puts every record on a
    // page of its own.
    Report report(def(R"(
<report name="Etiketten">
  <page size="A6"/>
  <variable name="ProSeite" aggregate="count" band="Etikett" reset="page"/>
  <pageFooter height="5"><text name="Zaehler" x="0" y="0" w="60" h="4">[PAGE#]/[TOTALPAGES]: [ProSeite]</text></pageFooter>
  <data name="Etikett" dataset="d" height="20" startNewPage="1">
    <text name="Nr" x="0" y="0" w="20" h="5">[d."nr"] ([LINE#])</text>
  </data>
</report>)"));
    report.addDataSource(QStringLiteral("d"), rows(fields(), numbered(3)));
    const PreparedReport r = report.prepare();
    ASSERT_EQ(r.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(texts(r, p, "Nr"), QStringList{QStringLiteral("%1 (%1)").arg(p + 1)});
        // One record per page makes the per-page counter 1 on every page. LINE# numbers the
        // records 1 to 3 across pages.
        EXPECT_EQ(texts(r, p, "Zaehler"), QStringList{QStringLiteral("%1/3: 1").arg(p + 1)});
        EXPECT_DOUBLE_EQ(r.find(p, QStringLiteral("Nr"))[0]->rect.top(), 15.0);
    }
}

TEST(ReportLayout, PicturesFromBlobFieldFileAndDefinition)
{
    kvtest::TempDir dir;
    // Encodes a solid 8 x 4 image of the given colour as PNG bytes, for use as a blob, a file or
    // base64 text.
    auto png = [](QColor color) {
        QImage img(8, 4, QImage::Format_RGB32);
        img.fill(color);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return bytes;
    };
    const QString file = dir.write(QStringLiteral("logo.png"), png(Qt::green));
    // The blue PNG is embedded as base64 text inside the picture element.
    const QByteArray inlinePng = png(Qt::blue).toBase64();
    Report report(def((QByteArray(R"(<report name="Bilder"><page size="A5"/>
  <data name="Zeile" dataset="d" height="20">
    <picture name="AusFeld" x="0" y="0" w="16" h="8" field="d.&quot;bild&quot;"/>
    <picture name="AusDatei" x="20" y="0" w="16" h="8" file=")") + file.toUtf8() + R"("/>
    <picture name="Eingebettet" x="40" y="0" w="16" h="8">)" + inlinePng + R"(</picture>
  </data></report>)").constData()));
    // The first row carries a red PNG blob and the second a null value, so AusFeld appears only
    // once.
    report.addDataSource(QStringLiteral("d"), rows({QStringLiteral("bild")}, {{png(Qt::red)}, {QVariant()}}));
    const PreparedReport r = report.prepare();
    const auto field = r.find(0, QStringLiteral("AusFeld"));
    ASSERT_EQ(field.size(), 1u); // an empty blob draws nothing
    EXPECT_EQ(r.images[field[0]->image].pixelColor(1, 1), QColor(Qt::red));
    const auto fromFile = r.find(0, QStringLiteral("AusDatei"));
    ASSERT_EQ(fromFile.size(), 2u);
    // The file picture is drawn in both rows but stored once: both items share the same image
    // index.
    EXPECT_EQ(fromFile[0]->image, fromFile[1]->image); // loaded once
    EXPECT_EQ(r.images[fromFile[0]->image].pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(r.images[r.find(0, QStringLiteral("Eingebettet"))[0]->image].pixelColor(1, 1), QColor(Qt::blue));
    // Three stored images in all: red from the blob, green from the file, blue from the
    // definition.
    EXPECT_EQ(r.images.size(), 3);

    // A picture file that does not exist fails at prepare, not when the definition is parsed.
    Report missing(def(R"(<report name="Bilder"><page size="A5"/><reportTitle height="20">
  <picture name="Logo" x="0" y="0" w="16" h="8" file="/nicht/da.png"/></reportTitle></report>)"));
    try {
        missing.prepare();
        ADD_FAILURE();
    } catch (const ReportError& e) {
        // The message is compared in full: report, object and the path as written in the
        // definition.
        EXPECT_EQ(e.message(), QStringLiteral("Fehler im Bericht \"Bilder\", Objekt \"Logo\": Bild \"/nicht/da.png\" nicht gefunden oder nicht lesbar"));
    }
}
