#pragma once
// Text sizes in mm, measured once at a fixed high resolution so layout does not depend on
// the screen; renderers draw with the same fonts at their own resolution.
#include "platform/report/Definition.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QSizeF>

namespace kv::report {

QFont ToQFont(const FontStyle& style);

class TextMeasure {
public:
    TextMeasure();
    QSizeF lineSize(const FontStyle& font, const QString& text);
    double wrappedHeight(const FontStyle& font, const QString& text, double widthMm, int align, bool wrap);

private:
    const QFontMetricsF& metrics(const FontStyle& font);
    QImage m_device;
    QHash<QString, QFontMetricsF> m_metrics;
};

} // namespace kv::report
