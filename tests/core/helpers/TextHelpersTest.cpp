/*
 * Table-driven tests for the text helpers: reading name=value lines, checking for digits, number
 * text that ignores the locale, padding, folder checks, comma lists, a path-based XML value
 * lookup, ampersand escaping and prompt line breaks. The loops stream each row's input into the
 * failure message, so a failing case can be identified.
 */
#include "core/helpers/TextHelpers.h"
#include "base/Prompts.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(ValueOfName, FirstMatchingLineIgnoringCase)
{
    const QStringList lines{QStringLiteral("HOSTNAME=falsch"), QStringLiteral("host = nicht"),
                            QStringLiteral("Host=  mail.example.org  "), QStringLiteral("HOST=zweiter")};
    // HOSTNAME and 'host ' (with its space) do not match, so the name must equal the key apart
    // from case. The value is trimmed, and the later HOST line is never reached.
    EXPECT_EQ(ValueOfName(lines, QStringLiteral("host")), u"mail.example.org");
    EXPECT_EQ(ValueOfName(lines, QStringLiteral("port")), QString());
    // A single string is split into lines at either CRLF or LF.
    EXPECT_EQ(ValueOfName(QStringLiteral("a=1\r\nB=2\nc=3"), QStringLiteral("b")), u"2");
    // Only the first '=' separates name and value, so the rest of the path is kept.
    EXPECT_EQ(ValueOfName(QStringLiteral("pfad=C:\\a=b"), QStringLiteral("PFAD")), u"C:\\a=b");
}

TEST(ValueOfName, ValueIsCutTo255CharactersBeforeTrimming)
{
    const QString value = QString(254, u'x') + QStringLiteral(" yz");
    // 254 x's, a space and 'yz' make 257 characters. Cutting to 255 keeps the x's and the space,
    // and trimming then drops the space.
    EXPECT_EQ(ValueOfName(QStringList{QStringLiteral("k=") + value}, QStringLiteral("k")), QString(254, u'x'));
    const QString longValue(300, u'a');
    EXPECT_EQ(ValueOfName(QStringList{QStringLiteral("k=") + longValue}, QStringLiteral("k")).size(), 255);
}

TEST(IsDigits, Table)
{
    const struct {
        const char* text;
        bool digits;
    } cases[] = {{"", false}, {"   ", false}, {"0", true}, {"0123456789", true}, {" 12", false},
                 {"12 ", false}, {"1.5", false}, {"-1", false}, {"١٢", false}, {"12a", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsDigits(QString::fromUtf8(c.text)), c.digits) << c.text;
}

TEST(FloatToSqlText, PointAndTwoDecimalsWhateverTheLocale)
{
    EXPECT_EQ(FloatToSqlText(1234.5), u"1234.50");
    // Printf-style %.2f would give 1.00 here and -2.67 below, because both values lie just under
    // the halfway point in binary. The helper rounds them away from zero instead.
    EXPECT_EQ(FloatToSqlText(1.005), u"1.01");
    EXPECT_EQ(FloatToSqlText(-2.675), u"-2.68");
    // A value that rounds to zero gives '0.00', never '-0.00'.
    EXPECT_EQ(FloatToSqlText(-0.001), u"0.00");
    EXPECT_EQ(FloatToSqlText(1e9), u"1000000000.00");
}

TEST(PadLeftFitRight, EdgeCases)
{
    const struct {
        const char* text;
        const char* fill;
        int length;
        const char* padLeft;
        const char* fitRight;
    } cases[] = {
        {"42", "0", 5, "00042", "42000"},
        {"12345", "0", 3, "12345", "123"},     // PadLeft never cuts, FitRight does
        {"abc", " ", 3, "abc", "abc"},
        {"", "*", 2, "**", "**"},
        {"7", "ab", 4, "abab7", "7abab"},     // a longer fill is put on whole
        {"xyz", "", 6, "xyz", "xyz"},           // no fill: no endless loop
        {"xyz", "-", 0, "xyz", ""},
        {"xyz", "-", -3, "xyz", ""},
    };
    // PadLeft adds whole copies of the fill on the left and never shortens. FitRight first cuts a
    // longer text to the length, then pads on the right with whole fills. So '7' with fill 'ab'
    // and length 4 grows to five characters on either side. An empty fill adds nothing, and a
    // length of zero or less gives FitRight an empty result.
    for (const auto& c : cases) {
        EXPECT_EQ(PadLeft(QString::fromUtf8(c.text), QString::fromUtf8(c.fill), c.length),
                  QString::fromUtf8(c.padLeft))
            << c.text << "/" << c.fill << "/" << c.length;
        EXPECT_EQ(FitRight(QString::fromUtf8(c.text), QString::fromUtf8(c.fill), c.length),
                  QString::fromUtf8(c.fitRight))
            << c.text << "/" << c.fill << "/" << c.length;
    }
}

TEST(FolderExists, FoldersWithAndWithoutSeparator)
{
    kvtest::TempDir dir;
    const QString folder = dir.file(QStringLiteral("Export"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = dir.write(QStringLiteral("datei.txt"), "x");
    EXPECT_TRUE(FolderExists(folder));
    // A trailing slash or backslash is accepted.
    EXPECT_TRUE(FolderExists(folder + u'/'));
    EXPECT_TRUE(FolderExists(folder + u'\\'));
    EXPECT_FALSE(FolderExists(dir.file(QStringLiteral("fehlt"))));
    // A path to a file is not a folder, and an empty path is rejected.
    EXPECT_FALSE(FolderExists(file));
    EXPECT_FALSE(FolderExists(QString()));
}

TEST(InCommaList, Table)
{
    const QString list = QStringLiteral("lieferantennr,LIEFERANTENNR2,bezeichnung");
    EXPECT_TRUE(InCommaList(QStringLiteral("lieferantennr"), list));
    EXPECT_TRUE(InCommaList(QStringLiteral("Lieferantennr2"), list));
    EXPECT_TRUE(InCommaList(QStringLiteral("BEZEICHNUNG"), list));
    EXPECT_FALSE(InCommaList(QStringLiteral("lieferant"), list));
    // The needle must equal a whole item apart from case, so a prefix fails, and so does text that
    // spans a comma.
    EXPECT_FALSE(InCommaList(QStringLiteral("nr,LIEFERANTENNR2"), list));
    EXPECT_FALSE(InCommaList(QStringLiteral("x"), QString()));
    // An empty needle matches the empty item between two commas.
    EXPECT_TRUE(InCommaList(QString(), QStringLiteral("a,,b")));
}

// The third item is spelled in lower case and has no QUANTITY. The collection cases below rely on
// both facts.
const char* const kOrder = R"(<?xml version="1.0"?>
<ORDER version="1.0" type="standard">
  <ORDER_HEADER>
    <ORDER_INFO>
      <ORDER_ID>PO-4711</ORDER_ID>
      <ORDER_DATE>2026-12-01</ORDER_DATE>
      <PARTIES>
        <PARTY>
          <PARTY_ID type="buyer_specific">K-100</PARTY_ID>
          <PARTY_ID type="supplier_specific">55</PARTY_ID>
          <ADDRESS><NAME>Müller &amp; Söhne</NAME><ZIP>80331</ZIP></ADDRESS>
        </PARTY>
      </PARTIES>
      <REMARK/>
    </ORDER_INFO>
  </ORDER_HEADER>
  <ORDER_ITEM_LIST>
    <ORDER_ITEM><LINE_ITEM_ID>1</LINE_ITEM_ID><QUANTITY>100</QUANTITY></ORDER_ITEM>
    <ORDER_ITEM><LINE_ITEM_ID>2</LINE_ITEM_ID><QUANTITY>250</QUANTITY></ORDER_ITEM>
    <order_item><LINE_ITEM_ID>3</LINE_ITEM_ID></order_item>
  </ORDER_ITEM_LIST>
  <ORDER_SUMMARY><TOTAL_ITEM_NUM>3</TOTAL_ITEM_NUM></ORDER_SUMMARY>
</ORDER>)";

TEST(XmlTagValue, PathsAttributesAndCollections)
{
    const QString xml = QString::fromUtf8(kOrder);
    const struct {
        const char* path;
        const char* value;
    } cases[] = {
        {"ORDER,ORDER_HEADER,ORDER_INFO,ORDER_ID", "PO-4711"},
        {"order,order_header,order_info,order_date", "2026-12-01"},       // names ignore case
        {"ORDER_INFO,ORDER_ID", "PO-4711"},                                // any depth
        {"PARTY,PARTY_ID", "K-100"},                                       // first of its name
        {"PARTY,PARTY_ID type=\"supplier", "55"},                          // attribute start
        {"PARTY,PARTY_ID type=\"nobody", ""},
        {"ADDRESS,NAME", "Müller & Söhne"},                                // &amp; becomes &
        {"ORDER_ITEM_LIST,ORDER_ITEM*,LINE_ITEM_ID", "1\n2\n3"},           // all of them, one per line
        {"ORDER_ITEM*,QUANTITY", "100\n250"},
        {"PARTY_ID*", "K-100\n55"},
        {"ORDER_INFO,REMARK", ""},
        {"ORDER_HEADER,ORDER_SUMMARY", ""},                                // not inside the header
        {"ORDER_SUMMARY,TOTAL_ITEM_NUM", "3"},
        {"ORDER_I", ""},                                                   // no prefix matches
        {"", ""},
    };
    // A path is a comma list of element names. Each step searches inside the previous match at any
    // depth and takes the first element whose name matches apart from case. A trailing '*' returns
    // every match, one per line, and an item lacking the inner element adds no line. Text after a
    // name must begin that element's attributes.
    for (const auto& c : cases)
        EXPECT_EQ(XmlTagValue(xml, QString::fromUtf8(c.path)), QString::fromUtf8(c.value)) << c.path;
}

TEST(XmlTagValue, NestedElementOfTheSameNameIsPartOfTheContent)
{
    const QString xml = QStringLiteral("<A><B>x<B>y</B>z</B><B>w</B></A>");
    // The value of the first B runs to its own matching close tag, so the inner B stays part of
    // the content.
    EXPECT_EQ(XmlTagValue(xml, QStringLiteral("A,B")), u"x<B>y</B>z");
    EXPECT_EQ(XmlTagValue(xml, QStringLiteral("A,B*")), u"x<B>y</B>z\nw");
    // An element with no closing tag gives an empty result.
    EXPECT_EQ(XmlTagValue(QStringLiteral("<A><B>offen</A>"), QStringLiteral("A,B")), QString());
}

TEST(XmlEscapeAmp, Table)
{
    EXPECT_EQ(XmlEscapeAmp(QStringLiteral("A & B")), u"A &amp; B");
    EXPECT_EQ(XmlEscapeAmp(QStringLiteral("A &amp; B")), u"A &amp; B");
    // Every '&' that does not already begin '&amp;' is escaped, so other entities such as '&lt;'
    // are escaped as well.
    EXPECT_EQ(XmlEscapeAmp(QStringLiteral("&&amp;&")), u"&amp;&amp;&amp;");
    EXPECT_EQ(XmlEscapeAmp(QStringLiteral("&lt;")), u"&amp;lt;");
    EXPECT_EQ(XmlEscapeAmp(QString()), QString());
}

TEST(AlertLineBreaks, BrInAnyCaseThenTilde)
{
    // Both '<BR>' in any case and '~' become newlines.
    EXPECT_EQ(PromptLineBreaks(QStringLiteral("Zeile 1<BR>Zeile 2~Zeile 3<br>")), u"Zeile 1\nZeile 2\nZeile 3\n");
    EXPECT_EQ(PromptLineBreaks(QStringLiteral("<Br>")), u"\n");
    EXPECT_EQ(PromptLineBreaks(QStringLiteral("ohne")), u"ohne");
}

} // namespace
