/*
 * Thin layer over the report engine's zint wrapper. It checks that the loaded library belongs to
 * the expected release series and rethrows report::ExpressionError from rendering and painting as
 * kv::Error with the same message.
 */
#include "core/barcode/Barcode.h"

#include "base/Error.h"
#include "platform/report/Expression.h"

namespace kv {

QString ZintVersionText(int version)
{
    // The version is packed as major*10000 + minor*100 + patch, so 21101 gives 2, 11 and 1.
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
    try {
        return report::RenderBarcode(type, data, options);
    } catch (const report::ExpressionError& e) {
        throw Error(e.message());
    }
}

void PaintBarcode(QPainter& painter, const QRectF& target, BarcodeType type, const QByteArray& data,
                  const BarcodeOptions& options)
{
    try {
        report::PaintBarcode(painter, target, type, data, options);
    } catch (const report::ExpressionError& e) {
        throw Error(e.message());
    }
}

} // namespace kv
