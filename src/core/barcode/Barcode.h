#pragma once
// Barcodes drawn by zint (platform/report/Barcode). Data go in as bytes: control characters of GS1 and
// ISO 15434 messages (GS 0x1D, RS 0x1E, EOT 0x04) are encoded as they stand.
#include "platform/report/Barcode.h"

#include <QString>

namespace kv {

// The report engine's zint wrapper; this layer adds the version check and kv::Error.
using BarcodeType = report::BarcodeKind;
using BarcodeOptions = report::BarcodeOptions;

// The zint release this wrapper was built for (major * 100 + minor).
constexpr int kZintSeries = 211;

using report::ZintVersion;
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
