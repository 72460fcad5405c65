/*
 * Tests the text formatting helpers: printf-style FormatList and Format, date and time patterns in
 * FormatDateTime, number masks in FormatFloat and the short form of FloatToStr. Each parameterised
 * table runs every case under both FormatSettings::German() and FormatSettings::Invariant(). The
 * two settings differ in decimal and thousands separators, currency text, day and month names,
 * date separator and short date order. Formats that do not match their arguments must throw Error
 * instead of producing text.
 */
#include "core/helpers/Format.h"

#include "base/Error.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kv;

namespace {

const FormatSettings& De = FormatSettings::German();
const FormatSettings& Inv = FormatSettings::Invariant();

struct FormatCase {
    const char* format;
    QList<FormatArg> args;
    const char* german;
    const char* invariant;
};

// Each entry of the Values list below becomes its own test instance of this fixture.
class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, GivesTheTextInBothSettings)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatList(De, QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.german)) << c.format;
    EXPECT_EQ(FormatList(Inv, QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.invariant)) << c.format;
}

// Width pads but never cuts. Precision on %d sets a minimum number of digits, zero-padded after
// the sign, while on %s it truncates (KVX9 becomes KVX). %u and %x read -1 as 32 bits. %n groups
// thousands. %m places € after the number in German and ¤ before it in invariant. %e always shows
// three exponent digits. %1:s selects an argument by index, and a following %s continues from the
// next one. * takes width or precision from the next argument. -0.001 at two places prints without
// a minus sign.
INSTANTIATE_TEST_SUITE_P(
    Specifiers, FormatTable,
    ::testing::Values(
        FormatCase{"%d", {42}, "42", "42"},
        FormatCase{"%d", {-42}, "-42", "-42"},
        FormatCase{"nr=%d;", {7}, "nr=7;", "nr=7;"},
        FormatCase{"%12D|%s", {4711, "x"}, "        4711|x", "        4711|x"},
        FormatCase{"%1D", {0}, "0", "0"},
        FormatCase{"%1D", {123}, "123", "123"}, // width never cuts
        FormatCase{"%4.4d", {7}, "0007", "0007"},
        FormatCase{"%4.4d", {12345}, "12345", "12345"},
        FormatCase{"%.2d", {3}, "03", "03"},
        FormatCase{"%.6d", {1234}, "001234", "001234"},
        FormatCase{"%.6d", {-12}, "-000012", "-000012"},
        FormatCase{"%12.12d", {987}, "000000000987", "000000000987"},
        FormatCase{"%-5d|", {42}, "42   |", "42   |"},
        FormatCase{"%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |", "   ab|cd   |"},
        FormatCase{"%3.3s-%3.3d-%5.5d", {"KVX9", 5, 42}, "KVX-005-00042", "KVX-005-00042"},
        FormatCase{"%d", {9223372036854775807LL}, "9223372036854775807", "9223372036854775807"},
        FormatCase{"%d", {(long long)std::numeric_limits<qint64>::min()}, "-9223372036854775808",
                   "-9223372036854775808"},
        FormatCase{"%u", {-1}, "4294967295", "4294967295"},
        FormatCase{"%x", {255}, "FF", "FF"},
        FormatCase{"%4.4x", {10}, "000A", "000A"},
        FormatCase{"%x", {-1}, "FFFFFFFF", "FFFFFFFF"},
        FormatCase{"%f", {1.5}, "1,50", "1.50"},
        FormatCase{"%f", {3}, "3,00", "3.00"},
        FormatCase{"%.0f", {2.5}, "3", "3"},
        FormatCase{"%.2f", {2.675}, "2,68", "2.68"},
        FormatCase{"%.2f", {-0.001}, "0,00", "0.00"},
        FormatCase{"%8.2f h", {7.25}, "    7,25 h", "    7.25 h"},
        FormatCase{"%12f", {-1234.5}, "    -1234,50", "    -1234.50"},
        FormatCase{"%.3f", {1234567.0}, "1234567,000", "1234567.000"},
        FormatCase{"%n", {1234567.891}, "1.234.567,89", "1,234,567.89"},
        FormatCase{"%8.0n ", {12345.0}, "  12.345 ", "  12,345 "},
        FormatCase{"%.0n", {-999.5}, "-1.000", "-1,000"},
        FormatCase{"%m", {1234.5}, "1.234,50 €", "¤1,234.50"},
        FormatCase{"%m", {-3.0}, "-3,00 €", "-¤3.00"},
        FormatCase{"%e", {1234.5}, "1,23450000000000E+003", "1.23450000000000E+003"},
        FormatCase{"%.3e", {-0.000123}, "-1,23E-004", "-1.23E-004"},
        FormatCase{"%g", {1234.5}, "1234,5", "1234.5"},
        FormatCase{"%g", {1e20}, "1E20", "1E20"},
        FormatCase{"%g", {0.1}, "0,1", "0.1"},
        FormatCase{"100%% %s", {"fertig"}, "100% fertig", "100% fertig"},
        FormatCase{"%1:s %0:s %s", {"a", "b", "c"}, "b a b", "b a b"},
        FormatCase{"%*d|%-*d|", {4, 7, 3, 8}, "   7|8  |", "   7|8  |"},
        FormatCase{"%.*f", {1, 2.25}, "2,3", "2.3"},
        FormatCase{"%s", {QStringLiteral("Größe")}, "Größe", "Größe"},
        FormatCase{"%s%s", {QChar(u'A'), 'b'}, "Ab", "Ab"},
        FormatCase{"%D %S %F", {1, "s", 2.0}, "1 s 2,00", "1 s 2.00"},
        FormatCase{"keine Angaben", {}, "keine Angaben", "keine Angaben"}));

// The mismatches are: a missing argument, too few arguments, a float or a string for %d, an int
// for %s, a string for %f, the unknown %q, a trailing lone %, and index 5 with only one argument.
struct BadFormat {
    const char* format;
    QList<FormatArg> args;
};

class FormatErrors : public ::testing::TestWithParam<BadFormat> {};

TEST_P(FormatErrors, ThrowInsteadOfGuessing)
{
    const BadFormat& c = GetParam();
    // The overload without settings is used here.
    EXPECT_THROW(FormatList(QString::fromUtf8(c.format), c.args), Error) << c.format;
}

INSTANTIATE_TEST_SUITE_P(Mismatches, FormatErrors,
                         ::testing::Values(BadFormat{"%d", {}}, BadFormat{"%d %d", {1}}, BadFormat{"%d", {1.5}},
                                           BadFormat{"%d", {"12"}}, BadFormat{"%s", {12}},
                                           BadFormat{"%f", {"1,5"}}, BadFormat{"%q", {1}},
                                           BadFormat{"abc %", {1}}, BadFormat{"%5:d", {1}}));

TEST(Format, VariadicFormUsesGermanSettings)
{
    // Without settings, Format uses German: 3.456 at %.2f becomes 3,46. Passing Inv gives a dot
    // instead.
    EXPECT_EQ(Format("LS %d: %.2f %s", 17, 3.456, QStringLiteral("kg")), u"LS 17: 3,46 kg");
    EXPECT_EQ(Format(Inv, "%d,%.2f", 17, 3.456), u"17,3.46");
}

TEST(Format, ErrorNamesTheFormat)
{
    try {
        Format("%d Stück", QStringLiteral("drei"));
        FAIL() << "no error";
    } catch (const Error& e) {
        // The message quotes the whole format string, so a failure can be traced to its caller.
        EXPECT_EQ(e.message(), u"Format '%d Stück' invalid or incompatible with argument");
    }
}

struct DateCase {
    const char* format;
    QDateTime value;
    const char* german;
    const char* invariant;
};

class DateTimeTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTimeTable, GivesTheTextInBothSettings)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value, De), QString::fromUtf8(c.german)) << c.format;
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value, Inv), QString::fromUtf8(c.invariant))
        << c.format;
}

// Tuesday, 5 March 2024, 14:07:09.045
const QDateTime kAfternoon(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
// Sunday, 1 December 2030, 00:05:00
const QDateTime kMidnight(QDate(2030, 12, 1), QTime(0, 5, 0));

// mm is the month except right after an hour, where it is the minute, while nn is always the
// minute. yyy prints four digits. ddd, dddd, mmm and mmmm use localized names. / is the date
// separator, a dot in German, while text in quotes stays literal. am/pm switches to a 12-hour
// clock and keeps its case, so 00:05 becomes 12:05 AM. ddddd is the short date. c adds the time,
// which is left out at exactly midnight. Unknown letters such as KW pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Tokens, DateTimeTable,
    ::testing::Values(
        DateCase{"dd.mm.yyyy", kAfternoon, "05.03.2024", "05.03.2024"},
        DateCase{"d.m.yy", kAfternoon, "5.3.24", "5.3.24"},
        DateCase{"yyyymmdd", kAfternoon, "20240305", "20240305"},
        DateCase{"YYYYMMDDHHNN", kAfternoon, "202403051407", "202403051407"},
        DateCase{"YYMMDD:HHNN", kAfternoon, "240305:1407", "240305:1407"},
        DateCase{"YYYY-MM-DD", kAfternoon, "2024-03-05", "2024-03-05"},
        DateCase{"yyyymm", kAfternoon, "202403", "202403"},
        DateCase{"dd.MM.yyyy", kAfternoon, "05.03.2024", "05.03.2024"},
        DateCase{"yyy", kAfternoon, "2024", "2024"},
        DateCase{"hh:nn", kAfternoon, "14:07", "14:07"},
        DateCase{"hh:nn:ss", kAfternoon, "14:07:09", "14:07:09"},
        DateCase{"h:n:s.zzz", kAfternoon, "14:7:9.045", "14:7:9.045"},
        DateCase{"hh:mm", kAfternoon, "14:07", "14:07"},               // m right after h is the minute
        DateCase{"dd.mm.yy hh:mm:ss", kAfternoon, "05.03.24 14:07:09", "05.03.24 14:07:09"},
        DateCase{"dd.mm.yyyy hh:mm:nn", kAfternoon, "05.03.2024 14:07:07", "05.03.2024 14:07:07"},
        DateCase{"ddd, dd.mm.yy", kAfternoon, "Di, 05.03.24", "Tue, 05.03.24"},
        DateCase{"dddd, dd.mm.yyyy", kMidnight, "Sonntag, 01.12.2030", "Sunday, 01.12.2030"},
        DateCase{"mmm. yyyy", kAfternoon, "Mrz. 2024", "Mar. 2024"},
        DateCase{"dddd, dd.mmmm yyy", kAfternoon, "Dienstag, 05.März 2024", "Tuesday, 05.March 2024"},
        DateCase{"dd/mm/yyyy", kAfternoon, "05.03.2024", "05/03/2024"},
        DateCase{"yyyy\"/\"mm", kAfternoon, "2024/03", "2024/03"},
        DateCase{"'Stand:' dd.mm.", kAfternoon, "Stand: 05.03.", "Stand: 05.03."},
        DateCase{"h:nn am/pm", kAfternoon, "2:07 pm", "2:07 pm"},
        DateCase{"hh:nn AM/PM", kMidnight, "12:05 AM", "12:05 AM"},
        DateCase{"h a/p", kAfternoon, "2 p", "2 p"},
        DateCase{"ddddd", kAfternoon, "05.03.2024", "03/05/2024"},
        DateCase{"c", kMidnight, "01.12.2030 00:05:00", "12/01/2030 00:05:00"},
        DateCase{"c", QDateTime(QDate(2030, 12, 1), QTime(0, 0)), "01.12.2030", "12/01/2030"},
        DateCase{"t", kAfternoon, "14:07", "14:07"},
        DateCase{"KW", kAfternoon, "KW", "KW"}));

TEST(FormatDateTime, InvalidValueGivesEmptyText)
{
    // An invalid QDateTime or QDate gives empty text. The QDate overload formats plain dates.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy"), QDateTime()), QString());
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy"), QDate()), QString());
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy"), QDate(2026, 1, 2)), u"02.01.2026");
}

struct FloatCase {
    const char* mask;
    double value;
    const char* german;
    const char* invariant;
};

class FloatTable : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatTable, GivesTheTextInBothSettings)
{
    const FloatCase& c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value, De), QString::fromUtf8(c.german))
        << c.mask << " " << c.value;
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value, Inv), QString::fromUtf8(c.invariant))
        << c.mask << " " << c.value;
}

// A comma enables grouping. 0 forces a digit and # adds an optional one, so 3.1 gives 3,10 and
// 3.1234 gives 3,123. Halves round away from zero, and 2.675 and 1.005 round up although their
// doubles lie just below the half. Three sections are used for positive, negative and zero values,
// and an empty negative section keeps the minus sign. Literal characters split the digits, with
// excess digits in the leftmost group. # with 0 gives empty text. An empty mask gives the short
// form.
INSTANTIATE_TEST_SUITE_P(
    Masks, FloatTable,
    ::testing::Values(
        FloatCase{"#,##0.00", 1234567.891, "1.234.567,89", "1,234,567.89"},
        FloatCase{"#,##0.00", 0, "0,00", "0.00"},
        FloatCase{"#,##0.00", -1234.5, "-1.234,50", "-1,234.50"},
        FloatCase{"#,##0.00", 999.995, "1.000,00", "1,000.00"},
        FloatCase{"#,##0.00", 2.675, "2,68", "2.68"},
        FloatCase{"#,##0.00", -0.004, "0,00", "0.00"},
        FloatCase{"#,##0.00 €", 1500, "1.500,00 €", "1,500.00 €"},
        FloatCase{"#,##0 KB", 2048.4, "2.048 KB", "2,048 KB"},
        FloatCase{"#,##0.00#", 3.1, "3,10", "3.10"},
        FloatCase{"#,##0.00#", 3.1234, "3,123", "3.123"},
        FloatCase{"##,##0.0#", 12.5, "12,5", "12.5"},
        FloatCase{"#,##0.0", 100, "100,0", "100.0"},
        FloatCase{"#,##0.##", 12, "12", "12"},
        FloatCase{"#,##0.##", 12.3, "12,3", "12.3"},
        FloatCase{"0.0#", 1.234, "1,23", "1.23"},
        FloatCase{"0.0#", 1.005, "1,01", "1.01"},
        FloatCase{"0.0#", 2, "2,0", "2.0"},
        FloatCase{"0.##", 19, "19", "19"},
        FloatCase{"#0.0#", 0.5, "0,5", "0.5"},
        FloatCase{"##0.00", 7, "7,00", "7.00"},
        FloatCase{"0.00", 0.125, "0,13", "0.13"},
        FloatCase{"0.00", 1234567, "1234567,00", "1234567.00"},
        FloatCase{"0", 2.5, "3", "3"},
        FloatCase{"0", -2.5, "-3", "-3"},
        FloatCase{"000000", 42, "000042", "000042"},
        FloatCase{"#", 0, "", ""},
        FloatCase{"#", 123, "123", "123"},
        FloatCase{"#,###", 1234567, "1.234.567", "1,234,567"},
        FloatCase{"#0.0000##", 1.5, "1,5000", "1.5000"},
        FloatCase{"#0.0000##", 1.1234567, "1,123457", "1.123457"},
        FloatCase{"###-###", 123456, "123-456", "123-456"},
        FloatCase{"###-###-##", 12345678, "123-456-78", "123-456-78"},
        FloatCase{"###-###", 1234567, "1234-567", "1234-567"},
        FloatCase{".00", 0.5, ",50", ".50"},
        FloatCase{"0.00;(0.00);'null'", 5, "5,00", "5.00"},
        FloatCase{"0.00;(0.00);'null'", -5, "(5,00)", "(5.00)"},
        FloatCase{"0.00;(0.00);'null'", 0, "null", "null"},
        FloatCase{"0.00;;'null'", -5, "-5,00", "-5.00"},
        FloatCase{"\"Nr. \"0", 5, "Nr. 5", "Nr. 5"},
        FloatCase{"0.00E+00", 12345, "1,23E+04", "1.23E+04"},
        FloatCase{"0.00E-00", 0.00012345, "1,23E-04", "1.23E-04"},
        FloatCase{"0.0E+0", 0, "0,0E+0", "0.0E+0"},
        FloatCase{"", 1.5, "1,5", "1.5"}));

TEST(FormatFloat, NotANumberAndInfinity)
{
    // NaN and infinity ignore the mask and print as fixed words, with the sign kept.
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), std::numeric_limits<double>::quiet_NaN()), u"NAN");
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), -std::numeric_limits<double>::infinity()), u"-INF");
}

TEST(FloatToStr, ShortestForm)
{
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet the result is 0,3. Without settings FloatToStr
    // uses German, and small values switch to exponent form, as 1.5E-7 shows.
    EXPECT_EQ(FloatToStr(0.1 + 0.2), u"0,3");
    EXPECT_EQ(FloatToStr(-12.0), u"-12");
    EXPECT_EQ(FloatToStr(1.5e-7, Inv), u"1.5E-7");
    EXPECT_EQ(FloatToStr(0.0), u"0");
}

} // namespace
