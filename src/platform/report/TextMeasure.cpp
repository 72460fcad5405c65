/*
 * Measures text in millimetres using font metrics bound to a 1×1 image set to 600 dpi, so the
 * results do not depend on the attached screen. Metrics are cached per font style. Sizes in that
 * device's pixels are converted by kMmPerPx, about 0.0423 mm per pixel.
 */
#include "platform/report/TextMeasure.h"

namespace kv::report {

namespace {
constexpr double kDpi = 600.0;
constexpr double kMmPerPx = 25.4 / kDpi;
} // namespace

QFont ToQFont(const FontStyle& style)
{
    QFont f(style.family);
    f.setPointSizeF(style.size);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    // Same glyph positions on screen, printer and PDF.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TextMeasure::TextMeasure() : m_device(1, 1, QImage::Format_RGB32)
{
    // 600 dpi is 23622 dots per metre after rounding.
    const int dpm = int(kDpi / 0.0254 + 0.5);
    m_device.setDotsPerMeterX(dpm);
    m_device.setDotsPerMeterY(dpm);
}

const QFontMetricsF& TextMeasure::metrics(const FontStyle& font)
{
    // The key combines all five style fields, so only identical styles share cached metrics.
    const QString key = QStringLiteral("%1|%2|%3%4%5").arg(font.family).arg(font.size).arg(font.bold).arg(font.italic).arg(font.underline);
    auto it = m_metrics.find(key);
    if (it == m_metrics.end())
        it = m_metrics.insert(key, QFontMetricsF(ToQFont(font), &m_device));
    return *it;
}

QSizeF TextMeasure::lineSize(const FontStyle& font, const QString& text)
{
    const QFontMetricsF& fm = metrics(font);
    // The very large rectangle keeps boundingRect from constraining the text. A width of 1200 px
    // gives 50.8 mm, plus 0.5 mm makes 51.3 mm.
    const QRectF r = fm.boundingRect(QRectF(0, 0, 1e7, 1e7), Qt::AlignLeft | Qt::AlignTop, text);
    // A little air so the last glyph is not clipped by rounding at another resolution.
    return QSizeF(r.width() * kMmPerPx + 0.5, r.height() * kMmPerPx);
}

double TextMeasure::wrappedHeight(const FontStyle& font, const QString& text, double widthMm, int align, bool wrap)
{
    const QFontMetricsF& fm = metrics(font);
    const int flags = (align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0);
    // The width in mm is converted to device pixels (50.8 mm is 1200 px). Only the horizontal bits
    // of align are kept, and the text always starts at the top.
    const QRectF r = fm.boundingRect(QRectF(0, 0, widthMm / kMmPerPx, 1e7), flags, text);
    return r.height() * kMmPerPx;
}

} // namespace kv::report
