#include "platform/report/Barcode.h"

#include "platform/report/Expression.h"

#include <memory>
#include <zint.h>

namespace kv::report {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

int symbology(BarcodeKind kind)
{
    switch (kind) {
    case BarcodeKind::Code128: return BARCODE_CODE128;
    case BarcodeKind::DataMatrix: return BARCODE_DATAMATRIX;
    case BarcodeKind::PDF417: return BARCODE_PDF417;
    case BarcodeKind::QRCode: return BARCODE_QRCODE;
    }
    return BARCODE_CODE128;
}

} // namespace

QByteArray BarcodeBytes(const QString& text)
{
    static const struct { const char* name; char byte; } names[] = {
        {"{GS}", 0x1D}, {"{RS}", 0x1E}, {"{EOT}", 0x04}, {"{FS}", 0x1C}, {"{US}", 0x1F}, {"{CR}", 0x0D}, {"{LF}", 0x0A},
    };
    QByteArray out = text.toLatin1();
    if (!out.contains('{'))
        return out;
    for (const auto& n : names)
        out.replace(n.name, QByteArray(1, n.byte));
    return out;
}

BarcodeShape EncodeBarcode(BarcodeKind kind, const QByteArray& data, bool showText)
{
    if (data.isEmpty())
        throw ExpressionError(QStringLiteral("Keine Daten für den Barcode."));
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        throw ExpressionError(QStringLiteral("Barcode konnte nicht angelegt werden (kein Speicher)."));
    symbol->symbology = symbology(kind);
    symbol->input_mode = DATA_MODE; // bytes unchanged, no escape processing
    symbol->show_hrt = showText ? 1 : 0;
    symbol->scale = 1.0f;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                                     int(data.size()), 0);
    if (rc >= ZINT_ERROR || !symbol->vector)
        throw ExpressionError(QStringLiteral("Barcode konnte nicht erzeugt werden: %1").arg(QString::fromLatin1(symbol->errtxt)));
    const zint_vector* v = symbol->vector;
    BarcodeShape shape;
    shape.kind = kind;
    shape.size = QSizeF(v->width, v->height);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        shape.bars.append(QRectF(r->x, r->y, r->width, r->height));
    if (showText && v->strings) {
        const zint_vector_string* s = v->strings;
        shape.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        shape.textPos = QPointF(s->x, s->y);
        shape.textSize = s->fsize;
    }
    return shape;
}

} // namespace kv::report
