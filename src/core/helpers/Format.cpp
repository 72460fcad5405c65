/*
 * Turns numbers, dates and argument lists into text under a FormatSettings, which supplies German
 * or invariant separators, names and currency. FormatList parses printf-like specifiers
 * "%[index:][-][width][.precision]type" and hands floating-point types to Fixed, Currency,
 * Scientific or General. All four work on the rounded digit string that ToDecimal builds from
 * snprintf's "%e" output. FormatDateTime expands letter runs such as "dd", "mmmm" or "hh:nn" and
 * recurses into the settings' own date and time formats. FormatFloat applies "#,##0.00"-style
 * masks with up to three ";" sections; FormatList errors throw kv::Error.
 */
#include "core/helpers/Format.h"

#include "base/Error.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <limits>

namespace kv {

qint64 FormatArg::toInt() const
{
    if (auto p = std::get_if<qint64>(&m_value))
        return *p;
    return qint64(std::get<quint64>(m_value));
}

quint64 FormatArg::toUInt() const
{
    if (auto p = std::get_if<quint64>(&m_value))
        return *p;
    const qint64 v = std::get<qint64>(m_value);
    // With m_narrow, a negative value is read as 32 bits: -1 gives 4294967295 instead of
    // 18446744073709551615. So "%u" and "%x" of such a -1 print 4294967295 and FFFFFFFF.
    return m_narrow ? quint64(quint32(v)) : quint64(v);
}

double FormatArg::toDouble() const
{
    if (auto p = std::get_if<double>(&m_value))
        return *p;
    if (auto p = std::get_if<qint64>(&m_value))
        return double(*p);
    return double(std::get<quint64>(m_value));
}

const FormatSettings& FormatSettings::German()
{
    // German: comma decimals, dot for thousands and dates, the euro sign after the amount, two
    // currency decimals. The braced values follow FormatSettings' member order.
    static const FormatSettings s{
        QChar(u','), QChar(u'.'), QChar(u'.'), QChar(u':'),
        QStringLiteral("dd.mm.yyyy"), QStringLiteral("dddd, d. mmmm yyyy"),
        QStringLiteral("hh:nn"), QStringLiteral("hh:nn:ss"),
        QStringLiteral("AM"), QStringLiteral("PM"),
        {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mrz"), QStringLiteral("Apr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
         QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"), QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dez")},
        {QStringLiteral("Januar"), QStringLiteral("Februar"), QStringLiteral("März"), QStringLiteral("April"), QStringLiteral("Mai"), QStringLiteral("Juni"),
         QStringLiteral("Juli"), QStringLiteral("August"), QStringLiteral("September"), QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")},
        {QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"), QStringLiteral("Do"), QStringLiteral("Fr"), QStringLiteral("Sa"), QStringLiteral("So")},
        {QStringLiteral("Montag"), QStringLiteral("Dienstag"), QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"), QStringLiteral("Freitag"),
         QStringLiteral("Samstag"), QStringLiteral("Sonntag")},
        QStringLiteral("€"), 2, true};
    return s;
}

const FormatSettings& FormatSettings::Invariant()
{
    // Invariant: point decimals, comma thousands, "/" for dates, and the general currency sign
    // before the amount.
    static const FormatSettings s{
        QChar(u'.'), QChar(u','), QChar(u'/'), QChar(u':'),
        QStringLiteral("mm/dd/yyyy"), QStringLiteral("dddd, dd mmmm yyyy"),
        QStringLiteral("hh:nn"), QStringLiteral("hh:nn:ss"),
        QStringLiteral("AM"), QStringLiteral("PM"),
        {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
         QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")},
        {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"), QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"),
         QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")},
        {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")},
        {QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
         QStringLiteral("Saturday"), QStringLiteral("Sunday")},
        QStringLiteral("¤"), 2, false};
    return s;
}

namespace {

// A rounded decimal value: 0.digits × 10^exponent; no digits means zero.
struct Decimal {
    bool negative = false;
    bool nan = false;
    bool infinite = false;
    // After ToDecimal the digits never end in zero, so 1234.57 is digits "123457" with exponent 4.
    QString digits;
    int exponent = 0;
    bool isZero() const { return digits.isEmpty(); }
};

// At most `precision` significant digits and, when decimals >= 0, at most that many
// decimals, rounded half away from zero on the decimal digits.
Decimal ToDecimal(double v, int precision, int decimals)
{
    Decimal d;
    if (std::isnan(v)) {
        d.nan = true;
        return d;
    }
    if (std::isinf(v)) {
        d.infinite = true;
        d.negative = v < 0;
        return d;
    }
    if (v == 0)
        return d;
    d.negative = v < 0;
    precision = qBound(1, precision, 17);
    char buf[64];
    // For 1234.5678 at precision 15, "%.14e" gives "1.23456780000000e+03". The digits are
    // collected without the point, and the exponent becomes 3 + 1 = 4 because the value is read as
    // 0.digits × 10^4.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
    const QString text = QString::fromLatin1(buf);
    const int e = text.indexOf(u'e');
    for (int i = 0; i < e; ++i)
        if (text[i].isDigit())
            d.digits += text[i];
    d.exponent = text.mid(e + 1).toInt() + 1;
    if (decimals >= 0) {
        // keep counts the digits left of the cut. With 2 decimals, 4 + 2 = 6 keeps "123456", and
        // the following '7' rounds up to "123457".
        const int keep = d.exponent + decimals;
        // If the first digit lies beyond the kept decimals, the value becomes zero: 0.0004 with 2
        // decimals has exponent -3 and keep -1.
        if (keep < 0) {
            d.digits.clear();
        } else if (keep < d.digits.size()) {
            const bool up = d.digits[keep] >= u'5';
            d.digits.truncate(keep);
            // A carry through nines adds a digit: 0.996 with 2 decimals turns "99" into "00" and
            // then into "1" with exponent 1, which is 1.00. keep 0 works the same way, so 0.006
            // becomes "1" with exponent -1, which is 0.01.
            if (up) {
                int i = keep - 1;
                while (i >= 0 && d.digits[i] == u'9') {
                    d.digits[i] = u'0';
                    --i;
                }
                if (i < 0) {
                    d.digits.prepend(u'1');
                    ++d.exponent;
                } else {
                    d.digits[i] = QChar(d.digits[i].unicode() + 1);
                }
            }
        }
    }
    while (!d.digits.isEmpty() && d.digits.back() == u'0')
        d.digits.chop(1);
    // Clearing the sign of a zero result keeps "-0" out of every output, for example -0.001 with 2
    // decimals.
    if (d.digits.isEmpty()) {
        d.exponent = 0;
        d.negative = false;
    }
    return d;
}

QString IntegerDigits(const Decimal& d)
{
    // Below 1 there are no integer digits. Above 1, missing digits are zeros: digits "12" with
    // exponent 4 give "1200".
    if (d.exponent <= 0)
        return {};
    QString s = d.digits.left(d.exponent);
    return s.leftJustified(d.exponent, u'0');
}

QString FractionDigits(const Decimal& d, int decimals)
{
    QString s;
    for (int i = 0; i < decimals; ++i) {
        const int pos = d.exponent + i;
        // Positions before the first digit or past the last read as '0', so digits "1" with
        // exponent -1 give "01" for 2 decimals.
        s += (pos >= 0 && pos < d.digits.size()) ? d.digits[pos] : QChar(u'0');
    }
    return s;
}

QString Grouped(const QString& digits, QChar separator)
{
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that is followed by a multiple of three digits, so
        // "1234567" becomes "1.234.567" with the German dot.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

QString SpecialText(const Decimal& d)
{
    if (d.nan)
        return QStringLiteral("NAN");
    return d.negative ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// d.ddd…E+ddd with `digits` significant digits (at least one).
QString Scientific(double v, int digits, int minExponentDigits, bool plusSign, const FormatSettings& s)
{
    const Decimal d = ToDecimal(v, digits, -1);
    if (d.nan || d.infinite)
        return SpecialText(d);
    // The mantissa is padded to exactly `digits`. 1234.5 with 15 digits prints
    // "1,23450000000000E+003" in German settings.
    QString mantissa = d.digits.leftJustified(qMax(digits, 1), u'0');
    // This is the exponent of the d.ddd form, one less than the 0.ddd exponent; zero prints as
    // E+000.
    const int exponent = d.isZero() ? 0 : d.exponent - 1;
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += mantissa[0];
    if (mantissa.size() > 1)
        out += s.decimalSeparator + mantissa.mid(1);
    out += u'E';
    if (exponent < 0)
        out += u'-';
    else if (plusSign)
        out += u'+';
    out += QString::number(std::abs(exponent)).rightJustified(minExponentDigits, u'0');
    return out;
}

// Fixed form with the given decimals; beyond 15 integer digits the scientific form.
QString Fixed(double v, int decimals, bool grouping, const FormatSettings& s)
{
    const Decimal d = ToDecimal(v, 15, decimals);
    if (d.nan || d.infinite)
        return SpecialText(d);
    // 16 or more integer digits switch to the scientific form. 1e15 already has exponent 16, and
    // Scientific rounds again from the original v.
    if (d.exponent > 15)
        return Scientific(v, 15, 3, true, s);
    QString whole = IntegerDigits(d);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += grouping ? Grouped(whole, s.thousandSeparator) : whole;
    if (decimals > 0)
        out += s.decimalSeparator + FractionDigits(d, decimals);
    return out;
}

QString General(double v, int precision, const FormatSettings& s)
{
    const Decimal d = ToDecimal(v, precision, -1);
    if (d.nan || d.infinite)
        return SpecialText(d);
    if (d.isZero())
        return QStringLiteral("0");
    QString out = d.negative ? QStringLiteral("-") : QString();
    // The E form has neither a plus sign nor padding: 1e20 (exponent 21) prints "1E20".
    if (d.exponent > precision || d.exponent < -4) {
        out += d.digits[0];
        if (d.digits.size() > 1)
            out += s.decimalSeparator + d.digits.mid(1);
        out += u'E' + QString::number(d.exponent - 1);
        return out;
    }
    const QString whole = IntegerDigits(d);
    out += whole.isEmpty() ? QStringLiteral("0") : whole;
    // Every digit after the integer part is a fraction digit: 1234.5 has digits "12345" and
    // exponent 4, so it prints "1234,5".
    const int fraction = d.digits.size() - qMax(d.exponent, 0);
    if (fraction > 0)
        out += s.decimalSeparator + FractionDigits(d, fraction);
    return out;
}

QString Currency(double v, int decimals, const FormatSettings& s)
{
    // The amount is formatted without a sign so the minus can go in front of the currency symbol:
    // -1234.5 prints "-1.234,50 €" in German and "-¤1,234.50" in invariant settings.
    QString amount = Fixed(std::fabs(v), decimals, true, s);
    // Comparing with the formatted zero keeps the minus off amounts that round to zero: -0.001
    // with 2 decimals prints "0,00 €".
    const bool negative = amount != Fixed(0, decimals, true, s) && v < 0;
    QString out = s.currencyAfter ? amount + u' ' + s.currencyString : s.currencyString + amount;
    return negative ? u'-' + out : out;
}

[[noreturn]] void InvalidFormat(const QString& format)
{
    throw Error(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

} // namespace

QString FormatList(const FormatSettings& settings, const QString& format, const QList<FormatArg>& args)
{
    QString out;
    int next = 0;
    const int n = format.size();
    int i = 0;
    // Arguments are taken in order. Running out throws; surplus arguments are ignored.
    auto nextArg = [&]() -> const FormatArg& {
        if (next >= args.size())
            throw Error(QStringLiteral("No argument for format '%1'").arg(format));
        return args[next++];
    };
    // "*" takes the value from the next argument, which must be an integer; otherwise decimal
    // digits are read. If neither is present, the lambda returns false and leaves value untouched.
    auto readNumber = [&](int& value) -> bool {
        if (i < n && format[i] == u'*') {
            const FormatArg& a = nextArg();
            if (!a.isInteger())
                InvalidFormat(format);
            value = int(a.toInt());
            ++i;
            return true;
        }
        if (i >= n || !format[i].isDigit())
            return false;
        value = 0;
        while (i < n && format[i].isDigit())
            value = value * 10 + format[i++].digitValue();
        return true;
    };
    while (i < n) {
        const QChar c = format[i++];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i < n && format[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // an argument index "%1:s" is digits only; "*" is always a width
        int digitsEnd = i;
        while (digitsEnd < n && format[digitsEnd].isDigit())
            ++digitsEnd;
        // The index is 0-based and moves the argument cursor, so "%1:s %s" prints the second
        // argument and then the third. "%10d" has no colon, so its digits stay a width.
        if (digitsEnd > i && digitsEnd < n && format[digitsEnd] == u':') {
            next = format.mid(i, digitsEnd - i).toInt();
            i = digitsEnd + 1;
        }
        bool left = false;
        if (i < n && format[i] == u'-') {
            left = true;
            ++i;
        }
        int width = -1;
        readNumber(width);
        int precision = -1;
        if (i < n && format[i] == u'.') {
            ++i;
            // A point with no number means precision 0: "%.f" prints no decimals and "%.s" prints
            // empty text.
            if (!readNumber(precision))
                precision = 0;
        }
        // A "%" at the end, or flags and width with no type letter after them, throws.
        if (i >= n)
            InvalidFormat(format);
        const QChar type = format[i++].toLower();
        const FormatArg& arg = nextArg();
        QString text;
        switch (type.unicode()) {
        case u'd':
        case u'u':
        case u'x':
        case u'p': {
            if (!arg.isInteger())
                InvalidFormat(format);
            bool negative = false;
            QString digits;
            if (type == u'd' && !arg.isUnsigned() && arg.toInt() < 0) {
                negative = true;
                // Negating in unsigned arithmetic also works for the smallest qint64, whose
                // negation does not fit a qint64.
                digits = QString::number(quint64(0) - quint64(arg.toInt()));
            } else if (type == u'd' || type == u'u') {
                digits = QString::number(arg.toUInt());
            } else {
                digits = QString::number(arg.toUInt(), 16).toUpper();
                // "%p" shows at least 8 hex digits, so 255 prints "000000FF".
                if (type == u'p')
                    precision = qMax(precision, 8);
            }
            // For integers the precision is a minimum digit count. "%.4d" prints 42 as "0042" and
            // -42 as "-0042", with the minus outside the zeros.
            if (precision > digits.size())
                digits = digits.rightJustified(precision, u'0');
            text = negative ? u'-' + digits : digits;
            break;
        }
        case u'f':
        case u'n':
        case u'm':
        case u'e':
        case u'g': {
            if (arg.isText())
                InvalidFormat(format);
            const double v = arg.toDouble();
            // Defaults are 2 decimals for f and n, the settings' currency decimals for m, and 15
            // digits for e and g. f, n and m cap at 18; e is clamped to 1..17; g maps 0 to 1, and
            // a missing value or one above 15 to 15.
            if (type == u'f')
                text = Fixed(v, precision < 0 ? 2 : qMin(precision, 18), false, settings);
            else if (type == u'n')
                text = Fixed(v, precision < 0 ? 2 : qMin(precision, 18), true, settings);
            else if (type == u'm')
                text = Currency(v, precision < 0 ? settings.currencyDecimals : qMin(precision, 18), settings);
            else if (type == u'e')
                text = Scientific(v, precision < 0 ? 15 : qBound(1, precision, 17), 3, true, settings);
            else
                text = General(v, precision < 0 || precision > 15 ? 15 : qMax(precision, 1), settings);
            break;
        }
        case u's':
            if (!arg.isText())
                InvalidFormat(format);
            text = arg.toText();
            // For "%s" the precision cuts the text: "%.3s" of "Feiertag" prints "Fei".
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        default:
            InvalidFormat(format);
        }
        // Width only pads, never cuts: "%5d" of 42 prints "   42" and "%-5d" prints "42   ".
        if (width > text.size())
            text = left ? text.leftJustified(width, u' ') : text.rightJustified(width, u' ');
        out += text;
    }
    return out;
}

// ---------------------------------------------------------------- FormatDateTime

namespace {

bool IsTwelveHourAhead(const QString& f, int from)
{
    // Looks past the hour token for an am/pm marker and skips quoted text. An unclosed quote ends
    // the search with false.
    for (int i = from; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'\'' || c == u'"') {
            const int end = f.indexOf(c, i + 1);
            if (end < 0)
                return false;
            i = end;
            continue;
        }
        if (c.toLower() == u'a') {
            const QString rest = f.mid(i);
            if (rest.startsWith(u"am/pm", Qt::CaseInsensitive) || rest.startsWith(u"a/p", Qt::CaseInsensitive)
                || rest.startsWith(u"ampm", Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

QString Two(int v) { return QString::number(v).rightJustified(2, u'0'); }

void AppendDateTime(QString& out, const QString& f, const QDate& date, const QTime& time,
                    const FormatSettings& s, int level)
{
    // Level 0 is the caller's format, and the settings' formats may nest two levels below it. A
    // format that names itself deeper than that expands to nothing.
    if (level > 2)
        return; // a date format that names itself
    QChar lastToken;
    int i = 0;
    const int n = f.size();
    while (i < n) {
        const QChar starter = f[i++];
        int count = 1;
        // The starter is already consumed, so count starts at 1. Only exact copies of the same
        // character are taken: "MMmm" is two runs.
        auto takeCount = [&] {
            while (i < n && f[i] == starter) {
                ++i;
                ++count;
            }
        };
        QChar token = starter.toUpper();
        if (token >= u'A' && token <= u'Z') {
            // An "m" right after an hour token means minutes. In "hh:mm" the last letter token
            // before "mm" is H, because ":" is not a letter, so "mm" reads as "nn". Any other
            // letter run resets this, as in "dd.mm.yyyy".
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        switch (token.unicode()) {
        case u'Y':
            takeCount();
            // "y" and "yy" give the last two year digits; three or more y's give four. So 2024
            // prints "24" or "2024".
            out += count <= 2 ? Two(date.year() % 100) : QString::number(date.year()).rightJustified(4, u'0');
            break;
        case u'M':
            takeCount();
            if (count == 1)
                out += QString::number(date.month());
            else if (count == 2)
                out += Two(date.month());
            else if (count == 3)
                out += s.shortMonthNames.value(date.month() - 1);
            else
                out += s.longMonthNames.value(date.month() - 1);
            break;
        case u'D':
            takeCount();
            if (count == 1)
                out += QString::number(date.day());
            else if (count == 2)
                out += Two(date.day());
            else if (count == 3)
                out += s.shortDayNames.value(date.dayOfWeek() - 1);
            else if (count == 4)
                out += s.longDayNames.value(date.dayOfWeek() - 1);
            else if (count == 5)
                AppendDateTime(out, s.shortDateFormat, date, time, s, level + 1);
            else
                AppendDateTime(out, s.longDateFormat, date, time, s, level + 1);
            break;
        case u'H': {
            takeCount();
            int hour = time.hour();
            // The 12-hour clock applies when an am/pm marker follows. 13:05 with "h:nn am/pm"
            // prints "1:05 pm", and hour 0 prints as 12.
            if (IsTwelveHourAhead(f, i)) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += count == 1 ? QString::number(hour) : Two(hour);
            break;
        }
        case u'N':
            takeCount();
            out += count == 1 ? QString::number(time.minute()) : Two(time.minute());
            break;
        case u'S':
            takeCount();
            out += count == 1 ? QString::number(time.second()) : Two(time.second());
            break;
        case u'Z':
            takeCount();
            out += count < 3 ? QString::number(time.msec()) : QString::number(time.msec()).rightJustified(3, u'0');
            break;
        case u'T':
            takeCount();
            AppendDateTime(out, count == 1 ? s.shortTimeFormat : s.longTimeFormat, date, time, s, level + 1);
            break;
        case u'C':
            takeCount();
            AppendDateTime(out, s.shortDateFormat, date, time, s, level + 1);
            // A midnight value prints only the short date; otherwise the long time follows, as in
            // "31.03.2024 14:30:00" in German.
            if (time != QTime(0, 0)) {
                out += u' ';
                AppendDateTime(out, s.longTimeFormat, date, time, s, level + 1);
            }
            break;
        case u'A': {
            const QString rest = f.mid(i - 1);
            const bool pm = time.hour() >= 12;
            if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
                // The marker keeps the case written in the format: "AM/PM" prints "AM" or "PM". i
                // already sits after the 'a', so 4 more characters skip "m/pm".
                out += pm ? rest.mid(3, 2) : rest.left(2);
                i += 4;
            } else if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
                out += pm ? rest[2] : rest[0];
                i += 2;
            } else if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
                out += pm ? s.pmString : s.amString;
                i += 3;
            } else {
                out += starter;
            }
            break;
        }
        case u'/':
            out += s.dateSeparator;
            break;
        case u':':
            out += s.timeSeparator;
            break;
        case u'\'':
        case u'"': {
            // Quoted text is copied without its quotes. An unclosed quote copies the rest of the
            // format.
            const int end = f.indexOf(starter, i);
            if (end < 0) {
                out += f.mid(i);
                i = n;
            } else {
                out += f.mid(i, end - i);
                i = end + 1;
            }
            break;
        }
        default:
            out += starter;
        }
    }
}

} // namespace

QString FormatDateTime(const QString& format, const QDateTime& value, const FormatSettings& settings)
{
    if (!value.isValid())
        return {};
    QString out;
    // An empty format means "c": the short date, plus the time unless it is midnight.
    const QString f = format.isEmpty() ? QStringLiteral("c") : format;
    AppendDateTime(out, f, value.date(), value.time(), settings, 0);
    return out;
}

QString FormatDateTime(const QString& format, const QDate& value, const FormatSettings& settings)
{
    if (!value.isValid())
        return {};
    return FormatDateTime(format, QDateTime(value, QTime(0, 0)), settings);
}

// ---------------------------------------------------------------- FormatFloat

namespace {

// The sections of a mask, split at ";" outside quotes.
QStringList MaskSections(const QString& mask)
{
    QStringList sections;
    QString current;
    QChar quote;
    // Quote characters stay in the section text so ScanMask and ApplyMask still see the literals:
    // "0.00;'minus' 0.00" splits into two sections.
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct MaskShape {
    int integerPlaces = 0;   // placeholders before the decimal point
    int fractionPlaces = 0;  // placeholders after it
    // Every integer placeholder from the first '0' onward prints, padding with zeros: "#,##0" has
    // mandatoryInteger 1.
    int mandatoryInteger = 0;
    // Fraction places up to the last '0' after the point are kept even when zero: "0.0#" keeps
    // one.
    int mandatoryFraction = 0;
    bool grouping = false;
    bool scientific = false;
};

MaskShape ScanMask(const QString& m)
{
    MaskShape shape;
    bool afterPoint = false;
    int firstZero = -1;
    for (int i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        if (c == u'\'' || c == u'"') {
            const int end = m.indexOf(c, i + 1);
            i = end < 0 ? m.size() : end;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++shape.fractionPlaces;
                if (c == u'0')
                    shape.mandatoryFraction = shape.fractionPlaces;
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = shape.integerPlaces;
                ++shape.integerPlaces;
            }
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            // A comma anywhere before the point switches grouping on; after the point it is
            // ignored.
            if (!afterPoint)
                shape.grouping = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < m.size() && (m[i + 1] == u'+' || m[i + 1] == u'-')) {
            // The "E+" and the zeros after it are skipped so they do not count as placeholders:
            // "0.00E+00" has 1 integer place and 2 fraction places.
            shape.scientific = true;
            i += 1;
            while (i + 1 < m.size() && m[i + 1] == u'0')
                ++i;
        }
    }
    if (firstZero >= 0)
        shape.mandatoryInteger = shape.integerPlaces - firstZero;
    return shape;
}

QString ApplyMask(const QString& m, const MaskShape& shape, const QString& whole, const QString& fraction,
                  const QString& exponentText, const FormatSettings& s)
{
    QString out;
    int placeholder = 0;  // integer placeholders seen so far
    int fractionIndex = 0;
    bool afterPoint = false;
    bool pointWritten = false;
    const int length = whole.size();
    auto putDigit = [&](QChar digit, int place) {
        out += digit;
        // A separator follows each digit at place 4, 7, 10 and so on, which is the digit just left
        // of a group of three.
        if (shape.grouping && place > 1 && (place - 1) % 3 == 0)
            out += s.thousandSeparator;
    };
    for (int i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        if (c == u'\'' || c == u'"') {
            const int end = m.indexOf(c, i + 1);
            out += m.mid(i + 1, (end < 0 ? m.size() : end) - i - 1);
            i = end < 0 ? m.size() : end;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                if (fractionIndex < fraction.size()) {
                    if (!pointWritten) {
                        out += s.decimalSeparator;
                        pointWritten = true;
                    }
                    out += fraction[fractionIndex];
                }
                ++fractionIndex;
                continue;
            }
            const int place = shape.integerPlaces - placeholder; // place value of this placeholder
            ++placeholder;
            // Extra digits all go to the leftmost placeholder. "#,##0" with whole "1234567" writes
            // "1.234." there (places 7 to 4) and "567" for the other three, which gives
            // "1.234.567".
            if (place == shape.integerPlaces && length > shape.integerPlaces) {
                // digits beyond the mask all go to its first placeholder
                for (int k = 0; k <= length - shape.integerPlaces; ++k)
                    putDigit(whole[k], length - k);
            } else if (place <= length) {
                putDigit(whole[length - place], place);
            } else if (place <= shape.mandatoryInteger) {
                putDigit(u'0', place);
            }
        } else if (c == u'.') {
            if (!afterPoint) {
                afterPoint = true;
                // A mask with no integer placeholders still gets the integer part, written at the
                // point.
                if (shape.integerPlaces == 0)
                    out += shape.grouping ? Grouped(whole, s.thousandSeparator) : whole;
                // The separator appears only when a fraction digit survives: "0.##" prints 2 as
                // "2" and 2.5 as "2,5".
                if (!fraction.isEmpty() && fractionIndex == 0 && !pointWritten) {
                    out += s.decimalSeparator;
                    pointWritten = true;
                }
            }
        } else if (c == u',') {
            // only switches grouping on
        } else if (shape.scientific && (c == u'E' || c == u'e') && i + 1 < m.size()
                   && (m[i + 1] == u'+' || m[i + 1] == u'-')) {
            out += c;
            ++i;
            while (i + 1 < m.size() && m[i + 1] == u'0')
                ++i;
            out += exponentText;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString FormatFloat(const QString& mask, double value, const FormatSettings& s)
{
    if (mask.isEmpty())
        return FloatToStr(value, s);
    if (std::isnan(value) || std::isinf(value))
        return SpecialText(ToDecimal(value, 15, -1));
    const QStringList sections = MaskSections(mask);
    int section = 0;
    // The second section serves negatives and the third serves exact zeros, each only when present
    // and non-empty. A value that merely rounds to zero still uses the first.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty())
        section = 1;
    else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty())
        section = 2;
    const QString m = sections[section];
    const MaskShape shape = ScanMask(m);

    QString whole;
    QString fraction;
    QString exponentText;
    bool negative = false;
    if (shape.scientific) {
        // The significant digits come from all placeholders, capped at 15. "0.00E+00" with 1234.5
        // rounds to "123" with exponent 4 - 1 = 3, whole "1" and fraction "23", and prints
        // "1,23E+03".
        const int digits = qMax(1, shape.integerPlaces + shape.fractionPlaces);
        const Decimal d = ToDecimal(value, qMin(digits, 15), -1);
        negative = d.negative;
        int exponent = 0;
        if (!d.isZero())
            exponent = d.exponent - qMax(shape.integerPlaces, 1);
        Decimal shifted = d;
        shifted.exponent = d.isZero() ? 0 : qMax(shape.integerPlaces, 1);
        whole = IntegerDigits(shifted);
        fraction = FractionDigits(shifted, shape.fractionPlaces);
        // the exponent part: sign and at least as many digits as zeros follow "E+"
        const int e = m.indexOf(QRegularExpression(QStringLiteral("[Ee][+-]")));
        int zeros = 0;
        // zeros sets the minimum exponent width, so "E+00" pads 3 to "03". "E-" prints no sign for
        // positive exponents.
        while (e + 2 + zeros < m.size() && m[e + 2 + zeros] == u'0')
            ++zeros;
        const bool plus = m[e + 1] == u'+';
        exponentText = (exponent < 0 ? QStringLiteral("-") : (plus ? QStringLiteral("+") : QString()))
            + QString::number(std::abs(exponent)).rightJustified(zeros, u'0');
    } else {
        // The value is rounded to the mask's fraction places: 1234.567 with "0.00" gives whole
        // "1234" and fraction "57".
        const Decimal d = ToDecimal(value, 15, shape.fractionPlaces);
        negative = d.negative;
        whole = IntegerDigits(d);
        fraction = FractionDigits(d, shape.fractionPlaces);
    }
    // optional decimals are left out when they are zero
    while (fraction.size() > shape.mandatoryFraction && fraction.endsWith(u'0'))
        fraction.chop(1);
    // With "0.0#", the fraction "50" of 1.5 shrinks to "5" and prints "1,5"; with "0.00" it stays
    // "1,50".
    QString out = ApplyMask(m, shape, whole, fraction, exponentText, s);
    // Only the first section gets an automatic minus, placed in front of everything including
    // literal text. A negative section shows its own form: "0.00;(0.00)" prints -3 as "(3,00)".
    if (negative && section == 0)
        out.prepend(u'-');
    return out;
}

QString FloatToStr(double value, const FormatSettings& settings)
{
    // Uses 15 significant digits in the General form: 0.1 prints "0,1" and 1/3 prints
    // "0,333333333333333" in German settings.
    return General(value, 15, settings);
}

} // namespace kv
