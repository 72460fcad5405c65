/*
 * Encodes barcodes with zint in three forms. EncodeBarcode keeps the vector rectangles and text as
 * a BarcodeShape, RenderBarcode copies zint's RGB bitmap into a QImage, and PaintBarcode draws the
 * vector output scaled into a rectangle on a QPainter. Each creates its zint symbol through
 * createSymbol, which rejects empty data and sets symbology, raw byte input and the text flag. The
 * unique_ptr deleter frees the symbol, and encoding failures throw ExpressionError with zint's
 * error text.
 */
#include "platform/report/Barcode.h"

#include "platform/report/Expression.h"

#include <QPainter>

#include <cstring>
#include <memory>
#include <zint.h>

namespace kv::report {

namespace {

// Lets every exit path, including a throw from fail, free the zint symbol with ZBarcode_Delete.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

int symbology(BarcodeKind kind)
{
    switch (kind) {
    case BarcodeKind::Code128: return BARCODE_CODE128;
    case BarcodeKind::DataMatrix: return BARCODE_DATAMATRIX;
    case BarcodeKind::PDF417: return BARCODE_PDF417;
    case BarcodeKind::QRCode: return BARCODE_QRCODE;
    }
    // Reached only for a value outside the four listed kinds; such a value is drawn as Code 128.
    return BARCODE_CODE128;
}

Symbol createSymbol(BarcodeKind kind, const QByteArray& data, bool showText)
{
    if (data.isEmpty())
        throw ExpressionError(QStringLiteral("Keine Daten für den Barcode."));
    Symbol symbol(ZBarcode_Create());
    if (!symbol)
        throw ExpressionError(QStringLiteral("Barcode konnte nicht angelegt werden (kein Speicher)."));
    symbol->symbology = symbology(kind);
    symbol->input_mode = DATA_MODE; // bytes unchanged, no escape processing
    symbol->show_hrt = showText ? 1 : 0;
    return symbol;
}

// Applies the raster options on top of the base symbol. The vector paths reset scale to 1
// afterwards but keep height and quiet zone.
Symbol createSymbol(BarcodeKind kind, const QByteArray& data, const BarcodeOptions& options)
{
    Symbol symbol = createSymbol(kind, data, options.showText);
    // Options count pixels per module, so the default scale 2 becomes zint scale 1.0, giving 2
    // pixels per module.
    symbol->scale = float(options.scale) / 2.0f; // zint draws two pixels per module at scale 1
    symbol->height = options.height;
    symbol->whitespace_width = options.quietZone;
    // Code 128 is linear, so it gets white space only left and right; the other kinds get it on
    // all four sides.
    symbol->whitespace_height = kind == BarcodeKind::Code128 ? 0 : options.quietZone;
    return symbol;
}

[[noreturn]] void fail(const zint_symbol* symbol)
{
    throw ExpressionError(QStringLiteral("Barcode konnte nicht erzeugt werden: %1").arg(QString::fromLatin1(symbol->errtxt)));
}

const zint_vector* encodeVector(zint_symbol* symbol, const QByteArray& data)
{
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char*>(data.constData()),
                                                     int(data.size()), 0);
    // Results below ZINT_ERROR are warnings and still yield a symbol; an error or a missing vector
    // throws.
    if (rc >= ZINT_ERROR || !symbol->vector)
        fail(symbol);
    return symbol->vector;
}

} // namespace

QByteArray BarcodeBytes(const QString& text)
{
    static const struct { const char* name; char byte; } names[] = {
        {"{GS}", 0x1D}, {"{RS}", 0x1E}, {"{EOT}", 0x04}, {"{FS}", 0x1C}, {"{US}", 0x1F}, {"{CR}", 0x0D}, {"{LF}", 0x0A},
    };
    QByteArray out = text.toLatin1();
    // Text without a brace has no names to replace and is returned as it stands. Characters
    // outside Latin-1 have already become '?' through toLatin1.
    if (!out.contains('{'))
        return out;
    for (const auto& n : names)
        out.replace(n.name, QByteArray(1, n.byte));
    return out;
}

BarcodeShape EncodeBarcode(BarcodeKind kind, const QByteArray& data, bool showText)
{
    Symbol symbol = createSymbol(kind, data, showText);
    // Scale 1 keeps the shape's size and bar positions in zint's unscaled vector units; whoever
    // draws the shape scales them.
    symbol->scale = 1.0f;
    const zint_vector* v = encodeVector(symbol.get(), data);
    BarcodeShape shape;
    shape.kind = kind;
    shape.size = QSizeF(v->width, v->height);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        shape.bars.append(QRectF(r->x, r->y, r->width, r->height));
    // Only the first string in zint's list is kept.
    if (showText && v->strings) {
        const zint_vector_string* s = v->strings;
        shape.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        shape.textPos = QPointF(s->x, s->y);
        shape.textSize = s->fsize;
    }
    return shape;
}

QImage RenderBarcode(BarcodeKind kind, const QByteArray& data, const BarcodeOptions& options)
{
    Symbol symbol = createSymbol(kind, data, options);
    const int rc = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                              int(data.size()), 0);
    if (rc >= ZINT_ERROR)
        fail(symbol.get());
    const int w = symbol->bitmap_width;
    const int h = symbol->bitmap_height;
    QImage image(w, h, QImage::Format_RGB888);
    // QImage pads each scan line to a multiple of four bytes, while zint's bitmap rows are exactly
    // 3 × width bytes, so rows are copied one by one. For example, width 21 gives 63 bytes of data
    // inside a 64-byte scan line.
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), symbol->bitmap + std::size_t(y) * w * 3, std::size_t(w) * 3);
    return image;
}

void PaintBarcode(QPainter& painter, const QRectF& target, BarcodeKind kind, const QByteArray& data,
                  const BarcodeOptions& options)
{
    Symbol symbol = createSymbol(kind, data, options);
    symbol->scale = 1.0f;
    const zint_vector* v = encodeVector(symbol.get(), data);
    // A zero-sized vector would make the scale factors below divide by zero.
    if (v->width <= 0 || v->height <= 0)
        fail(symbol.get());

    painter.save();
    painter.translate(target.topLeft());
    // Maps zint units onto the target, e.g. a 100-unit wide symbol in a 50-point wide target gets
    // factor 0.5. Width and height are scaled separately, so the aspect ratio follows the target.
    painter.scale(target.width() / v->width, target.height() / v->height);
    painter.fillRect(QRectF(0, 0, v->width, v->height), Qt::white);
    painter.setPen(Qt::NoPen);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        painter.fillRect(QRectF(r->x, r->y, r->width, r->height), r->colour == 8 ? Qt::white : Qt::black);  // -1 = foreground, 8 = white
    for (const zint_vector_string* s = v->strings; s; s = s->next) {
        QFont font = painter.font();
        font.setPixelSize(qMax(1, int(s->fsize)));
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        // The box is centred on s->x and is as wide as the symbol. It starts one font size above
        // s->y, is 1.2 font sizes tall, and the text is aligned to its bottom.
        const QRectF box(s->x - v->width / 2, s->y - s->fsize, v->width, s->fsize * 1.2);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, text);
    }
    // Restores the transform, pen and font changed above.
    painter.restore();
}

int ZintVersion() { return ZBarcode_Version(); }

} // namespace kv::report
