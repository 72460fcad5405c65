#pragma once
// zint encodes; the shape is kept so prepared pages need no encoder to be drawn.
#include "platform/report/Prepared.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>

class QPainter;

namespace kv::report {

// Input is bytes as they stand (GS 0x1D, RS 0x1E, EOT 0x04 of ISO/IEC 15434 messages pass
// through). Throws ExpressionError with zint's message when the content cannot be encoded.
BarcodeShape EncodeBarcode(BarcodeKind kind, const QByteArray& data, bool showText);
// "{GS}", "{RS}", "{EOT}", "{FS}", "{US}", "{CR}", "{LF}" in definition texts become the
// control bytes; other characters become Latin-1 bytes.
QByteArray BarcodeBytes(const QString& text);

// Symbols drawn directly (labels, screens) rather than through a prepared page.
struct BarcodeOptions {
    int scale = 2;              // pixels per module in raster output
    float height = 50;          // bar height of linear codes, in modules
    int quietZone = 4;          // white modules around the symbol
    bool showText = false;      // human readable text under linear codes
};
// Raster image of the symbol (black on white); throws ExpressionError with zint's message.
QImage RenderBarcode(BarcodeKind kind, const QByteArray& data, const BarcodeOptions& options = {});
// Paints the symbol as vector shapes scaled into the target rectangle (printers, PDF).
void PaintBarcode(QPainter& painter, const QRectF& target, BarcodeKind kind, const QByteArray& data,
                  const BarcodeOptions& options = {});

// Version number of the zint library in use (e.g. 21101 for 2.11.1).
int ZintVersion();

} // namespace kv::report
