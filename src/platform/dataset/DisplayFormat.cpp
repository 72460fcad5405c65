/*
 * Turns values into display text with German separators, whatever the locale. formatNumber reads
 * the grouping and the digit counts from the pattern's first section and builds the text itself.
 * formatDateTime rewrites the pattern's tokens into Qt's and lets QDateTime do the formatting.
 * formatValue picks one of the two by the value's type and supplies default patterns.
 */
#include "platform/dataset/DisplayFormat.h"

#include "platform/firebird/Decimal.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace kv {

QString formatNumber(double value, const QString& format)
{
    // Only the first section counts (";" separates negative and zero formats).
    const QString f = format.section(u';', 0, 0);
    const int point = f.indexOf(u'.');
    const QString intPart = point < 0 ? f : f.left(point);
    const QString fracPart = point < 0 ? QString() : f.mid(point + 1);
    const bool grouping = intPart.contains(u',');
    // Required integer digits are the '0's. "#,##0.00" has 1 of them, plus 2 required fraction
    // digits and no optional ones.
    const int minInt = int(intPart.count(u'0'));
    const int minFrac = int(fracPart.count(u'0'));
    const int maxFrac = minFrac + int(fracPart.count(u'#'));

    // Rounds to the most digits the pattern allows, and the sign is handled apart. -0.001 with
    // "0.00" rounds to "0.00", which has no nonzero digit, so no minus is added and the result is
    // "0,00".
    QString digits = QString::number(std::fabs(value), 'f', maxFrac);
    const bool negative = value < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString whole = digits.section(u'.', 0, 0);
    QString frac = maxFrac > 0 ? digits.section(u'.', 1, 1) : QString();
    while (frac.size() > minFrac && frac.endsWith(u'0')) frac.chop(1);
    // With no required integer digit, a zero whole part is dropped, so 0.5 with "#.00" gives
    // ",50". An output left empty becomes "0".
    if (whole == QStringLiteral("0") && minInt == 0) whole.clear();
    while (whole.size() < minInt) whole.prepend(u'0');
    if (grouping) {
        // 1234.5 with "#,##0.00": the whole part "1234" gets a dot at position 1, giving
        // "1.234,50".
        for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, u'.');
    }
    QString out = whole;
    if (!frac.isEmpty()) out += u',' + frac;
    if (out.isEmpty()) out = QStringLiteral("0");
    return negative ? u'-' + out : out;
}

QString formatDateTime(const QDateTime& value, const QString& format)
{
    if (!value.isValid()) return {};
    // Our tokens to Qt's: months "mm" -> "MM" unless after an hour ("hh:mm"); "nn" minutes.
    QString qt;
    const QString f = format;
    bool afterHour = false;
    // Tokens match case-insensitively and longest first ("yyyy" before "yy"). "mm" means minutes
    // only after "hh" with no date token between, so "dd.mm.yyyy hh:mm" becomes "dd.MM.yyyy
    // HH:mm". Other letters are quoted so Qt prints them literally, and everything else is copied
    // as is.
    for (int i = 0; i < f.size();) {
        auto starts = [&](const char* t) { return f.mid(i).startsWith(QLatin1StringView(t), Qt::CaseInsensitive); };
        if (starts("yyyy")) { qt += QStringLiteral("yyyy"); i += 4; afterHour = false; }
        else if (starts("yy")) { qt += QStringLiteral("yy"); i += 2; afterHour = false; }
        else if (starts("dd")) { qt += QStringLiteral("dd"); i += 2; afterHour = false; }
        else if (starts("hh")) { qt += QStringLiteral("HH"); i += 2; afterHour = true; }
        else if (starts("nn")) { qt += QStringLiteral("mm"); i += 2; }
        else if (starts("mm")) { qt += afterHour ? QStringLiteral("mm") : QStringLiteral("MM"); i += 2; }
        else if (starts("ss")) { qt += QStringLiteral("ss"); i += 2; }
        else if (f[i].isLetter()) { qt += u'\'' + QString(f[i]) + u'\''; ++i; }
        else { qt += f[i]; ++i; }
    }
    return value.toString(qt);
}

QString formatValue(const QVariant& value, const QString& format)
{
    if (value.isNull() || !value.isValid()) return {};
    const int type = value.metaType().id();
    if (type == qMetaTypeId<kv::fb::Decimal>()) {
        const auto d = value.value<kv::fb::Decimal>();
        if (!format.isEmpty()) return formatNumber(d.toDouble(), format);
        // Without a format a decimal keeps its own digits; only the point becomes a comma.
        return d.toString().replace(u'.', u',');
    }
    switch (type) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UInt:
    case QMetaType::ULongLong:
        return format.isEmpty() ? value.toString() : formatNumber(value.toDouble(), format);
    case QMetaType::Double: case QMetaType::Float:
        // Uses 15 significant digits, so 0.1 prints as "0,1" rather than with binary rounding
        // noise.
        return format.isEmpty() ? QString::number(value.toDouble(), 'g', 15).replace(u'.', u',')
                                : formatNumber(value.toDouble(), format);
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime(), format.isEmpty() ? QStringLiteral("dd.mm.yyyy hh:nn:ss") : format);
    case QMetaType::QDate:
        return formatDateTime(QDateTime(value.toDate(), QTime(0, 0)),
                              format.isEmpty() ? QStringLiteral("dd.mm.yyyy") : format);
    case QMetaType::QTime:
        // A time is placed on a fixed date so it can take the date-time path; the date shows only
        // if the format asks for it.
        return formatDateTime(QDateTime(QDate(2000, 1, 1), value.toTime()),
                              format.isEmpty() ? QStringLiteral("hh:nn:ss") : format);
    default:
        return value.toString();
    }
}

} // namespace kv
