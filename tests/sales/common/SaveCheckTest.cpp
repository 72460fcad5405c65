/*
 * Checks that the time-of-day validator accepts only strict HH:MM strings, and that the problem
 * list keeps its entries in the order they were added and formats them under a fixed heading.
 */
#include "sales/common/SaveCheck.h"

#include <gtest/gtest.h>

using kv::sales::IsTimeOfDay;
using kv::sales::ProblemList;

// Together the cases require two digits on each side of a colon, hours 00–23 and minutes 00–59,
// with no leading space and no extra digit. Digits from other scripts are rejected.
TEST(SaveCheck, TimeOfDay)
{
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"07:30", true}, {"00:00", true}, {"23:59", true}, {"7:30", false},  {"24:00", false},
        {"12:60", false}, {"12-30", false}, {"12:3", false}, {"", false},     {"12:300", false},
        {"1a:30", false}, {" 7:30", false}, {"٠٧:٣٠", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTimeOfDay(QString::fromUtf8(c.text)), c.ok) << c.text;
}

TEST(SaveCheck, ProblemListKeepsOrderAndForm)
{
    ProblemList problems;
    EXPECT_TRUE(problems.Empty());
    problems.Add(QStringLiteral("Kdnr. ungültig (=0)"));
    problems.Add(QStringLiteral("Versandadresse fehlt"));
    EXPECT_EQ(problems.Count(), 2);
    // Text puts each entry on its own line with three spaces and a dash in front and leaves no
    // newline after the last entry.
    EXPECT_EQ(problems.Text(), QStringLiteral("Bitte überprüfen oder korrigieren Sie:\n\n"
                                              "   -Kdnr. ungültig (=0)\n"
                                              "   -Versandadresse fehlt"));
}
