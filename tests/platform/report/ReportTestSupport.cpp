/*
 * Helpers for the report tests. `run` starts an external program and returns its standard output,
 * and the PDF helpers use it to read text, fonts and page count back from an exported PDF with the
 * poppler command-line tools. `decodeItem` cuts the area of one prepared item out of a rendered
 * page, turns it into 8-bit gray and lets ZXing search it for one of four barcode formats.
 * `sampleDeliveryNote` loads the delivery note definition from the source tree. It feeds that
 * definition one header row under data source "ls" and the requested number of position rows under
 * "pos", cycled from nine demo articles.
 */
#include "ReportTestSupport.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>

#include <ZXing/ReadBarcode.h>

namespace reporttest {

// Any failure gives an empty array: no finish within 60 s, a crash, or a non-zero exit code.
// Callers therefore cannot tell a failed run from a program that printed nothing.
QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

QString pdfText(const QString& pdf)
{
    // "-layout" keeps the column arrangement, and "-" as output file sends the text to standard
    // output, where run collects it.
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

QString pdfFonts(const QString& pdf)
{
    return QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdf}));
}

int pdfPages(const QString& pdf)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    // pdfinfo prints a line such as "Pages:   3", which gives 3. If no such line exists, including
    // after a failed run, the result is -1.
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

Decoded decodeItem(const QImage& page, double dpi, const kv::report::PreparedItem& item)
{
    // Item rectangles are in millimetres; at 300 dpi this is 300 / 25.4 ≈ 11.81 pixels per mm.
    const double px = dpi / 25.4;
    // Each side grows by 4 mm so the quiet zone is included. A 20 x 20 mm item becomes a 28 x 28
    // mm crop, about 331 pixels square at 300 dpi.
    const QRectF area = item.rect.adjusted(-4, -4, 4, 4);
    const QImage gray = page.copy(QRectF(area.x() * px, area.y() * px, area.width() * px, area.height() * px).toRect())
                            .convertToFormat(QImage::Format_Grayscale8);
    // Grayscale8 matches ZXing's Lum format at one byte per pixel. The stride is passed explicitly
    // because QImage pads scan lines, so bytesPerLine can exceed the width.
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    // Only these four formats are searched; their ZXing names are what Decoded::format receives.
    hints.setFormats(ZXing::BarcodeFormat::DataMatrix | ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::PDF417
                     | ZXing::BarcodeFormat::QRCode);
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    // When no symbol is found, the result has an empty format and empty bytes.
    if (!r.isValid())
        return {};
    const ZXing::ByteArray& b = r.bytes();
    // The bytes are the raw payload rather than a text decoding, so binary content such as
    // DataMatrix control characters survives.
    return {QString::fromLatin1(ZXing::ToString(r.format())), QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()))};
}

kv::report::Report sampleDeliveryNote(int positions)
{
    using kv::report::Report;
    // The layout comes from the source tree through the KV_SOURCE_DIR macro, so these tests depend
    // on that resource file.
    Report report(kv::report::ReportDefinition::fromFile(QStringLiteral(KV_SOURCE_DIR "/resources/reports/lieferschein.xml")));
    report.addDataSource(QStringLiteral("ls"), rows(
        {QStringLiteral("lieferscheinnr"), QStringLiteral("datum"), QStringLiteral("kdnr"), QStringLiteral("name1"),
         QStringLiteral("name2"), QStringLiteral("strasse"), QStringLiteral("plz"), QStringLiteral("ort"),
         QStringLiteral("bestellnr"), QStringLiteral("bestelldatum"), QStringLiteral("auftragsnr"), QStringLiteral("ladenr"),
         QStringLiteral("spedition"), QStringLiteral("lief_name"), QStringLiteral("lief_zusatz"), QStringLiteral("lief_strasse"),
         QStringLiteral("lief_ort"), QStringLiteral("gewicht"), QStringLiteral("lieferantennr")},
        {{260117, QDate(2026, 2, 9), 100001, QStringLiteral("Autoteile Süd GmbH"), QStringLiteral("Einkauf Verpackung"),
          QStringLiteral("Industriestraße 40"), QStringLiteral("85055"), QStringLiteral("Ingolstadt"), QStringLiteral("4500012345"),
          QDate(2026, 1, 19), 26001, QStringLiteral("LL 260042"), QStringLiteral("Spedition Nordlicht GmbH"),
          QStringLiteral("Autoteile Süd GmbH"), QStringLiteral("Werk 2 - Wareneingang"), QStringLiteral("Am Flugfeld 9"),
          QStringLiteral("85098 Großmehring"), 486.5, QStringLiteral("71840")}}));
    // One demo article, with fields in the same order as the "pos" field list below.
    struct Pos { const char* art; const char* kart; const char* text; int menge; const char* einheit; const char* pm; int packst; };
    static const Pos demo[] = {
        {"FS-4711-03", "A 221 540 12 00", "Faltschachtel FEFCO 0201, 400 x 300 x 200 mm, 2.40 BC, braun, zweifarbig bedruckt", 2400, "Stk", "Palette 1200 x 800, 4 Lagen", 4},
        {"ET-1002-17", "A 221 540 13 00", "Haftetikett 100 x 150 mm, Thermotransfer, permanent haftend", 12000, "Stk", "Rolle, Kern 76 mm", 12},
        {"KLT-E-6428", "KLT 6428 E", "Einlage für KLT 6428, Wellpappe, 8 Fächer", 1500, "Stk", "Karton", 6},
        {"FS-4712-01", "A 221 540 14 00", "Faltschachtel mit Stülpdeckel, 300 x 200 x 150 mm", 1800, "Stk", "Palette 1200 x 800", 3},
        {"ZW-0815-00", "A 221 540 20 00", "Zwischenlage Wellpappe 1160 x 760 mm", 600, "Stk", "", 1},
        {"ET-1005-02", "A 221 540 15 00", "VDA-Warenanhänger DIN A5, Papier 80 g/m², perforiert", 5000, "Stk", "Karton", 5},
        {"PB-2210-00", "A 221 540 30 00", "Polsterbeutel 250 x 350 mm, Luftpolsterfolie, mit Klebeverschluss", 3000, "Stk", "Karton", 6},
        {"KT-9000-11", "A 221 540 31 00", "Kantenschutzwinkel 50 x 50 x 1160 mm, Hartpappe", 800, "Stk", "Bund", 8},
        {"FS-4720-05", "A 221 540 32 00", "Faltschachtel FEFCO 0427 mit Aufdruck „Vorsicht Glas“, 250 x 180 x 90 mm", 4200, "Stk", "Palette 1200 x 800", 7},
    };
    std::vector<QVariantList> posRows;
    // Positions cycle through the nine demo rows and are numbered in steps of ten. With 12
    // positions, numbers run 10 to 120 and the last three repeat the first three articles. Zero or
    // a negative count gives an empty "pos" source.
    for (int i = 0; i < positions; ++i) {
        const Pos& p = demo[i % 9];
        posRows.push_back({(i + 1) * 10, QString::fromUtf8(p.art), QString::fromUtf8(p.kart), QString::fromUtf8(p.text), p.menge,
                           QString::fromUtf8(p.einheit), QString::fromUtf8(p.pm), p.packst});
    }
    report.addDataSource(QStringLiteral("pos"), rows(
        {QStringLiteral("posnr"), QStringLiteral("artikelnr"), QStringLiteral("kundenartikel"), QStringLiteral("bezeichnung"),
         QStringLiteral("menge"), QStringLiteral("einheit"), QStringLiteral("packmittel"), QStringLiteral("packstuecke")},
        std::move(posRows)));
    return report;
}

} // namespace reporttest
