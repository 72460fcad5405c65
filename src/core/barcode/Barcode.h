#pragma once
// Barcodes drawn by zint. Data go in as bytes: control characters of GS1 and
// ISO 15434 messages (GS 0x1D, RS 0x1E, EOT 0x04) are encoded as they stand.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace kv {

enum class BarcodeType { Code128, DataMatrix, PDF417, QRCode };

struct BarcodeOptions {
    int scale = 2;              // pixels per module in raster output
    float height = 50;          // bar height of linear codes, in modules
    int quietZone = 4;          // white modules around the symbol
    bool showText = false;      // human readable text under linear codes
};

// The zint release this wrapper was built for (major * 100 + minor).
constexpr int kZintSeries = 211;

// Version number of the zint library in use (e.g. 21101 for 2.11.1).
int ZintVersion();
// "2.11.1" from 21101.
QString ZintVersionText(int version);
// Throws kv::Error naming the found version when it is not of kZintSeries.
void CheckZintVersion(int version = ZintVersion());

// Raster image of the symbol (black on white); throws kv::Error with zint's message.
QImage RenderBarcode(BarcodeType type, const QByteArray& data, const BarcodeOptions& options = {});

// Paints the symbol as vector shapes scaled into the target rectangle (printers, PDF).
void PaintBarcode(QPainter& painter, const QRectF& target, BarcodeType type, const QByteArray& data,
                  const BarcodeOptions& options = {});

} // namespace kv
