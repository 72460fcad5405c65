#pragma once
// What the readers of our XML formats share: attributes as text, flags and numbers, and
// errors that name the report and the element.
#include "platform/report/ReportError.h"

#include <QXmlStreamReader>

#include <cmath>
#include <limits>

namespace kv::report::detail {

class XmlReading {
protected:
    XmlReading(const QByteArray& xml, const QString& name) : m_xml(xml), m_name(name) {}

    [[noreturn]] void fail(const QString& object, const QString& detail) const
    {
        throw ReportError::at(m_name, object, detail);
    }
    QString attr(const QString& key, const QString& fallback = {}) const
    {
        const auto a = m_xml.attributes();
        return a.hasAttribute(key) ? a.value(key).toString() : fallback;
    }
    // "1" or "true"; a missing attribute gives the fallback.
    bool flag(const QString& key, bool fallback = false) const
    {
        const QString v = attr(key);
        return v.isEmpty() ? fallback : (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    }
    double number(const QString& key, const QString& object, double fallback = 0) const
    {
        const QString v = attr(key);
        if (v.isEmpty())
            return fallback;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            fail(object, QStringLiteral("Attribut %1=\"%2\" ist keine Zahl").arg(key, v));
        return d;
    }
    // A whole number of the int range; anything else is refused rather than converted
    // (a double outside the range has no int value).
    int integer(const QString& key, const QString& object, int fallback = 0) const
    {
        const double d = number(key, object, fallback);
        if (!std::isfinite(d) || d < double(std::numeric_limits<int>::min())
            || d > double(std::numeric_limits<int>::max()))
            fail(object, QStringLiteral("Attribut %1=\"%2\" liegt außerhalb des Zahlenbereichs").arg(key, attr(key)));
        return int(d);
    }

    QXmlStreamReader m_xml;
    QString m_name;
};

} // namespace kv::report::detail
