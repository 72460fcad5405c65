// A 1,000-page list and 500 A5 labels (DataMatrix + Code 128) to PDF through the report
// engine, against the floor: the same texts and symbols painted directly with QPainter
// into QPdfWriter at the same positions.
#include "platform/report/Barcode.h"
#include "platform/report/Engine.h"
#include "platform/report/Render.h"
#include "platform/report/TextMeasure.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "../support/Runner.h"

#include <benchmark/benchmark.h>

using namespace kv::report;

namespace {

// A function-local static, so one directory is created on first use and removed with its PDFs when
// the process ends.
QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A4, margins 15, header 10 mm and footer 8 mm leave 249 mm: 49 rows of 5 mm per page.
constexpr int kRowsPerPage = 49;
// Full size is 1,000 pages; a smoke run prints 3.
const int kListPages = kvbench::Sized(1000, 3);
// 49 rows times 1,000 pages gives 49,000 records, exactly enough to fill the last page.
const int kListRows = kRowsPerPage * kListPages;

// The page header and footer repeat on every page. The data band draws one record per 5 mm row
// from dataset d, and the footer needs the total page count.
const char* kListXml = R"(
<report name="Artikelliste" title="Artikelliste">
  <page size="A4" left="15" top="15" right="15" bottom="15"/>
  <pageHeader height="10"><text name="Kopf" x="0" y="0" w="180" h="6" size="11" style="bold">Artikelliste</text></pageHeader>
  <pageFooter height="8"><text name="Seite" x="120" y="2" w="60" h="4" size="8" align="right">Seite [PAGE#] von [TOTALPAGES]</text></pageFooter>
  <data name="Zeile" dataset="d" height="5">
    <text name="Nr" x="0" y="0.5" w="15" h="4" size="8">[d."nr"]</text>
    <text name="Artikel" x="16" y="0.5" w="30" h="4" size="8">[d."artikel"]</text>
    <text name="Bezeichnung" x="47" y="0.5" w="80" h="4" size="8">[d."bezeichnung"]</text>
    <text name="Menge" x="128" y="0.5" w="22" h="4" size="8" align="right" format="#,##0">[d."menge"]</text>
    <text name="Preis" x="151" y="0.5" w="29" h="4" size="8" align="right">[FormatFloat('#,##0.00', d."preis")] EUR</text>
  </data>
</report>)";

// For i = 1000: 1000 % 997 = 3 and 1000 % 13 = 12, so the result is "FS-4003-12".
QString article(int i) { return QStringLiteral("FS-%1-%2").arg(4000 + i % 997).arg(i % 13, 2, 10, QLatin1Char('0')); }
// For i = 5 this gives "Faltschachtel 205 x 105 x 55 mm, braun".
QString description(int i) { return QStringLiteral("Faltschachtel %1 x %2 x %3 mm, braun").arg(200 + i % 300).arg(100 + i % 200).arg(50 + i % 100); }
// Ranges from 100 to 25,099. For i = 1000: 100 + 37000 % 25000 = 12,100.
int quantity(int i) { return 100 + (i * 37) % 25000; }
// Ranges from 0.05 to 172.877. For i = 10 it is 0.05 + 1.73 = 1.78.
double price(int i) { return 0.05 + (i % 1000) * 0.173; }

std::unique_ptr<UserDataSet> listData()
{
    return std::make_unique<UserDataSet>(
        QStringList{QStringLiteral("nr"), QStringLiteral("artikel"), QStringLiteral("bezeichnung"), QStringLiteral("menge"), QStringLiteral("preis")},
        [] { return kListRows; },
        [](const QString& field, int rec) -> QVariant {
            // The five field names start with distinct letters, so the first character is enough
            // to choose. Any other name falls through to the price. rec counts from 0, so nr runs
            // from 1.
            switch (field[0].unicode()) {
            case 'n': return rec + 1;
            case 'a': return article(rec);
            case 'b': return description(rec);
            case 'm': return quantity(rec);
            default: return price(rec);
            }
        });
}

void BM_ListPdf_Report(benchmark::State& state)
{
    const QString path = tempDir().filePath(QStringLiteral("liste_bericht.pdf"));
    for (auto _ : state) {
        // Each iteration parses the definition, prepares every page and writes the PDF, so all
        // three steps are timed.
        Report report(ReportDefinition::fromXml(kListXml));
        report.addDataSource(QStringLiteral("d"), listData());
        const PreparedReport r = report.prepare();
        // A page count other than kListPages means the rows per page differ from the 49 the floor
        // draws.
        if (r.pageCount() != kListPages)
            state.SkipWithError("unexpected page count");
        ExportPdf(r, path);
    }
}

void drawText(QPainter& p, double px, const QRectF& mm, int flags, const QString& text)
{
    // Scales a millimetre rectangle into device units with the same factor for position and size.
    p.drawText(QRectF(mm.x() * px, mm.y() * px, mm.width() * px, mm.height() * px), flags, text);
}

void BM_ListPdf_Floor(benchmark::State& state)
{
    const QString path = tempDir().filePath(QStringLiteral("liste_direkt.pdf"));
    FontStyle body;
    body.size = 8;
    FontStyle head;
    head.size = 11;
    head.bold = true;
    // The fonts come from the engine's own ToQFont, so both sides shape text with the same fonts.
    const QFont bodyFont = ToQFont(body), headFont = ToQFont(head);
    const QLocale german(QLocale::German);
    for (auto _ : state) {
        QPdfWriter writer(path);
        // At 1200 dpi, one millimetre is 1200 / 25.4 ≈ 47.24 device units.
        writer.setResolution(1200);
        // With zero margins, the painter works in page coordinates. Every position therefore adds
        // the definition's 15 mm margin to its own x and y.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(QPageSize(QPageSize::A4));
        const double px = 1200 / 25.4;
        QPainter p(&writer);
        int rec = 0;
        for (int page = 0; page < kListPages; ++page) {
            if (page > 0)
                writer.newPage();
            p.setFont(headFont);
            drawText(p, px, QRectF(15, 15, 180, 6), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Artikelliste"));
            p.setFont(bodyFont);
            for (int row = 0; row < kRowsPerPage; ++row, ++rec) {
                // 15 mm top margin plus the 10 mm header, 5 mm per row, and the text's 0.5 mm
                // offset. Row 2 lands at 35.5 mm.
                const double y = 25 + row * 5 + 0.5;
                // Each x is 15 plus the definition's x: 0→15, 16→31, 47→62, 128→143 and 151→166.
                drawText(p, px, QRectF(15, y, 15, 4), Qt::AlignLeft | Qt::AlignTop, QString::number(rec + 1));
                drawText(p, px, QRectF(31, y, 30, 4), Qt::AlignLeft | Qt::AlignTop, article(rec));
                drawText(p, px, QRectF(62, y, 80, 4), Qt::AlignLeft | Qt::AlignTop, description(rec));
                // The German locale groups thousands with a dot, as the format #,##0 does: 12,100
                // prints as "12.100".
                drawText(p, px, QRectF(143, y, 22, 4), Qt::AlignRight | Qt::AlignTop, german.toString(quantity(rec)));
                drawText(p, px, QRectF(166, y, 29, 4), Qt::AlignRight | Qt::AlignTop, german.toString(price(rec), 'f', 2) + QStringLiteral(" EUR"));
            }
            // The footer starts at 297 − 15 − 8 = 274 mm; adding its y of 2 gives 276. Its x is 15
            // + 120 = 135.
            drawText(p, px, QRectF(135, 276, 60, 4), Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("Seite %1 von %2").arg(page + 1).arg(kListPages));
        }
    }
}

// Full size is 500 labels; a smoke run prints 3.
const int kLabels = kvbench::Sized(500, 3);

// Landscape A5 is 210 × 148 mm. startNewPage puts each record on its own page, and the DataMatrix
// text joins part, quantity and plate between the placeholders.
const char* kLabelXml = R"(
<report name="Warenanhaenger" title="Warenanhänger">
  <page size="A5" orientation="landscape" left="8" top="8" right="8" bottom="8"/>
  <data name="Etikett" dataset="w" height="132" startNewPage="1">
    <text name="Titel" x="0" y="0" w="120" h="8" size="14" style="bold">Warenanhänger</text>
    <text name="Teil" x="0" y="12" w="120" h="6" size="11">Sachnummer [w."teil"]</text>
    <text name="Menge" x="0" y="20" w="120" h="6" size="11">Füllmenge [w."menge"] Stk</text>
    <text name="LP" x="0" y="28" w="120" h="6" size="11">[w."lp"]</text>
    <barcode name="Code128" x="0" y="40" w="120" h="20" type="code128">[w."lp"]</barcode>
    <barcode name="DataMatrix" x="140" y="0" w="45" h="45" type="datamatrix">['[)>']{RS}06{GS}P[w."teil"]{GS}Q[w."menge"]{GS}[w."lp"]{RS}{EOT}</barcode>
  </data>
</report>)";

// part(5) gives "A2215410005", and plate(5) gives "1JUN123456789000005".
QString part(int i) { return QStringLiteral("A22154%1").arg(10000 + i); }
QString plate(int i) { return QStringLiteral("1JUN123456789%1").arg(i, 6, 10, QLatin1Char('0')); }
// Ranges from 50 to 449.
int fill(int i) { return 50 + i % 400; }

void BM_LabelsPdf_Report(benchmark::State& state)
{
    const QString path = tempDir().filePath(QStringLiteral("etiketten_bericht.pdf"));
    for (auto _ : state) {
        Report report(ReportDefinition::fromXml(kLabelXml));
        report.addDataSource(QStringLiteral("w"), std::make_unique<UserDataSet>(
            QStringList{QStringLiteral("teil"), QStringLiteral("menge"), QStringLiteral("lp")}, [] { return kLabels; },
            [](const QString& field, int rec) -> QVariant {
                return field == QLatin1String("teil") ? QVariant(part(rec)) : field == QLatin1String("menge") ? QVariant(fill(rec)) : QVariant(plate(rec));
            }));
        // No page count check is made here; every label is drawn on its own page.
        ExportPdf(report.prepare(), path);
    }
}

// Maps the shape's units onto the target, anchored at the top left. With square set, both axes
// take the smaller scale: a 10 × 20 shape in a 100 × 100 target gives scales 10 and 5, so both
// become 5 and the symbol is 50 wide.
void drawShape(QPainter& p, const QRectF& target, const BarcodeShape& b, bool square)
{
    double sx = target.width() / b.size.width(), sy = target.height() / b.size.height();
    QPointF origin = target.topLeft();
    if (square) {
        const double s = std::min(sx, sy);
        sx = sy = s;
    }
    for (const QRectF& r : b.bars)
        p.fillRect(QRectF(origin.x() + r.x() * sx, origin.y() + r.y() * sy, r.width() * sx, r.height() * sy), Qt::black);
}

void BM_LabelsPdf_Floor(benchmark::State& state)
{
    const QString path = tempDir().filePath(QStringLiteral("etiketten_direkt.pdf"));
    FontStyle title;
    title.size = 14;
    title.bold = true;
    FontStyle body;
    body.size = 11;
    const QFont titleFont = ToQFont(title), bodyFont = ToQFont(body);
    for (auto _ : state) {
        QPdfWriter writer(path);
        writer.setResolution(1200);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // 210 × 148 mm is landscape A5, given explicitly.
        writer.setPageSize(QPageSize(QSizeF(210, 148), QPageSize::Millimeter));
        const double px = 1200 / 25.4;
        QPainter p(&writer);
        for (int i = 0; i < kLabels; ++i) {
            if (i > 0)
                writer.newPage();
            p.setFont(titleFont);
            // Each position is the 8 mm margin plus the definition's value. The y values 0, 12,
            // 20, 28 and 40 become 8, 20, 28, 36 and 48, and the DataMatrix x of 140 becomes 148.
            drawText(p, px, QRectF(8, 8, 120, 8), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Warenanhänger"));
            p.setFont(bodyFont);
            drawText(p, px, QRectF(8, 20, 120, 6), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Sachnummer ") + part(i));
            drawText(p, px, QRectF(8, 28, 120, 6), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Füllmenge %1 Stk").arg(fill(i)));
            drawText(p, px, QRectF(8, 36, 120, 6), Qt::AlignLeft | Qt::AlignTop, plate(i));
            const QByteArray lp = plate(i).toLatin1();
            // The Code 128 symbol is stretched to fill the full 120 × 20 mm.
            drawShape(p, QRectF(8 * px, 48 * px, 120 * px, 20 * px), EncodeBarcode(BarcodeKind::Code128, lp, false), false);
            // This is the report's DataMatrix content with the placeholders written as bytes. The
            // literal is split after \x1E because a hex escape swallows every following hex digit,
            // so "\x1E06" would be a single escape.
            const QByteArray dm = "[)>\x1E" "06\x1DP" + part(i).toLatin1() + "\x1DQ" + QByteArray::number(fill(i)) + "\x1D" + lp + "\x1E\x04";
            drawShape(p, QRectF(148 * px, 8 * px, 45 * px, 45 * px), EncodeBarcode(BarcodeKind::DataMatrix, dm, false), true);
        }
    }
}

} // namespace


int main(int argc, char** argv)
{
    // Without a display the painting would fail, so offscreen is used unless the caller chose a
    // platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The font and painting code needs an application object.
    QApplication app(argc, argv);
    // Both pairs time the wall clock, because writing the PDF waits on the disk.
    return kvbench::RunPairs(argc, argv,
                             {{"ListPdf1000Pages", BM_ListPdf_Report, BM_ListPdf_Floor, 1.2, 2, true},
                              {"LabelsPdf500", BM_LabelsPdf_Report, BM_LabelsPdf_Floor, 1.2, 3, true}});
}
