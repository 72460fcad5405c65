/*
 * Round-trip tests for the barcode renderer. Each symbology and payload is drawn both as a raster
 * image and with vector painting, then read back with the ZXing decoder and compared byte for
 * byte. zxingFormat limits the decoder to the expected symbology. Further tests check the error
 * message for data that cannot be encoded and the check of the linked zint version.
 */
#include "base/Error.h"
#include "core/barcode/Barcode.h"

#include <QPainter>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

namespace {

using kv::BarcodeType;

ZXing::BarcodeFormat zxingFormat(BarcodeType type)
{
    switch (type) {
    case BarcodeType::Code128: return ZXing::BarcodeFormat::Code128;
    case BarcodeType::DataMatrix: return ZXing::BarcodeFormat::DataMatrix;
    case BarcodeType::PDF417: return ZXing::BarcodeFormat::PDF417;
    case BarcodeType::QRCode: return ZXing::BarcodeFormat::QRCode;
    }
    return ZXing::BarcodeFormat::None;
}

// Decodes what was drawn and gives the content bytes (empty when nothing was found).
QByteArray decode(const QImage& drawn, BarcodeType type)
{
    const QImage gray = drawn.convertToFormat(QImage::Format_Grayscale8);
    // ZXing reads the grayscale pixels in place. The row stride is passed explicitly because Qt
    // aligns each scan line to 32 bits.
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(zxingFormat(type));
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return {};
    const ZXing::ByteArray& bytes = result.bytes();
    // bytes() holds the raw content, so control characters such as GS and RS come back unchanged.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

struct BarcodeCase {
    BarcodeType type;
    QByteArray data;
};

// ISO 15434 envelope with format 06 data elements: RS, GS and EOT must survive.
const QByteArray kIso15434 = QByteArray("[)>\x1e" "06\x1dP4711-08\x1dQ250\x1d" "1JUN123456789\x1e\x04");
// The group separators between fields must survive both Code 128 and DataMatrix.
const QByteArray kGs1Like = QByteArray("0104012345678901\x1d" "10LOT42\x1d" "21SER0815");

class BarcodeRoundTrip : public ::testing::TestWithParam<BarcodeCase> {};

TEST_P(BarcodeRoundTrip, RasterDecodesToTheSameBytes)
{
    const BarcodeCase c = GetParam();
    kv::BarcodeOptions options;
    options.scale = 4;
    const QImage image = kv::RenderBarcode(c.type, c.data, options);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(decode(image, c.type), c.data);
}

TEST_P(BarcodeRoundTrip, VectorPaintingDecodesToTheSameBytes)
{
    const BarcodeCase c = GetParam();
    // The default render only supplies the size. Painting into three times that area keeps the
    // aspect ratio and exercises the scaled vector path.
    const QImage probe = kv::RenderBarcode(c.type, c.data);  // for the aspect ratio
    QImage canvas(probe.width() * 3, probe.height() * 3, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        kv::PaintBarcode(painter, QRectF(0, 0, canvas.width(), canvas.height()), c.type, c.data);
    }
    EXPECT_EQ(decode(canvas, c.type), c.data);
}

INSTANTIATE_TEST_SUITE_P(
    Symbologies, BarcodeRoundTrip,
    ::testing::Values(BarcodeCase{BarcodeType::Code128, QByteArray("LS-2026-004711")},
                      BarcodeCase{BarcodeType::Code128, kGs1Like},
                      BarcodeCase{BarcodeType::DataMatrix, kIso15434},
                      BarcodeCase{BarcodeType::DataMatrix, kGs1Like},
                      BarcodeCase{BarcodeType::PDF417, kIso15434},
                      BarcodeCase{BarcodeType::QRCode, QByteArray("https://kordavent.example/ls/4711")}));

TEST(Barcode, InvalidDataGivesZintMessage)
{
    try {
        // Code 128 cannot carry characters beyond Latin-1 bytes in this form.
        kv::RenderBarcode(BarcodeType::Code128, QByteArray(200, 'x') + QByteArray(200, 'y'));
        FAIL() << "no error";
    } catch (const kv::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Barcode konnte nicht erzeugt werden: "))) << e.message().toStdString();
        // The prefix is 37 characters, so more than 40 means zint's own reason has been appended.
        EXPECT_GT(e.message().size(), 40);
    }
    // Empty data is refused as well.
    EXPECT_THROW(kv::RenderBarcode(BarcodeType::QRCode, QByteArray()), kv::Error);
}

TEST(ZintVersion, LinkedLibraryIsAccepted)
{
    // The version is one number, major*10000 + minor*100 + patch, so dividing by 100 gives the
    // series: 21109 / 100 = 211 for 2.11.x.
    EXPECT_EQ(kv::ZintVersion() / 100, kv::kZintSeries);
    EXPECT_NO_THROW(kv::CheckZintVersion());
}

TEST(ZintVersion, OtherSeriesIsRefusedNamingTheFoundVersion)
{
    struct Case { int version; const char* text; };
    // 21200, 21003 and 30001 each belong to a series other than 211, and each is refused with its
    // version spelled out as a dotted string.
    for (const Case c : {Case{21200, "2.12.0"}, Case{21003, "2.10.3"}, Case{30001, "3.0.1"}}) {
        try {
            kv::CheckZintVersion(c.version);
            ADD_FAILURE() << c.version;
        } catch (const kv::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Incorrect zint.dll version: gefunden wurde zint %1, benötigt wird 2.11.x.")
                                       .arg(QString::fromLatin1(c.text)));
        }
    }
    // Any patch within 2.11 is accepted.
    EXPECT_NO_THROW(kv::CheckZintVersion(21109));
}

} // namespace
