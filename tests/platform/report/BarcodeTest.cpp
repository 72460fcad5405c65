// Barcodes drawn on the page and read back with zxing from the rendered image.
#include "ReportTestSupport.h"

#include "platform/report/Render.h"

#include <gtest/gtest.h>

using namespace kv::report;

namespace {

// Builds a one-barcode label. The page is 105 x 74 mm with 5 mm margins, and the report title
// holds a barcode named "Code" at x 10, y 5. The barcode's text is the template [Inhalt], so the
// content is not written into the XML. It arrives through the variable Inhalt and passes through
// expression evaluation before it reaches the encoder. This keeps control bytes and quotes out of
// the XML. w and h go in through QByteArray::number, so fractional sizes reach the definition as
// written.
PreparedReport labelWith(const char* type, const QByteArray& content, double w, double h)
{
    Report report(reporttest::def((QByteArray(R"(<report name="Etikett"><page width="105" height="74" left="5" top="5" right="5" bottom="5"/>
  <reportTitle height="60"><barcode name="Code" x="10" y="5" w=")") + QByteArray::number(w) + "\" h=\"" + QByteArray::number(h)
        + "\" type=\"" + type + "\">[Inhalt]</barcode></reportTitle></report>").constData()));
    // fromLatin1 maps each byte to the code point of the same value. Control bytes such as RS, GS
    // and EOT therefore arrive in the variable as single characters, and the item's data can later
    // be compared byte for byte with the input.
    report.setVariable(QStringLiteral("Inhalt"), QString::fromLatin1(content));
    return report.prepare();
}

} // namespace

TEST(ReportBarcodes, DecodeBackFromTheRenderedPage)
{
    // ISO/IEC 15434 message: RS, GS and EOT must reach the symbol unchanged.
    const QByteArray iso15434 = QByteArray("[)>\x1E" "06\x1DV71840\x1D" "16K260117\x1D" "1JUN123456789000001\x1E\x04");
    // type is the name used in the definition, zxing is the format name the decoder reports, and w
    // and h are the symbol size in millimetres.
    struct Case { const char* type; const char* zxing; QByteArray content; double w, h; };
    const Case cases[] = {
        {"datamatrix", "DataMatrix", iso15434, 25, 25},
        {"code128", "Code128", QByteArray("1JUN123456789000001"), 80, 15},
        {"pdf417", "PDF417", QByteArray("$)>#07%VDA4902\\BMW_V01\\ING1    \\A12  "), 85, 25},
        {"qr", "QRCode", QByteArray("LS 260117 / Autoteile Sued"), 25, 25},
    };
    for (const Case& c : cases) {
        // The item data is checked before any rendering, so a mismatch here lies in template
        // evaluation, not in drawing or decoding.
        const PreparedReport r = labelWith(c.type, c.content, c.w, c.h);
        const auto items = r.find(0, QStringLiteral("Code"));
        // ASSERT stops the whole test, so the later cases do not run if one barcode is missing or
        // duplicated. find returns every item named "Code" on page 0.
        ASSERT_EQ(items.size(), 1u) << c.type;
        EXPECT_EQ(items[0]->data, c.content) << c.type;
        // The page is rendered at 300, and the same 300 goes to decodeItem together with the item,
        // so that it reads the area of that item in the image.
        const auto found = reporttest::decodeItem(RenderPageImage(r, 0, 300), 300, *items[0]);
        EXPECT_EQ(found.format, QLatin1String(c.zxing));
        // On a mismatch the decoded bytes are printed as hex, because control bytes do not show as
        // text.
        EXPECT_EQ(found.bytes, c.content) << c.type << ": " << found.bytes.toHex(' ').toStdString();
    }
}

TEST(ReportBarcodes, ControlCharacterNamesInDefinitionsBecomeBytes)
{
    // The definition writes the control bytes by name ({RS}, {GS}, {EOT}) and the leading
    // characters as the quoted string expression ['[)>']. The expected bytes show that each name
    // becomes exactly one byte and that [Teil] is replaced by the variable between them.
    Report report(reporttest::def(R"(<report name="Etikett"><page width="80" height="80" left="5" top="5" right="5" bottom="5"/>
  <reportTitle height="60"><barcode name="Code" x="10" y="5" w="30" h="30" type="datamatrix">['[)>']{RS}06{GS}P[Teil]{RS}{EOT}</barcode></reportTitle></report>)"));
    report.setVariable(QStringLiteral("Teil"), QStringLiteral("A2215401200"));
    const PreparedReport r = report.prepare();
    const QByteArray expected("[)>\x1E" "06\x1DPA2215401200\x1E\x04");
    // The prepared data must already hold the bytes, not the names, before the symbol is encoded.
    EXPECT_EQ(r.find(0, QStringLiteral("Code"))[0]->data, expected);
    const auto found = reporttest::decodeItem(RenderPageImage(r, 0, 300), 300, *r.find(0, QStringLiteral("Code"))[0]);
    EXPECT_EQ(found.format, QStringLiteral("DataMatrix"));
    EXPECT_EQ(found.bytes, expected);
}

TEST(ReportBarcodes, EmptyContentDrawsNoSymbol)
{
    // With empty content the barcode object produces no prepared item at all, so find returns an
    // empty list.
    const PreparedReport r = labelWith("datamatrix", QByteArray(), 25, 25);
    EXPECT_TRUE(r.find(0, QStringLiteral("Code")).empty());
    // A hand-made item stands only for its rect: the place where the symbol would be. The title
    // starts at the 5 mm top margin and the object sits at x 10, y 5, giving left 5 + 10 = 15 and
    // top 5 + 5 = 10 at 25 x 25 mm. Nothing is decoded there, so the format stays empty.
    PreparedItem where;
    where.rect = QRectF(15, 10, 25, 25);
    EXPECT_TRUE(reporttest::decodeItem(RenderPageImage(r, 0, 300), 300, where).format.isEmpty());
}

TEST(ReportBarcodes, SampleDeliveryNoteCodesDecode)
{
    // The sample delivery note holds two codes, a Data Matrix named LieferscheinCode and a Code
    // 128 named LieferscheinBarcode. Both must fit on a single page.
    Report report = reporttest::sampleDeliveryNote();
    const PreparedReport r = report.prepare();
    ASSERT_EQ(r.pageCount(), 1);
    // The page is rendered once and decoded twice, each time within the rect of one item.
    const QImage page = RenderPageImage(r, 0, 300);
    const auto dm = reporttest::decodeItem(page, 300, *r.find(0, QStringLiteral("LieferscheinCode"))[0]);
    const auto c128 = reporttest::decodeItem(page, 300, *r.find(0, QStringLiteral("LieferscheinBarcode"))[0]);
    EXPECT_EQ(dm.format, QStringLiteral("DataMatrix"));
    // The Data Matrix carries the same RS/GS/EOT envelope as the first test, with more data
    // elements.
    EXPECT_EQ(dm.bytes, QByteArray("[)>\x1E" "06\x1DV71840\x1D" "16K260117\x1D" "1K4500012345\x1D" "7Q486,5KG\x1E\x04"));
    EXPECT_EQ(c128.format, QStringLiteral("Code128"));
    EXPECT_EQ(c128.bytes, QByteArray("260117"));
}
