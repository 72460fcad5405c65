// Price per running metre / square metre and the processing-dimensions text of a customer
// article.
#include "sales/services/PricePerLengthOrArea.h"

#include "platform/firebird/Transaction.h"
#include "support/Builders.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using kv::sales::ArticleMeasures;
using kv::sales::PriceBase;
using kv::sales::PricePerLengthOrArea;
namespace build = kvtest::build;

namespace {

// Each case's six measures are, going by the case names, width, length, layers, extra width, the
// layers of the extra width and the price-unit factor, with lengths in cm; a result equal to the
// input price means no usable length or area was found.
TEST(PricePerLengthOrAreaTest, RunningMetreAndSquareMetre)
{
    // One table row: a label for failure output, the measures, the price base and the expected
    // price.
    struct Case {
        const char* what;
        ArticleMeasures m;
        PriceBase base;
        double want;
    };
    // price 1100 per 1000 pieces of 120 x 80 cm
    const Case cases[] = {
        {"per metre", {120, 80, 1, 0, 0, 1000}, PriceBase::RunningMetre, 1100.0 / 800},
        {"per metre without length: unchanged", {120, 0, 1, 0, 0, 1000}, PriceBase::RunningMetre, 1100},
        {"price-unit factor 0 counts as 1", {120, 80, 1, 0, 0, 0}, PriceBase::RunningMetre, 1100.0 / 0.8},
        {"per square metre", {120, 80, 1, 0, 0, 1000}, PriceBase::SquareMetre, 1100.0 / 960},
        {"layers 0 count as 1", {120, 80, 0, 0, 0, 1000}, PriceBase::SquareMetre, 1100.0 / 960},
        {"two layers double the area", {120, 80, 2, 0, 0, 1000}, PriceBase::SquareMetre, 1100.0 / 1920},
        {"extra width with its layers", {120, 80, 1, 10, 3, 1000}, PriceBase::SquareMetre, 1100.0 / 1200},
        {"extra width without layers adds nothing", {120, 80, 1, 10, 0, 1000}, PriceBase::SquareMetre, 1100.0 / 960},
        {"no area: unchanged", {120, 0, 1, 10, 3, 1000}, PriceBase::SquareMetre, 1100},
        {"width 0 but extra width: its area only", {0, 80, 1, 10, 3, 1}, PriceBase::SquareMetre, 1100.0 / 0.24},
    };
    // Worked example for "extra width with its layers": 120 × 80 cm is 0.96 m², and 10 cm extra
    // width × 3 layers × 80 cm adds 0.24 m². That gives 1.2 m² per piece, and 1000 pieces give
    // 1200 m², so 1100 / 1200.
    for (const Case& c : cases)
        EXPECT_NEAR(PricePerLengthOrArea(c.m, c.base, 1100), c.want, 1e-9) << c.what;
}

TEST(PricePerLengthOrAreaTest, ReadsTheArticleAndItsPriceUnit)
{
    auto db = kvtest::TestDatabase::connect(kvtest::TestDatabase::fresh());
    // The t_auswahl row with wert 8 matches the article's masseinheit2 of 8, and its wert1 of 1000
    // is the price-unit factor that the per-thousand article must pick up.
    kvtest::exec(*db, "insert into t_auswahl (nr, id, wert, name, wert1) values (1, 2, 8, '1000 Stück', 1000)");
    const int perThousand = build::article(*db, {.masseinheit2 = 8});
    const int unlisted = build::article(*db, {.masseinheit2 = 5}); // no t_auswahl row: factor 1
    const int a = build::customerArticle(*db, {.artikelnr = perThousand, .breite = 120, .laenge = 80}).nr;
    const int b = build::customerArticle(*db, {.artikelnr = unlisted, .breite = 120, .laenge = 80}).nr;
    // Layers null on article b is expected to count as 1, the same as 0 does in the table cases.
    kvtest::exec(*db, "update t_sonderpreise set lagen=null, zusatz_breite=10, zusatz_lagen=3 where nr=?", {b});

    kv::fb::Transaction tx(*db);
    // 1100 / (1000 pieces × 0.8 m) = 1.375, so the factor 1000 was read from t_auswahl.
    EXPECT_NEAR(PricePerLengthOrArea(tx, PriceBase::RunningMetre, a, 1100), 1.375, 1e-9);
    EXPECT_NEAR(PricePerLengthOrArea(tx, PriceBase::SquareMetre, a, 1100), 1100.0 / 960, 1e-9);
    // Factor 1 for the unlisted unit: 0.96 m² plus 0.24 m² of extra width gives 1.2 m² per piece.
    EXPECT_NEAR(PricePerLengthOrArea(tx, PriceBase::SquareMetre, b, 1100), 1100.0 / 1.2, 1e-9);
    // A customer article number that is not in the database returns the price unchanged rather
    // than failing.
    EXPECT_EQ(PricePerLengthOrArea(tx, PriceBase::SquareMetre, 999999, 1100), 1100) << "unknown article";
}

// Numbers are printed in German style with one decimal place: a comma as the decimal mark and a
// dot for thousands, as in 1.200,5.
TEST(MasseVerarbeitungTest, AngleProfileOrDimensions)
{
    using kv::sales::ProfileMeasures;
    struct Case {
        ProfileMeasures m;
        const char* want;
    };
    // A zero profile value is left out of the slash list, a profile alone gives only its values
    // with "cm", and a negative profile value yields an empty text.
    const Case cases[] = {
        {{0, 120, 0, 0, 3, 5, 3}, "3,0/5,0/3,0 x 120,0 cm"},
        {{50, 120, 4, 2, 3, 0, 3.5}, "3,0/3,5 x 120,0 cm"}, // the profile wins over width and height
        {{0, 0, 0, 0, 0, 5, 0}, "5,0 cm"},
        {{1200.5, 80, 5, 2, 0, 0, 0}, "B 1.200,5 x L 80,0 x H 5,0 x 2 Lagen"},
        {{120, 80, 0, 0, 0, 0, 0}, "B 120,0 x L 80,0"},
        {{0, 80, 5, 0, 0, 0, 0}, "L 80,0 x H 5,0"},
        {{0, 0, 0, 3, 0, 0, 0}, "3 Lagen"},
        {{0, 0, 0, 0, -1, 0, 0}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::sales::MasseVerarbeitungText(c.m), QString::fromUtf8(c.want));
}

} // namespace
