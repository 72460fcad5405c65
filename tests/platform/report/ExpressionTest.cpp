// Expressions and display formats, as tables.
#include "platform/report/Expression.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

using namespace kv::report;

namespace {

// A fixed scope with one dataset and two variables. The dataset name is compared
// case-insensitively, but field names are compared exactly. Any other dataset, field or variable
// throws an ExpressionError whose message the error table below looks for.
class Scope : public ExpressionScope {
public:
    QVariant field(const QString& dataset, const QString& field) override
    {
        if (dataset.compare(QLatin1String("pos"), Qt::CaseInsensitive) != 0)
            throw ExpressionError(QStringLiteral("Datenquelle \"%1\" ist nicht zugeordnet").arg(dataset));
        // menge is an int and preis a double, so mixed arithmetic such as 1250 * 2.5 = 3125 can be
        // checked for how an integral result is printed.
        if (field == QLatin1String("menge")) return 1250;
        if (field == QLatin1String("preis")) return 2.5;
        if (field == QLatin1String("text")) return QStringLiteral("Faltschachtel");
        if (field == QLatin1String("datum")) return QDateTime(QDate(2026, 2, 9), QTime(14, 5, 7));
        // leer returns an invalid QVariant, which Empty() reports as empty.
        if (field == QLatin1String("leer")) return QVariant();
        throw ExpressionError(QStringLiteral("Feld \"%1\" fehlt").arg(field));
    }
    QVariant variable(const QString& name) override
    {
        // The page number is fixed at 3; a case-insensitive match lets both PAGE# and page#
        // resolve.
        if (name.compare(QLatin1String("PAGE#"), Qt::CaseInsensitive) == 0) return 3;
        if (name.compare(QLatin1String("Kunde"), Qt::CaseInsensitive) == 0) return QStringLiteral("Autoteile Süd");
        throw ExpressionError(QStringLiteral("unbekannte Variable \"%1\"").arg(name));
    }
};

// The template is parsed anew on every call and evaluated with the optional mask. An empty mask
// leaves number and date formatting to the defaults seen in the tables.
QString eval(const QString& text, const QString& mask = {})
{
    Scope scope;
    return TextTemplate::parse(text).evaluate(scope, mask);
}

} // namespace

// Results use German number formatting: the decimal comma (2.5 * 3 gives "7,5") and no decimals
// for integral results (1250 * 2.5 gives "3125"). Text outside brackets is copied unchanged, and a
// doubled quote inside a string gives one quote. A field may also be written in angle brackets. In
// the last case IIF returns a number in one branch and a string in the other, and the number is
// printed in the text.
TEST(ReportExpressions, EvaluateAsShown)
{
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        {"Menge: [pos.\"menge\"]", "Menge: 1250"},
        {"[pos.\"menge\" * pos.\"preis\"]", "3125"},
        {"[pos.\"preis\" * 3]", "7,5"},
        {"[7 / 2]", "3,5"},
        {"[7 div 2] [7 mod 2]", "3 1"},
        {"[-pos.\"menge\" + 50]", "-1200"},
        {"[(1 + 2) * 3]", "9"},
        {"[IIF(pos.\"menge\" > 1000, 'viel', 'wenig')]", "viel"},
        {"[IIF(pos.\"menge\" <= 1000 or pos.\"preis\" = 2.5, 'ja', 'nein')]", "ja"},
        {"[IIF(not (pos.\"text\" = 'Faltschachtel'), 'x', 'y')]", "y"},
        {"[IIF(<pos.\"menge\"> <> 1250, 'x', 'y')]", "y"},
        {"[IIF(Empty(pos.\"leer\"), 'leer', 'voll')]", "leer"},
        {"Seite [PAGE#]", "Seite 3"},
        {"[Kunde + ', Werk 2']", "Autoteile Süd, Werk 2"},
        {"['Preis: ' + FormatFloat('#,##0.00', pos.\"menge\" * pos.\"preis\") + ' EUR']", "Preis: 3.125,00 EUR"},
        {"[FormatDateTime('dd.mm.yyyy hh:nn', pos.\"datum\")]", "09.02.2026 14:05"},
        {"[FormatDateTime('yyyymmdd', pos.\"datum\")]", "20260209"},
        {"[pos.\"datum\"]", "09.02.2026 14:05:07"},
        {"[Copy(pos.\"text\", 1, 5)][UpperCase('x')][Length(pos.\"text\")]", "FaltsX13"},
        {"[Trim('  a  ')][Pos('ach', pos.\"text\")]", "a8"},
        {"[Round(2.456, 2)] [Round(2.5)] [Trunc(-2.7)] [Abs(-4)]", "2,46 3 -2 4"},
        {"[PadLeft(pos.\"menge\", 8, '0')]", "00001250"},
        {"[Length(Chr(30) + Chr(29) + Chr(4))]", "3"},
        {"['It''s']", "It's"},
        {"kein Ausdruck", "kein Ausdruck"},
        {"[IIF(pos.\"preis\" > 2, pos.\"menge\", 'x')] Stk", "1250 Stk"},
    };
    // Each case prints its source text on failure, so one table entry can be found among many.
    for (const Case& c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(ReportExpressions, FormatMasks)
{
    struct Case { const char* mask; double value; const char* expected; };
    const Case cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", -1234567.891, "-1.234.567,89"},
        {"#,##0", 999.5, "1.000"},
        {"0.000", 2.5, "2,500"},
        {"#.##", 2.5, "2,5"},
        {"#.##", 2, "2"},
        {"0000", 42, "0042"},
        {"###-###", 123456, "123-456"},
        {"###-###-##", 12345678, "123-456-78"},
        {"#,##0.00 'EUR'", 12.3, "12,30 EUR"},
        {"0.00;(0.00);'null'", -5, "(5,00)"},
        {"0.00;(0.00);'null'", 0, "null"},
        {"#,###", 1234, "1.234"},
        {"0", 2.5, "3"},
        {"0.0 'x0'", 2.25, "2,3 x0"},
        {"'Nr. '0.0", 2.25, "Nr. 2,3"},
    };
    // The cache loop below builds 150 different masks and then uses them all again. For example, i
    // = 2 in round 1 formats 2001 and expects "2.001,0 M2", grouped the German way.
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected)) << c.mask << " " << c.value;
    // Masks are read once and kept: many masks (built from data, say) and then the first ones
    // again, each with new values, still format as their own.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 150; ++i)
            ASSERT_EQ(FormatFloat(QStringLiteral("#,##0.0 'M%1'").arg(i), 1000.0 * i + round),
                      QStringLiteral("%1,0 M%2").arg(QLocale(QLocale::German).toString(1000 * i + round)).arg(i));

    // The object's mask applies to every number in its text; dates take date masks.
    EXPECT_EQ(eval(QStringLiteral("[pos.\"menge\"] Stk"), QStringLiteral("#,##0")), QStringLiteral("1.250 Stk"));
    // With a date value, the object's mask is read as a date mask: "dd.mm.yy" gives a two-digit
    // year.
    EXPECT_EQ(eval(QStringLiteral("[pos.\"datum\"]"), QStringLiteral("dd.mm.yy")), QStringLiteral("09.02.26"));
    // dddd and mmmm give the full German weekday and month names, and a single d prints the day
    // without a leading zero.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddd, d. mmmm yyyy"), QDateTime(QDate(2026, 2, 9), QTime())), QStringLiteral("Montag, 9. Februar 2026"));
    // After h, mm is read as minutes: 8:07 is printed as "8:07", with the hour unpadded. The
    // earlier table uses nn for minutes, which also works.
    EXPECT_EQ(FormatDateTime(QStringLiteral("h:mm"), QDateTime(QDate(2026, 2, 9), QTime(8, 7))), QStringLiteral("8:07"));
}

// Every case must throw ExpressionError, and the message must contain the given part. It need not
// be equal to it, so the wording around the part may change. Unknown function names are reported
// in upper case (GIBTSNICHT).
TEST(ReportExpressions, ErrorsSayWhatIsWrong)
{
    struct Case { const char* text; const char* part; };
    const Case cases[] = {
        {"[1 +]", "ungültig"},
        {"[IIF(1, 2)]", "IIF erwartet 3 Argument(e)"},
        {"[Gibtsnicht(1)]", "unbekannte Funktion GIBTSNICHT"},
        {"[pos.\"menge\" pos.\"preis\"]", "unerwartetes Zeichen"},
        {"[1 + 2", "']' fehlt"},
        {"[pos.\"fehlt\"]", "Feld \"fehlt\" fehlt"},
        {"[Niemand]", "unbekannte Variable \"Niemand\""},
        {"[1 / 0]", "Division durch Null"},
        {"['abc' * 2]", "\"abc\" ist keine Zahl"},
    };
    for (const Case& c : cases) {
        try {
            eval(QString::fromUtf8(c.text));
            // ADD_FAILURE records the failure but lets the loop go on to the remaining cases.
            ADD_FAILURE() << c.text;
        } catch (const ExpressionError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.part))) << c.text << " -> " << e.message().toStdString();
        }
    }
}
