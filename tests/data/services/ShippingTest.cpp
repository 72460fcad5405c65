/*
 * Checks three shipping helpers against a fixture database. ShiftWorkdays moves a date by working
 * days per plant. DispatchDate derives the date goods must leave from an address's lead time and
 * cut-off. ForwarderName finds the forwarder of an address or of its customer. SetUp adds two
 * customers, addresses with varied lead times, cut-offs and forwarders, two forwarders, and one
 * closing day per plant in the week before the base Monday.
 */
#include "data/services/Shipping.h"

#include "ServicesFixture.h"

#include <optional>

using namespace kv;

namespace {

// The base date, which SetUp asserts is a Monday, so the cases can refer to the days around it.
const QDate Mo(2026, 3, 9);

class ShippingTest : public ServicesDbTest {
protected:
    void SetUp() override
    {
        ServicesDbTest::SetUp();
        ASSERT_EQ(Mo.dayOfWeek(), Qt::Monday);
        exec("insert into t_kunden (nr, name, spedinr) values (100, \"Kunde\", null)");
        exec("insert into t_kunden (nr, name, spedinr) values (200, \"Kunde mit Spediteur\", 8)");
        // lead fills vlz_lt_abht, which the cases below use as the lead time in working days. NULL
        // and empty values in these rows exercise the paths for missing data.
        const struct {
            int kdnr, nr;
            QVariant lead, cutoff, spedinr;
        } addresses[] = {
            {100, 1, 1, QVariant(), 7},
            {100, 2, 1, "10:00", QVariant()},
            {100, 3, 0, "10:00", 0},
            {100, 4, 0, QVariant(), QVariant()},
            {100, 5, 3, "", QVariant()},
            {200, 1, QVariant(), QVariant(), QVariant()},
            {200, 2, 2, QVariant(), 9},
        };
        for (const auto& a : addresses)
            exec("insert into t_versandadressen (kdnr, nr, vlz_lt_abht, cutoff, spedinr) values (?, ?, ?, ?, ?)",
                 {a.kdnr, a.nr, a.lead, a.cutoff, a.spedinr});
        exec("insert into t_spedition (nr, name) values (7, \"Spedition Sieben\")");
        exec("insert into t_spedition (nr, name) values (8, \"Spedition Acht\")");
        // Plant 1 closes on Friday 6.3., plant 2 on Thursday 5.3.
        exec("insert into t_ze_kalendarium (anwart, datum, name, werk) values (\"F\", ?, \"Betriebsruhe\", 1)",
             {QDateTime(QDate(2026, 3, 6), QTime(0, 0))});
        exec("insert into t_ze_kalendarium (anwart, datum, name, werk) values (\"F\", ?, \"Betriebsruhe\", 2)",
             {QDateTime(QDate(2026, 3, 5), QTime(0, 0))});
    }
};

// Each step moves one day in the sign of direction and counts only days that are neither weekend
// days nor closing days of the plant. A count or direction of 0 returns the start date. Traced for
// plant 1, one day back from Monday: Sunday and Saturday are weekend and Friday is closed, so the
// result is Thursday. Plant 2 is open that Friday.
TEST_F(ShippingTest, ShiftWorkdaysSkipsWeekendsAndThePlantsClosingDays)
{
    const struct {
        int werk, count, direction;
        QDate start, expected;
    } cases[] = {
        {2, 1, -1, Mo, QDate(2026, 3, 6)},
        {1, 1, -1, Mo, QDate(2026, 3, 5)},
        {1, 2, -1, Mo, QDate(2026, 3, 4)},
        {2, 2, -1, Mo, QDate(2026, 3, 4)},
        {1, 1, +1, QDate(2026, 3, 5), Mo},          // Friday closed, weekend skipped
        {2, 1, +1, QDate(2026, 3, 6), Mo},
        {2, 5, +1, Mo, QDate(2026, 3, 16)},
        {1, 0, -1, Mo, Mo},
        {1, 1, -1, QDate(2026, 3, 8), QDate(2026, 3, 5)}, // from a Sunday
        {2, 2, -3, Mo, QDate(2026, 3, 4)},                 // only the sign counts
        {2, 1, 0, QDate(2026, 3, 7), QDate(2026, 3, 7)},   // no direction: no move
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShiftWorkdays(*tr, c.werk, c.count, c.direction, c.start), c.expected)
            << "werk " << c.werk << " count " << c.count << " from " << c.start.toString().toStdString();
}

// DispatchDate goes back lead-time working days from the delivery at the given plant, and a
// delivery time before the cut-off adds one more day, except on a Saturday delivery. An empty
// cut-off counts as none. Lead 0 gives a date only through the cut-off. Traced for 100/2 at 08:00:
// lead 1 gives Friday, and the extra day lands on plant 2's closed Thursday, so the result is
// Wednesday.
TEST_F(ShippingTest, DispatchDateTable)
{
    const QDate none;
    const struct {
        int kdnr, adr, werk;
        QDate liefer;
        const char* zeit;
        QDate expected; // invalid: no dispatch date
    } cases[] = {
        // Monday delivery, one day lead time: the Friday before, or earlier when the plant is closed.
        {100, 1, 2, Mo, "", QDate(2026, 3, 6)},
        {100, 1, 1, Mo, "", QDate(2026, 3, 5)},
        // Cut-off: a delivery before 10:00 needs one more day; at or after it, or without time, not.
        {100, 2, 2, Mo, "08:00", QDate(2026, 3, 4)},
        {100, 2, 2, Mo, "09:59", QDate(2026, 3, 4)},
        {100, 2, 2, Mo, "10:00", QDate(2026, 3, 6)},
        {100, 2, 2, Mo, "14:30", QDate(2026, 3, 6)},
        {100, 2, 2, Mo, "", QDate(2026, 3, 6)},
        // No cut-off on a Saturday delivery.
        {100, 2, 2, QDate(2026, 3, 14), "08:00", QDate(2026, 3, 13)},
        // Without lead time only the cut-off gives a day.
        {100, 3, 2, QDate(2026, 3, 10), "08:00", Mo},
        {100, 3, 2, QDate(2026, 3, 10), "11:00", none},
        {100, 4, 2, QDate(2026, 3, 10), "08:00", none},
        {200, 1, 2, QDate(2026, 3, 10), "08:00", none},
        {100, 5, 2, QDate(2026, 3, 11), "08:00", QDate(2026, 3, 6)},
        {100, 5, 1, QDate(2026, 3, 11), "08:00", QDate(2026, 3, 5)},
        {100, 99, 1, Mo, "08:00", none}, // unknown address
        {100, 1, 2, none, "", none},      // position without date
    };
    for (const auto& c : cases) {
        const std::optional<QDate> date = DispatchDate(*tr, c.kdnr, c.adr, c.werk, c.liefer, QString::fromLatin1(c.zeit));
        const std::string what = "adr " + std::to_string(c.kdnr) + "/" + std::to_string(c.adr) + " werk "
            + std::to_string(c.werk) + " " + c.liefer.toString().toStdString() + " " + c.zeit;
        if (c.expected.isValid()) {
            ASSERT_TRUE(date.has_value()) << what;
            EXPECT_EQ(*date, c.expected) << what << " got " << date->toString(Qt::ISODate).toStdString();
        } else {
            EXPECT_FALSE(date.has_value()) << what;
        }
    }
}

// A set, nonzero spedinr on the address decides. Otherwise the customer's forwarder is used, as
// for 200/99, an address that does not exist. An address forwarder missing from t_spedition gives
// an empty name with no fallback to the customer, and so does an unknown customer.
TEST_F(ShippingTest, ForwarderNameFromAddressElseCustomer)
{
    const struct {
        int kdnr, adr;
        const char* name;
    } cases[] = {
        {100, 1, "Spedition Sieben"},
        {100, 2, ""},             // neither address nor customer
        {100, 3, ""},             // 0 is no forwarder
        {200, 1, "Spedition Acht"},
        {200, 99, "Spedition Acht"},
        {200, 2, ""},             // forwarder 9 does not exist
        {300, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ForwarderName(*tr, c.kdnr, c.adr), QString::fromUtf8(c.name)) << c.kdnr << "/" << c.adr;
}

} // namespace
