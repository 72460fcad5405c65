/*
 * Checks buildSearchCondition, which turns one search input for a column into an SQL condition
 * with named parameters. Each parameter name is the prefix plus a running counter passed by
 * pointer, so conditions built one after another get distinct names. The tests cover operators,
 * ranges, lists, wildcards, dates, decimal commas, empty input, and inputs that must be refused
 * with kv::Error.
 */
#include "platform/dataset/SearchCriteria.h"

#include "base/Error.h"

#include <QDate>

#include <gtest/gtest.h>

using kv::SearchColumn;
using kv::SearchKind;

namespace {

// Holds one input with the column's kind and shadow flag, the expected SQL, and the expected
// values for S0, S1 and so on, in that order.
struct Case {
    const char* input;
    SearchKind kind;
    bool shadow;
    const char* sql;
    QVariantList params;
};

} // namespace

TEST(SearchCriteria, InputsBecomeConditionsWithBoundParameters)
{
    // Text values are bound upper case. With shadow false the column is wrapped in upper(); with
    // shadow true it is compared as is. In "a*b_c%", * becomes % while the literal _ and % are
    // escaped with a backslash. A quote or "--" stays inside the bound value.
    const Case cases[] = {
        {"123", SearchKind::Integer, false, "a.nr = :S0", {123LL}},
        {">100", SearchKind::Integer, false, "a.nr > :S0", {100LL}},
        {"<=5", SearchKind::Integer, false, "a.nr <= :S0", {5LL}},
        {"<> 7", SearchKind::Integer, false, "a.nr <> :S0", {7LL}},
        {"!=7", SearchKind::Integer, false, "a.nr <> :S0", {7LL}},
        {"BETWEEN 10 AND 20", SearchKind::Integer, false, "a.nr between :S0 and :S1", {10LL, 20LL}},
        {"between 1,5 and 2,75", SearchKind::Number, false, "a.nr between :S0 and :S1", {1.5, 2.75}},
        {"IN(1 , 2 , 3 )", SearchKind::Integer, false, "a.nr in (:S0, :S1, :S2)", {1LL, 2LL, 3LL}},
        {"in(\"Ab\" , \"cd\" )", SearchKind::Text, false, "upper(a.nr) in (:S0, :S1)", {"AB", "CD"}},
        {"in(\"Berg, Tal\" , 'x' )", SearchKind::Text, true, "a.nr in (:S0, :S1)", {"BERG, TAL", "X"}},
        {"Müller", SearchKind::Text, true, "a.nr = :S0", {"MÜLLER"}},
        {"müll*", SearchKind::Text, true, "a.nr starting with :S0", {"MÜLL"}},
        {"*gmbh*", SearchKind::Text, true, "a.nr like :S0 escape '\\'", {"%GMBH%"}},
        {"a*b_c%", SearchKind::Text, false, "upper(a.nr) like :S0 escape '\\'", {"A%B\\_C\\%"}},
        {"x' or 1=1 --", SearchKind::Text, false, "upper(a.nr) = :S0", {"X' OR 1=1 --"}},
        {">=01.02.2026", SearchKind::Date, false, "a.nr >= :S0", {QDate(2026, 2, 1)}},
        {"BETWEEN 1.2.2026 AND 28.2.2026", SearchKind::Date, false, "a.nr between :S0 and :S1",
         {QDate(2026, 2, 1), QDate(2026, 2, 28)}},
        {"1.234,5", SearchKind::Number, false, "a.nr = :S0", {1234.5}},
    };
    for (const Case& c : cases) {
        SearchColumn col{QStringLiteral("a.nr"), c.kind, true, c.shadow};
        // The counter starts at 0 for each case, so parameter names begin at S0.
        int counter = 0;
        const kv::SearchCondition cond = kv::buildSearchCondition(col, QString::fromUtf8(c.input), "S", &counter);
        EXPECT_EQ(cond.sql.toStdString(), c.sql) << c.input;
        ASSERT_EQ(cond.params.size(), c.params.size()) << c.input;
        for (int i = 0; i < c.params.size(); ++i) {
            const QVariant got = cond.params.value(QStringLiteral("S%1").arg(i));
            // Only the string forms are compared, not the QVariant types.
            EXPECT_EQ(got.toString().toStdString(), c.params[i].toString().toStdString()) << c.input << " #" << i;
        }
    }
}

TEST(SearchCriteria, EmptyInputGivesNoConditionAndCounterContinues)
{
    // A blank input uses no number: the next input, starting from counter 4, gets :S4 and leaves
    // the counter at 5.
    SearchColumn col{QStringLiteral("nr"), SearchKind::Integer};
    int counter = 4;
    EXPECT_TRUE(kv::buildSearchCondition(col, "   ", "S", &counter).sql.isEmpty());
    EXPECT_EQ(kv::buildSearchCondition(col, "5", "S", &counter).sql.toStdString(), "nr = :S4");
    EXPECT_EQ(counter, 5);
}

TEST(SearchCriteria, ValuesThatDoNotFitTheColumnAreRefused)
{
    for (const char* bad : {"abc", ">", "BETWEEN 1 AND x", "IN()", "12.13.2026"}) {
        // Inputs containing a dot are tried against a Date column and the rest against Integer;
        // "12.13.2026" fails because there is no month 13.
        SearchColumn col{QStringLiteral("nr"), QString(bad).contains('.') ? SearchKind::Date : SearchKind::Integer};
        int counter = 0;
        EXPECT_THROW(kv::buildSearchCondition(col, bad, "S", &counter), kv::Error) << bad;
    }
}
