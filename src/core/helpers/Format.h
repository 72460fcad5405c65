#pragma once
// The one formatting helper of the program: Format with the classic "%d"/"%s"/"%8.2f"
// specifiers, FormatDateTime with "dd.mm.yyyy hh:nn" tokens and FormatFloat with
// "#,##0.00" masks. German settings are the default; files and SQL that need "."
// pass FormatSettings::Invariant() explicitly.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <variant>

namespace kv {

struct FormatSettings {
    QChar decimalSeparator;
    QChar thousandSeparator;
    QChar dateSeparator;     // what "/" in a date format becomes
    QChar timeSeparator;     // what ":" in a date format becomes
    QString shortDateFormat; // in FormatDateTime tokens
    QString longDateFormat;
    QString shortTimeFormat;
    QString longTimeFormat;
    QString amString;
    QString pmString;
    QStringList shortMonthNames; // January first
    QStringList longMonthNames;
    QStringList shortDayNames;   // Monday first, as QDate::dayOfWeek counts
    QStringList longDayNames;
    QString currencyString;
    int currencyDecimals = 2;
    bool currencyAfter = true;   // "1.234,56 €" rather than "€1,234.56"

    static const FormatSettings& German();
    static const FormatSettings& Invariant();
};

// One argument of Format. Integers, floating point numbers and texts; a bool or a
// pointer other than a C string does not compile, so "%d" never gets a truth value.
class FormatArg {
public:
    FormatArg(int v) : m_value(qint64(v)), m_narrow(true) {}
    FormatArg(unsigned v) : m_value(quint64(v)), m_narrow(true) {}
    FormatArg(long v) : m_value(qint64(v)), m_narrow(sizeof(long) == 4) {}
    FormatArg(unsigned long v) : m_value(quint64(v)), m_narrow(sizeof(long) == 4) {}
    FormatArg(long long v) : m_value(qint64(v)) {}
    FormatArg(unsigned long long v) : m_value(quint64(v)) {}
    FormatArg(double v) : m_value(v) {}
    FormatArg(float v) : m_value(double(v)) {}
    FormatArg(const QString& v) : m_value(v) {}
    FormatArg(const char* v) : m_value(QString::fromUtf8(v)) {}
    FormatArg(QChar v) : m_value(QString(v)) {}
    FormatArg(char v) : m_value(QString(QChar::fromLatin1(v))) {}
    FormatArg(bool) = delete;

    bool isInteger() const { return std::holds_alternative<qint64>(m_value) || std::holds_alternative<quint64>(m_value); }
    bool isFloat() const { return std::holds_alternative<double>(m_value); }
    bool isText() const { return std::holds_alternative<QString>(m_value); }
    bool isNarrow() const { return m_narrow; }
    bool isUnsigned() const { return std::holds_alternative<quint64>(m_value); }
    qint64 toInt() const;
    quint64 toUInt() const;
    double toDouble() const;
    const QString& toText() const { return std::get<QString>(m_value); }

private:
    std::variant<qint64, quint64, double, QString> m_value;
    bool m_narrow = false; // a 32-bit integer: "%x" and "%u" of a negative value use 32 bits
};

// Format("%s-%4.4d", name, 7): "%" [index ":"] ["-"] [width] ["." precision] type,
// width and precision may be "*"; types d u x e f g n m p s (any case), "%%" is "%".
// d/u/x: precision is the least number of digits; f/n/m: decimals (default 2);
// e/g: significant digits (default 15); s: the most characters.
// A specifier without argument or with an argument of the wrong kind throws kv::Error.
QString FormatList(const FormatSettings& settings, const QString& format, const QList<FormatArg>& args);
inline QString FormatList(const QString& format, const QList<FormatArg>& args)
{
    return FormatList(FormatSettings::German(), format, args);
}
template <typename... Args>
QString Format(const QString& format, const Args&... args)
{
    return FormatList(FormatSettings::German(), format, QList<FormatArg>{FormatArg(args)...});
}
template <typename... Args>
QString Format(const FormatSettings& settings, const QString& format, const Args&... args)
{
    return FormatList(settings, format, QList<FormatArg>{FormatArg(args)...});
}

// Tokens: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after h/hh),
// yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm, "/" and ":" as the
// settings' separators, '...' and "..." literal. Letters are read in any case.
// An invalid date-time gives an empty text (a NULL date shows as nothing).
QString FormatDateTime(const QString& format, const QDateTime& value,
                       const FormatSettings& settings = FormatSettings::German());
QString FormatDateTime(const QString& format, const QDate& value,
                       const FormatSettings& settings = FormatSettings::German());

// Masks: 0 (digit always), # (digit when there is one), "." decimal point, "," anywhere
// in the integer part switches on thousands grouping, E+00/E-00 scientific, '...' and
// "..." literal, any other character literal in place; up to three sections
// "positive;negative;zero". Rounding is half away from zero on the 15-digit value.
QString FormatFloat(const QString& mask, double value,
                    const FormatSettings& settings = FormatSettings::German());

// Shortest general form with up to 15 significant digits ("1,5", "1E20").
QString FloatToStr(double value, const FormatSettings& settings = FormatSettings::German());

} // namespace kv
