#pragma once
// An exact scaled number as NUMERIC/DECIMAL columns hold it: value * 10^-scale.
#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace kv::fb {

struct Decimal {
    qint64 units = 0; // the stored integer
    int scale = 0;    // digits after the decimal point (>= 0)

    double toDouble() const;
    QString toString() const; // "." as separator, always `scale` digits
    // Same value expressed with another number of digits (rounded half away from zero).
    Decimal rescaled(int newScale) const;
    // The integer part, fraction cut off (3.9 -> 3, -3.9 -> -3).
    qint64 truncated() const;
    // Parses "-123.45" / "123,45"; returns false on anything else.
    static bool parse(const QString& text, Decimal* out);
    static Decimal fromDouble(double v, int scale);

    bool operator==(const Decimal& o) const;
};

// Registers Decimal with QVariant, including conversions to double, QString and qint64.
void registerDecimalType();

} // namespace kv::fb

Q_DECLARE_METATYPE(kv::fb::Decimal)
