#include "core/barcode/Barcode.h"

#include "base/Error.h"

#include <QPainter>

#include <cstring>
#include <memory>
#include <zint.h>

namespace kv {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

int symbology(BarcodeType type)
{
    switch (type) {
    case BarcodeType::Code128: return BARCODE_CODE128;
    case BarcodeType::DataMatrix: return BARCODE_DATAMATRIX;
    case BarcodeType::PDF417: return BARCODE_PDF417;
    case BarcodeType::QRCode: return BARCODE_QRCODE;
    }
    return BARCODE_CODE128;
}

Symbol encode(BarcodeType type, const QByteArray& data, const BarcodeOptions& options)
{
    if (data.isEmpty())
        throw Error(QStringLiteral("Keine Daten für den Barcode."));
    Symbol symbol(ZBarcode_Create());
    if (!symbol)
        throw Error(QStringLiteral("Barcode konnte nicht angelegt werden (kein Speicher)."));
    symbol->symbology = symbology(type);
    // Binary input: bytes are encoded unchanged, no escape processing.
    symbol->input_mode = DATA_MODE;
    symbol->scale = float(options.scale) / 2.0f;  // zint draws two pixels per module at scale 1
    symbol->height = options.height;
    symbol->show_hrt = options.showText ? 1 : 0;
    symbol->whitespace_width = options.quietZone;
    symbol->whitespace_height = type == BarcodeType::Code128 ? 0 : options.quietZone;
    return symbol;
}

[[noreturn]] void fail(const zint_symbol* symbol)
{
    throw Error(QStringLiteral("Barcode konnte nicht erzeugt werden: %1")
                    .arg(QString::fromLatin1(symbol->errtxt)));
}

} // namespace

int ZintVersion() { return ZBarcode_Version(); }

QString ZintVersionText(int version)
{
    return QStringLiteral("%1.%2.%3").arg(version / 10000).arg(version / 100 % 100).arg(version % 100);
}

void CheckZintVersion(int version)
{
    // The symbol structure changes between minor releases; a library of another series would be misread.
    if (version / 100 == kZintSeries)
        return;
    throw Error(QStringLiteral("Incorrect zint.dll version: gefunden wurde zint %1, benötigt wird %2.%3.x.")
                    .arg(ZintVersionText(version))
                    .arg(kZintSeries / 100)
                    .arg(kZintSeries % 100));
}

QImage RenderBarcode(BarcodeType type, const QByteArray& data, const BarcodeOptions& options)
{
    Symbol symbol = encode(type, data, options);
    const int rc = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                              int(data.size()), 0);
    if (rc >= ZINT_ERROR)
        fail(symbol.get());
    const int w = symbol->bitmap_width;
    const int h = symbol->bitmap_height;
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), symbol->bitmap + std::size_t(y) * w * 3, std::size_t(w) * 3);
    return image;
}

void PaintBarcode(QPainter& painter, const QRectF& target, BarcodeType type, const QByteArray& data,
                  const BarcodeOptions& options)
{
    Symbol symbol = encode(type, data, options);
    symbol->scale = 1.0f;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    if (rc >= ZINT_ERROR)
        fail(symbol.get());
    const zint_vector* v = symbol->vector;
    if (!v || v->width <= 0 || v->height <= 0)
        fail(symbol.get());

    painter.save();
    painter.translate(target.topLeft());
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
        const QRectF box(s->x - v->width / 2, s->y - s->fsize, v->width, s->fsize * 1.2);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, text);
    }
    painter.restore();
}

} // namespace kv
