// The order line price against a real database: scale, date, price column and discount, with
// the questions the user is asked.
#include "sales/services/LinePrice.h"

#include "base/Error.h"
#include "platform/firebird/Transaction.h"
#include "support/Builders.h"
#include "support/ScriptedPrompts.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using kv::sales::DiscountFrom;
using kv::sales::LineInput;
using kv::sales::LinePrice;
using kv::sales::PriceDateFrom;
namespace build = kvtest::build;

namespace {

// A fixed today passed to Calculate, so the week and today cases do not depend on the clock.
const QDate kToday(2026, 3, 11); // Wednesday of week 11

// One customer with shipping type 1 (not free-house) and discount 2. One article with five scales:
// 1000 at 10/11; 5000 at 8/9 with discount 3; 5000 at 7/7.5 valid later; 20000 at 6/6 with
// keinRabatt until year end; and 20000 at 5/5.5 from the next year.
class LinePriceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = kvtest::TestDatabase::connect(kvtest::TestDatabase::fresh());
        kvtest::exec(*db, "insert into t_versandart (nr, name, freihaus) values (1, 'Spedition unfrei', 0)");
        kvtest::exec(*db, "insert into t_versandart (nr, name, freihaus) values (2, 'Frei Haus', 1)");
        const int kdnr = build::customer(*db, {.versandart = 1, .rabatt = 2}).nr;
        article = build::customerArticle(
            *db, {.kdnr = kdnr,
                  .scales = {{.menge = 1000, .preis = 10, .freihauspreis = 11},
                             {.menge = 5000, .preis = 8, .freihauspreis = 9, .rabatt = 3},
                             // same quantity, valid later: wins from March on
                             {.menge = 5000, .preis = 7, .freihauspreis = 7.5, .gueltigVon = {2026, 3, 1}},
                             {.menge = 20000, .preis = 6, .freihauspreis = 6, .gueltigBis = {2026, 12, 31}, .keinRabatt = true},
                             {.menge = 20000, .preis = 5, .freihauspreis = 5.5, .gueltigVon = {2027, 1, 1}}}});
        customer = kdnr;
    }
    std::unique_ptr<kv::fb::Connection> db;
    build::CustomerArticle article;
    int customer = 0;
};

TEST_F(LinePriceTest, ScaleDateColumnAndDiscountOfALine)
{
    enum Answer { None, Yes, No };
    // Each case holds the line's input and the scripted answer. It then gives the expected scale,
    // the price date and its source, the resulting price and discount, and the prompts shown.
    struct Case {
        const char* what;
        double menge, preis, rabatt;
        QDate termin;
        int woche;
        bool freihaus;
        Answer answer;
        int scale; // index into the article's scales, -1 none
        QDate datum;
        PriceDateFrom from;
        double wantPreis, wantRabatt;
        QStringList prompts;
    };
    const QString noScale = QStringLiteral(
        "Es konnte kein aktueller Staffelpreis ermittelt werden. Es wird kein Preis eingetragen!\n\n"
        "(Drücken Sie NEIN, wenn der aktuell eingetragene Wert beibehalten werden soll.)");
    const QString same = QStringLiteral("Die Preise von \"Frei Haus\" und unfreier Lieferung stimmen überein!\n"
                                        "Bitte überprüfen Sie unbedingt die Preise!");
    const QDate feb10(2026, 2, 10), apr1(2026, 4, 1);
    // 500 is below the smallest scale of 1000, so no scale is found, and the user is asked only if
    // the line has a price. 6000 picks the 5000 scale valid on the date, the later one once it has
    // started. A line discount that differs from the scale's is overwritten only on Yes.
    // keinRabatt sets the discount to 0 and says so only when the line had one. A week number
    // gives its Monday, in the next year once that week has passed. With neither a date nor a
    // week, the price date is today.
    const Case cases[] = {
        {"below the smallest scale, yes clears", 500, 12, 0, feb10, 0, false, Yes, -1, feb10, PriceDateFrom::Termin, 0, 0, {noScale}},
        {"below the smallest scale, no keeps", 500, 12, 0, feb10, 0, false, No, -1, feb10, PriceDateFrom::Termin, 12, 0, {noScale}},
        {"below the smallest scale without a price", 500, 0, 1, feb10, 0, false, None, -1, feb10, PriceDateFrom::Termin, 0, 1, {}},
        {"customer discount", 1500, 0, 0, feb10, 0, false, None, 0, feb10, PriceDateFrom::Termin, 10, 2, {}},
        {"scale discount taken", 6000, 0, 0, feb10, 0, false, Yes, 1, feb10, PriceDateFrom::Termin, 8, 3,
         {"Aktuellen Rabatt 0,00 mit Stammdaten-Rabatt 3,00 überschreiben?"}},
        {"scale discount refused", 6000, 0, 1, feb10, 0, false, No, 1, feb10, PriceDateFrom::Termin, 8, 1,
         {"Aktuellen Rabatt 1,00 mit Stammdaten-Rabatt 3,00 überschreiben?"}},
        {"scale discount equal to the line's", 6000, 0, 3, feb10, 0, false, None, 1, feb10, PriceDateFrom::Termin, 8, 3, {}},
        {"equal quantity twice: the newer scale", 6000, 0, 0, apr1, 0, false, None, 2, apr1, PriceDateFrom::Termin, 7, 2, {}},
        {"the sign is dropped", -6000, 0, 0, apr1, 0, false, None, 2, apr1, PriceDateFrom::Termin, 7, 2, {}},
        {"week this year, kein_rabatt clears", 25000, 0, 2, {}, 12, false, None, 3, {2026, 3, 16}, PriceDateFrom::Week, 6, 0,
         {"Der ausgewählte Preis beinhaltet keinen Rabatt!"}},
        {"current week is still this year", 25000, 0, 0, {}, 11, false, None, 3, {2026, 3, 9}, PriceDateFrom::Week, 6, 0, {}},
        {"earlier week is next year", 25000, 0, 0, {}, 5, false, None, 4, {2027, 2, 1}, PriceDateFrom::Week, 5, 2, {}},
        {"no date: today", 25000, 0, 0, {}, 0, false, None, 3, kToday, PriceDateFrom::Today, 6, 0, {}},
        {"free-house order, equal prices warned", 25000, 0, 0, {2026, 5, 5}, 0, true, None, 3, {2026, 5, 5},
         PriceDateFrom::Termin, 6, 0, {same}},
        {"free-house order takes the free-house price", 1500, 0, 0, feb10, 0, true, None, 0, feb10, PriceDateFrom::Termin, 11, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh prompts for each case, so texts() and pendingAnswers() cover this case only; an
        // unused scripted answer fails the last check.
        kvtest::ScriptedPrompts prompts;
        if (c.answer == Yes)
            prompts.Yes();
        if (c.answer == No)
            prompts.No();
        // kundenRabatt repeats the customer's discount of 2, which the cases without a scale
        // discount expect.
        LineInput in{.sonprNr = article.nr, .bestellmenge = c.menge, .preis = c.preis, .rabatt = c.rabatt,
                     .termin = c.termin, .fertigwoche = c.woche, .kdnr = customer, .freihaus = c.freihaus,
                     .kundenRabatt = 2};
        kv::fb::Transaction tx(*db);
        const auto r = LinePrice::Calculate(tx, in, kToday);
        EXPECT_TRUE(r.applies);
        EXPECT_EQ(r.datum, c.datum);
        EXPECT_EQ(r.datumFrom, c.from);
        EXPECT_EQ(r.found, c.scale >= 0);
        EXPECT_EQ(r.scaleNr, c.scale >= 0 ? article.scaleNrs[c.scale] : 0);
        // The customer's shipping type is not free-house, so exactly the free-house lines should
        // report a differing kind.
        EXPECT_EQ(r.kindDiffers, c.freihaus);
        const auto choice = LinePrice::Apply(r, in);
        EXPECT_DOUBLE_EQ(choice.preis, c.wantPreis);
        EXPECT_DOUBLE_EQ(choice.rabatt, c.wantRabatt);
        EXPECT_EQ(prompts.texts(), c.prompts);
        EXPECT_EQ(prompts.pendingAnswers(), 0);

        // The price info's procedure call names the same scale for the same date.
        if (c.scale >= 0)
            EXPECT_EQ(kvtest::scalar(*db, "select nr from calc_staffelpreis(?, ?, ?, ?)",
                                     {article.nr, c.freihaus ? 1 : 0, c.menge, QDateTime(c.datum, QTime(0, 0))})
                          .toInt(),
                      r.scaleNr);
        else
            EXPECT_EQ(kvtest::scalarText(*db, "select nr from calc_staffelpreis(?, 0, ?, ?)",
                                         {article.nr, c.menge, QDateTime(c.datum, QTime(0, 0))}),
                      "<no row>");
    }
}

// Number 0 means there is no customer article, so nothing applies: price 4 and discount 1 are kept
// and no question is asked.
TEST_F(LinePriceTest, WithoutACustomerArticleNothingHappens)
{
    kvtest::ScriptedPrompts prompts;
    kv::fb::Transaction tx(*db);
    LineInput in{.sonprNr = 0, .bestellmenge = 6000, .preis = 4, .rabatt = 1, .termin = {}, .kdnr = customer};
    const auto r = LinePrice::Calculate(tx, in, kToday);
    EXPECT_FALSE(r.applies);
    const auto choice = LinePrice::Apply(r, in);
    EXPECT_DOUBLE_EQ(choice.preis, 4);
    EXPECT_DOUBLE_EQ(choice.rabatt, 1);
    EXPECT_TRUE(prompts.texts().isEmpty());
}

// Describe lists the quantity, the price date with its source, the scale, and the price and
// discount with where each came from.
TEST_F(LinePriceTest, DescribeSaysWhereEachValueCameFrom)
{
    kv::fb::Transaction tx(*db);
    LineInput in{.sonprNr = article.nr, .bestellmenge = 6000, .termin = {2026, 2, 10}, .kdnr = customer,
                 .freihaus = false, .kundenRabatt = 2};
    EXPECT_EQ(LinePrice::Describe(LinePrice::Calculate(tx, in, kToday)),
              QStringLiteral("Menge: 6000.000\n"
                             "Preisdatum: 10.02.2026 (Termin)\n"
                             "Staffel: %1, Staffelmenge 5000, gültig 01.01.2026 - 31.12.2099\n"
                             "Preis: 8,00 (Preis ab Werk)\n"
                             "Rabatt: 3,00 (Staffel)\n")
                  .arg(article.scaleNrs[1]));
    // Below the smallest scale, the text ends after the scale line, with no price or discount
    // lines.
    in.bestellmenge = 10;
    EXPECT_EQ(LinePrice::Describe(LinePrice::Calculate(tx, in, kToday)),
              "Menge: 10.000\nPreisdatum: 10.02.2026 (Termin)\nStaffel: keine gültige Staffel\n");
}

// MondayOfWeek counts ISO weeks. Week 1 may begin in the previous year, a year can have a week 53,
// a week that has already passed moves to the next year, and the current week stays.
TEST(LinePriceWeek, MondayOfTheIsoWeek)
{
    struct Case { int week; QDate today; QDate monday; };
    const Case cases[] = {
        {1, {2026, 1, 1}, {2025, 12, 29}},  // week 1 of 2026 starts in 2025
        {53, {2026, 6, 1}, {2026, 12, 28}}, // 2026 has 53 weeks
        {10, {2026, 3, 11}, {2027, 3, 8}},  // passed: next year
        {11, {2026, 3, 15}, {2026, 3, 9}},  // the current week stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinePrice::MondayOfWeek(c.week, c.today), c.monday) << c.week;
}

} // namespace
