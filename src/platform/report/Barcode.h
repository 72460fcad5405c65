#pragma once
// zint encodes; the shape is kept so prepared pages need no encoder to be drawn.
#include "platform/report/Prepared.h"

#include <QByteArray>

namespace kv::report {

// Input is bytes as they stand (GS 0x1D, RS 0x1E, EOT 0x04 of ISO/IEC 15434 messages pass
// through). Throws ExpressionError with zint's message when the content cannot be encoded.
BarcodeShape EncodeBarcode(BarcodeKind kind, const QByteArray& data, bool showText);
// "{GS}", "{RS}", "{EOT}", "{FS}", "{US}", "{CR}", "{LF}" in definition texts become the
// control bytes; other characters become Latin-1 bytes.
QByteArray BarcodeBytes(const QString& text);

} // namespace kv::report
