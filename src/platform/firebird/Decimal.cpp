/*
 * Handles exact fixed-point numbers as an integer count of units scaled by a power of ten,
 * converting to text, double and integer and parsing typed text; registerDecimalType makes these
 * conversions available to QVariant once per process.
 */
#include "platform/firebird/Decimal.h"

#include <QMetaType>

#include <cmath>
#include <mutex>

namespace kv::fb {

namespace {

qint64 pow10(int n)
{
    // Multiplies up n times; n of zero or less gives 1.
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

} // namespace

double Decimal::toDouble() const
{
    return double(units) / double(pow10(scale));
}

QString Decimal::toString() const
{
    if (scale <= 0)
        return QString::number(units * pow10(-scale));
    // The magnitude is taken unsigned and the sign prefixed to the whole text: units -1205, scale
    // 2 gives "12", ".", "05", then "-12.05".
    const quint64 mag = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    const quint64 p = quint64(pow10(scale));
    QString s = QString::number(mag / p) + u'.' +
                QStringLiteral("%1").arg(mag % p, scale, 10, QLatin1Char('0'));
    return units < 0 ? u'-' + s : s;
}

Decimal Decimal::rescaled(int newScale) const
{
    if (newScale == scale)
        return *this;
    if (newScale > scale)
        return {units * pow10(newScale - scale), newScale};
    const qint64 p = pow10(scale - newScale);
    qint64 q = units / p;
    const qint64 r = units % p;
    // Rounds half away from zero: 125 at scale 2 to scale 1 gives q 12, r 5, and 2*5 >= 10 lifts
    // it to 13; -125 gives -13.
    if (2 * (r < 0 ? -r : r) >= p)
        q += units < 0 ? -1 : 1;
    return {q, newScale};
}

qint64 Decimal::truncated() const
{
    return scale <= 0 ? units * pow10(-scale) : units / pow10(scale);
}

bool Decimal::parse(const QString& text, Decimal* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool neg = false;
    if (t[0] == u'-' || t[0] == u'+') {
        neg = t[0] == u'-';
        ++i;
    }
    qint64 units = 0;
    int scale = 0;
    bool inFraction = false, digits = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit()) {
            // Rejects a digit that could push units past the qint64 maximum.
            if (units > (std::numeric_limits<qint64>::max() - 9) / 10)
                return false;
            units = units * 10 + c.digitValue();
            digits = true;
            if (inFraction)
                ++scale;
        } else if ((c == u'.' || c == u',') && !inFraction) {
            inFraction = true;
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    *out = {neg ? -units : units, scale};
    return true;
}

Decimal Decimal::fromDouble(double v, int scale)
{
    return {qint64(std::llround(v * double(pow10(scale)))), scale};
}

bool Decimal::operator==(const Decimal& o) const
{
    // Both sides go to the larger scale, so (15, 1) equals (150, 2).
    const int s = std::max(scale, o.scale);
    return rescaled(s).units == o.rescaled(s).units;
}

void registerDecimalType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<Decimal>();
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
        QMetaType::registerConverter<Decimal, qint64>([](const Decimal& d) { return d.truncated(); });
        QMetaType::registerConverter<Decimal, int>([](const Decimal& d) { return int(d.truncated()); });
    });
}

} // namespace kv::fb
