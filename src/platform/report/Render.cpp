/*
 * Draws prepared pages with QPainter and sends them to images, PDF files, PNG files and printers.
 * RenderPage is the single drawing routine. It scales millimetre positions by the device's logical
 * DPI and draws each item's fill, content and frame in list order. RenderPageImage, ExportPdf,
 * ExportPng and PrintReport each prepare a device and call it once per page. SetupPrinter applies
 * the report's page setup and the caller's options to a QPrinter before PrintReport or the print
 * dialog uses it.
 */
#include "platform/report/Render.h"

#include "base/Prompts.h"

#include "platform/report/ReportError.h"
#include "platform/report/TextMeasure.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

namespace kv::report {

namespace {

// Device units per millimetre on each axis. At 300 dpi both are 300 / 25.4 ≈ 11.81, so a 10 mm
// wide rect becomes about 118 units.
struct Scale {
    double x, y;
    QRectF rect(const QRectF& mm) const { return QRectF(mm.x() * x, mm.y() * y, mm.width() * x, mm.height() * y); }
    QPointF point(double mmX, double mmY) const { return QPointF(mmX * x, mmY * y); }
};

// Draws nothing when frame is 0. FrameAll draws one closed rectangle; any other combination draws
// only the chosen sides. The pen width uses the x scale for both directions.
void drawFrame(QPainter& p, const Scale& s, const PreparedItem& i)
{
    if (!i.frame)
        return;
    QPen pen(i.color);
    pen.setWidthF(i.frameWidth * s.x);
    // Square caps extend each line by half the pen width, so sides drawn separately meet at the
    // corners without a notch.
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    const QRectF r = s.rect(i.rect);
    if (i.frame == FrameAll) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        return;
    }
    if (i.frame & FrameLeft) p.drawLine(r.topLeft(), r.bottomLeft());
    if (i.frame & FrameTop) p.drawLine(r.topLeft(), r.topRight());
    if (i.frame & FrameRight) p.drawLine(r.topRight(), r.bottomRight());
    if (i.frame & FrameBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
}

void drawSymbol(QPainter& p, const QRectF& target, const BarcodeShape& b)
{
    // An empty symbol returns before the divisions below, so a zero width or height is never
    // divided by.
    if (b.size.isEmpty())
        return;
    double sx = target.width() / b.size.width();
    double sy = target.height() / b.size.height();
    QPointF origin = target.topLeft();
    // Code128 stretches to fill the object on both axes. Example for a 2D symbol: a 40×20 target
    // with a 21×21 symbol gives s = min(1.905, 0.952) = 0.952. The symbol is then 20 wide and is
    // shifted 10 to the right.
    if (b.kind != BarcodeKind::Code128) {
        // Two-dimensional symbols keep square modules, centred in the object.
        const double s = std::min(sx, sy);
        origin += QPointF((target.width() - b.size.width() * s) / 2, (target.height() - b.size.height() * s) / 2);
        sx = sy = s;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const QRectF& r : b.bars)
        p.fillRect(QRectF(origin.x() + r.x() * sx, origin.y() + r.y() * sy, r.width() * sx, r.height() * sy), Qt::black);
    if (!b.text.isEmpty()) {
        QFont f(QStringLiteral("DejaVu Sans"));
        // The pixel size is textSize in symbol units times the y scale, with a minimum of 1.
        f.setPixelSize(std::max(1, int(b.textSize * sy)));
        p.setFont(f);
        p.setPen(Qt::black);
        // The box starts textSize above the baseline, is 1.2 × textSize tall and spans the
        // symbol's width. Bottom alignment puts the text on its lower edge.
        const QRectF box(origin.x(), origin.y() + (b.textPos.y() - b.textSize) * sy, b.size.width() * sx, b.textSize * 1.2 * sy);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, b.text);
    }
}

} // namespace

// A page index out of range draws nothing.
void RenderPage(QPainter& p, const PreparedReport& report, int page)
{
    if (page < 0 || page >= report.pageCount())
        return;
    QPaintDevice* device = p.device();
    const Scale s{device->logicalDpiX() / 25.4, device->logicalDpiY() / 25.4};
    // Pointers into the page's items let consecutive texts with the same font skip setFont. They
    // stay valid because the items are not changed during the loop.
    const FontStyle* lastFont = nullptr;
    const QColor* textPen = nullptr; // the pen is still this text colour: no new pen per text
    for (const PreparedItem& i : report.pages[std::size_t(page)].items) {
        const QRectF r = s.rect(i.rect);
        // The fill is drawn first, under the content. Lines get no fill because their rect only
        // spans the two endpoints.
        if (i.fill.isValid() && i.kind != ObjectKind::Line)
            p.fillRect(r, i.fill);
        switch (i.kind) {
        case ObjectKind::Text:
            if (!i.text.isEmpty()) {
                if (!lastFont || !(*lastFont == i.font)) {
                    p.setFont(ToQFont(i.font));
                    lastFont = &i.font;
                }
                if (!textPen || *textPen != i.color) {
                    p.setPen(i.color);
                    textPen = &i.color;
                }
                p.drawText(r, i.align | (i.wordWrap ? Qt::TextWordWrap : 0), i.text);
            }
            // drawFrame sets its own pen, so the cached text colour no longer matches the
            // painter's pen.
            if (i.frame)
                textPen = nullptr;
            drawFrame(p, s, i);
            break;
        case ObjectKind::Picture:
            // Every kind except text sets its own pen or may do so, so the text-colour cache is
            // dropped.
            textPen = nullptr;
            if (i.image >= 0 && i.image < report.images.size()) {
                const QImage& img = report.images[i.image];
                QRectF target = r;
                // The image is fitted inside the rect and centred. Example: a 200×100 image in a
                // 50×50 rect becomes 50×25, placed 12.5 down from the top.
                if (i.keepAspect && !img.isNull()) {
                    const QSizeF fitted = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    target = QRectF(r.topLeft(), fitted);
                    target.moveCenter(r.center());
                }
                p.drawImage(target, img);
            }
            drawFrame(p, s, i);
            break;
        case ObjectKind::Barcode:
            textPen = nullptr;
            // Invalid symbol indexes are skipped. Barcodes get no frame.
            if (i.symbol >= 0 && i.symbol < int(report.symbols.size()))
                drawSymbol(p, r, report.symbols[std::size_t(i.symbol)]);
            break;
        case ObjectKind::Line: {
            textPen = nullptr;
            QPen pen(i.color);
            pen.setWidthF(i.frameWidth * s.x);
            p.setPen(pen);
            // The line runs from the rect's top-left corner to its bottom-right corner.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case ObjectKind::Rect: {
            textPen = nullptr;
            QPen pen(i.color);
            pen.setWidthF(i.frameWidth * s.x);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        }
        }
    }
}

QImage RenderPageImage(const PreparedReport& report, int page, double dpi)
{
    if (page < 0 || page >= report.pageCount())
        return {};
    const QSizeF mm = report.pages[std::size_t(page)].size;
    // The pixel size comes from millimetres and dpi. Example: 210 × 297 mm at 150 dpi gives 1240 ×
    // 1754 pixels.
    QImage img(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi), QImage::Format_RGB32);
    // Dots per metre make the image's logical DPI equal to dpi, which RenderPage reads back for
    // its scale.
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    // Shapes are drawn without antialiasing and text with it.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    RenderPage(p, report, page);
    return img;
}

void ExportPdf(const PreparedReport& report, const QString& path, const PdfOptions& options)
{
    if (report.pages.empty())
        throw ReportError(QStringLiteral("Der Bericht \"%1\" hat keine Seiten.").arg(report.name));
    QPdfWriter writer(path);
    writer.setResolution(options.resolution);
    writer.setTitle(options.title.isEmpty() ? report.title : options.title);
    writer.setCreator(options.author.isEmpty() ? QStringLiteral("Kordavent") : options.author);
    // Zero margins make the painter's origin the paper edge, which is the origin the item
    // positions in mm assume.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    auto pageSize = [](const PreparedPage& pg) {
        return QPageSize(pg.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    };
    // The first page's size is set before begin(). Later sizes are set just before their
    // newPage().
    writer.setPageSize(pageSize(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("Die PDF-Datei \"%1\" kann nicht geschrieben werden.").arg(path));
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0) {
            // The page layout only where the size changes (mixed documents), not per page.
            if (report.pages[std::size_t(i)].size != report.pages[std::size_t(i) - 1].size)
                writer.setPageSize(pageSize(report.pages[std::size_t(i)]));
            writer.newPage();
        }
        RenderPage(painter, report, i);
    }
    if (!painter.end())
        throw ReportError(QStringLiteral("Die PDF-Datei \"%1\" kann nicht geschrieben werden.").arg(path));
}

QStringList ExportPng(const PreparedReport& report, const QString& basePath, double dpi)
{
    QStringList files;
    QString base = basePath;
    // A trailing ".png" is removed, so "out.png" gives out_1.png, out_2.png and so on. The first
    // page that fails to save throws, and files already written stay.
    if (base.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        base.chop(4);
    for (int i = 0; i < report.pageCount(); ++i) {
        const QString file = QStringLiteral("%1_%2.png").arg(base).arg(i + 1);
        if (!RenderPageImage(report, i, dpi).save(file, "PNG"))
            throw ReportError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(file));
        files << file;
    }
    return files;
}

// Accepts German and English tray names in any case, or a number in QPrinter's paper-source range
// ("2" gives 2). An empty name means Auto; anything else throws.
int PaperSourceId(const QString& name)
{
    const QString key = name.trimmed().toLower();
    if (key.isEmpty() || key == QLatin1String("auto")) return QPrinter::Auto;
    if (key == QLatin1String("oben") || key == QLatin1String("upper") || key == QLatin1String("schacht 1")) return QPrinter::Upper;
    if (key == QLatin1String("unten") || key == QLatin1String("lower") || key == QLatin1String("schacht 2")) return QPrinter::Lower;
    if (key == QLatin1String("mitte") || key == QLatin1String("middle") || key == QLatin1String("schacht 3")) return QPrinter::Middle;
    if (key == QLatin1String("manuell") || key == QLatin1String("manual")) return QPrinter::Manual;
    if (key == QLatin1String("umschlag") || key == QLatin1String("envelope")) return QPrinter::Envelope;
    if (key == QLatin1String("traktor") || key == QLatin1String("tractor")) return QPrinter::Tractor;
    if (key == QLatin1String("kassette") || key == QLatin1String("cassette")) return QPrinter::Cassette;
    bool ok = false;
    const int number = key.toInt(&ok);
    if (ok && number >= 0 && number <= QPrinter::LastPaperSource)
        return number;
    throw ReportError(QStringLiteral("Unbekannter Papierschacht \"%1\".").arg(name));
}

void SetupPrinter(QPrinter& printer, const PreparedReport& report, const PrintOptions& options)
{
    // An output file switches the printer to PDF, and the printer name is then not used.
    if (!options.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(options.outputFile);
    } else {
        // The options override the report's page setup, both here for the printer and below for
        // the paper source.
        const QString name = options.printerName.isEmpty() ? report.page.printer : options.printerName;
        if (!name.isEmpty())
            printer.setPrinterName(name);
    }
    printer.setPaperSource(QPrinter::PaperSource(PaperSourceId(options.paperSource.isEmpty() ? report.page.paperSource : options.paperSource)));
    // Full page with zero margins puts the device origin at the paper edge, matching ExportPdf.
    printer.setFullPage(true);
    // Copy counts below 1 become 1.
    printer.setCopyCount(std::max(1, options.copies));
    if (!report.pages.empty())
        printer.setPageSize(QPageSize(report.pages.front().size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setDocName(report.title.isEmpty() ? report.name : report.title);
}

void PrintReport(const PreparedReport& report, QPrinter& printer, const PrintOptions& options)
{
    if (report.pages.empty())
        throw ReportError(QStringLiteral("Der Bericht \"%1\" hat keine Seiten.").arg(report.name));
    // The range is 1-based: options first, then the range chosen on the printer, then the whole
    // report. Example: with 5 pages, toPage 9 and no printer range, the result is from 1 and to 5
    // after clamping.
    int from = options.fromPage > 0 ? options.fromPage : (printer.fromPage() > 0 ? printer.fromPage() : 1);
    int to = options.toPage > 0 ? options.toPage : (printer.toPage() > 0 ? printer.toPage() : report.pageCount());
    from = std::clamp(from, 1, report.pageCount());
    // to is clamped to at least from, so the range is never reversed.
    to = std::clamp(to, from, report.pageCount());
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportPrinterError(QStringLiteral("Der Drucker \"%1\" kann nicht angesprochen werden.").arg(printer.printerName()));
    for (int i = from - 1; i < to; ++i) {
        // Each page after the first gets its own size, set before newPage() so the new sheet uses
        // it.
        if (i > from - 1) {
            printer.setPageSize(QPageSize(report.pages[std::size_t(i)].size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            printer.newPage();
        }
        RenderPage(painter, report, i);
    }
    if (!painter.end())
        throw ReportPrinterError(QStringLiteral("Der Druck auf \"%1\" ist fehlgeschlagen.").arg(printer.printerName()));
}

bool PrintWithDialog(const PreparedReport& report, const PrintOptions& options, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    SetupPrinter(printer, report, options);
    QPrintDialog dialog(&printer, parent);
    // The page range offered is 1 to pageCount, and at least 1 to 1 for an empty report.
    dialog.setMinMax(1, std::max(1, report.pageCount()));
    if (Prompts().RunDialog(dialog) != QDialog::Accepted)
        return false;
    // The dialog's range replaces the options' range. If all pages are chosen, both values are 0,
    // and PrintReport reads that as the whole report.
    PrintOptions chosen = options;
    chosen.fromPage = printer.fromPage();
    chosen.toPage = printer.toPage();
    PrintReport(report, printer, chosen);
    return true;
}

} // namespace kv::report
