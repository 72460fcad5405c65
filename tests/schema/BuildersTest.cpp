// The test builders write rows the schema accepts as a whole: every reference they fill finds
// its row through a join, keys stay in step with the generators the program's own inserts use,
// and the procedures read them as they read the program's rows.
#include "support/Builders.h"

#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

using kvtest::count;
using kvtest::exec;
using kvtest::scalar;
using kvtest::TestDatabase;
namespace build = kvtest::build;

namespace {

class BuildersTest : public ::testing::Test {
protected:
    // SetUp runs before every TEST_F, so each test connects to its own new database path. The
    // tests count rows across whole tables, such as one t_vertreter row or no t_lieferschein row,
    // so they depend on starting from that database alone.
    void SetUp() override { db = TestDatabase::connect(TestDatabase::fresh()); }
    // Releasing the connection here ends it before the next test's SetUp opens another one.
    void TearDown() override { db.reset(); }
    std::unique_ptr<kv::fb::Connection> db;
};

TEST_F(BuildersTest, DeliveryNoteWithDefaultsJoinsBackToEveryMasterItNames)
{
    // No options are passed, so the builder has to create every row the join below reaches:
    // customer, representative, ship-to address, article, customer price and scale, order, order
    // position and the note with its position.
    const build::DeliveryNote note = build::deliveryNote(*db);
    // ASSERT rather than EXPECT: the checks below index positionNrs[0] and would read out of range
    // if the default note had no position.
    ASSERT_EQ(note.positionNrs.size(), 1);

    // One row only when every reference of the chain finds its row and the copies agree.
    EXPECT_EQ(
        count(*db,
              "select count(*) from t_liefer_pos lp "
              "join t_lieferschein ls on ls.nr = lp.liefernr "
              "join t_auftrag a on a.nr = lp.auftragsnr and a.nr = ls.auftragsnr "
              "  and a.auftragsnr = ls.auftrags_klar_nr and a.kdnr = ls.kdnr "
              "join t_auftrags_pos ap on ap.nr = lp.auftrags_position and ap.auftragsnr = a.nr "
              "  and ap.sonpr_nr = lp.sonpr_nr and ap.artikelnr = lp.artikelnr and ap.bestellmenge = lp.liefermenge "
              "join t_sonderpreise sp on sp.nr = ap.sonpr_nr and sp.kdnr = a.kdnr and sp.artikelnr = ap.artikelnr "
              "join t_sonder_preise s on s.id = sp.nr "
              "join t_artikel ar on ar.nr = sp.artikelnr "
              "join t_kunden k on k.nr = a.kdnr and k.name = a.name "
              "join t_vertreter v on v.nr = k.vertreter1 and v.nr = a.vertreter1 and v.nr = lp.vertreter1 "
              "join t_versandadressen va on va.kdnr = k.nr and va.nr = a.v_nr and va.name = a.v_name "
              "where lp.nr = ?",
              {note.positionNrs[0]}),
        1);
    // The sales view reads the position with its note and order.
    EXPECT_EQ(count(*db,
                    "select count(*) from v_lieferungen2 v join t_auftrag a on a.nr = v.auftragsnr "
                    "where v.nr = ? and v.lieferscheinnr = ? and v.auftrags_klar_nr = a.auftragsnr and v.werk = 1",
                    {note.positionNrs[0], note.lieferscheinnr}),
              1);
    // A note's value is the ordered quantity at the position's price per 1000 pieces.
    EXPECT_DOUBLE_EQ(scalar(*db, "select wert_eur from t_liefer_pos where nr = ?", {note.positionNrs[0]}).toDouble(),
                     6600.0);
}

// Each pair below needs at least one built row, so the test first builds a full sales chain and an
// account tree.
TEST_F(BuildersTest, KeysStayInStepWithTheGeneratorsTheProgramsOwnInsertsUse)
{
    // The note builder fills the order, order position, customer price, scale, ship-to address,
    // note and note position tables of the list.
    build::deliveryNote(*db);
    // The inner call builds a group account (typ 1). The outer account joins it and takes policy
    // "001.", which fills the account, member, policy and permission tables.
    build::account(*db, {.groups = {build::account(*db, {.typ = 1})}, .policies = {QStringLiteral("001.")}});

    // Each entry pairs a key column with the generator the program's inserts draw it from;
    // t_auftrag appears twice because both nr and auftragsnr have their own generator.
    const struct {
        const char* table;
        const char* key;
        const char* generator;
    } tables[] = {
        {"t_lms_account", "nr", "gen_lms_account_nr"},         {"t_lms_member", "nr", "gen_lms_member_nr"},
        {"t_lms_policy", "nr", "gen_lms_policy_nr"},           {"t_lms_permission", "nr", "gen_lms_permission_nr"},
        {"t_versandadressen", "id", "gen_versandadressen_id"}, {"t_sonderpreise", "nr", "gen_sonderpreise_nr"},
        {"t_sonder_preise", "nr", "gen_sonder_preise_nr"},     {"t_auftrag", "nr", "gen_auftrag_nr"},
        {"t_auftrag", "auftragsnr", "gen_auftrag_klar_nr"},    {"t_auftrags_pos", "nr", "gen_auftrags_pos_nr"},
        {"t_lieferschein", "nr", "gen_lieferschein_nr"},       {"t_liefer_pos", "nr", "gen_liefer_pos_nr"},
    };
    for (const auto& t : tables) {
        // SCOPED_TRACE adds the table name to every failure reported in this loop pass.
        SCOPED_TRACE(t.table);
        // On an empty table max() gives null, which EXPECT_GT would reject. That is why every
        // listed table must hold a built row.
        const qint64 highest = count(*db, QStringLiteral("select max(%1) from %2").arg(t.key, t.table));
        EXPECT_GT(highest, 0);
        // gen_id(g, 0) reads the generator without stepping it. If it equals the highest key, the
        // next gen_id(g, 1) hands out highest + 1, a key no built row holds.
        EXPECT_EQ(count(*db, QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(t.generator)), highest);
    }
    // So an order the program inserts without keys does not collide with the built one.
    exec(*db, "insert into t_auftrag (kdnr) values (?)", {scalar(*db, "select kdnr from t_auftrag")});
    // The insert names only kdnr, so auftragsnr comes from gen_auftrag_klar_nr. Two distinct
    // values show it did not hand out the built order's number again.
    EXPECT_EQ(count(*db, "select count(distinct auftragsnr) from t_auftrag"), 2);
}

TEST_F(BuildersTest, SecondRowsOfAKindGetTheirOwnNumbers)
{
    // Two ship-to addresses for one customer: the first with all defaults, the second with only
    // plzOrt set.
    const build::Customer first =
        build::customer(*db, {.shipTo = {{}, {.plzOrt = QStringLiteral("85049 Ingolstadt")}}});
    // Passing first.vertreter1 makes the builder reuse that representative rather than build a
    // second one; the t_vertreter count checks this.
    const build::Customer second =
        build::customer(*db, {.name = QStringLiteral("Bäckerei Öztürk"), .vertreter1 = first.vertreter1});
    EXPECT_NE(first.nr, second.nr);
    // Customer numbers from the builder start at 100001 or above.
    EXPECT_GE(first.nr, 100001);
    EXPECT_EQ(second.vertreter1, first.vertreter1);
    EXPECT_EQ(count(*db, "select count(*) from t_vertreter"), 1);
    // Ship-to addresses are numbered per customer (unique kdnr, nr).
    EXPECT_EQ(
        kvtest::scalarText(
            *db, "select list(nr, ',') from (select nr from t_versandadressen where kdnr = ? order by nr)", {first.nr}),
        QStringLiteral("1,2"));
    // The second customer asked for no ship-to address but still gets one, numbered apart from the
    // first customer's 1 and 2.
    EXPECT_EQ(count(*db, "select count(*) from t_versandadressen where kdnr = ?", {second.nr}), 1);
    // The stored upper-case name keeps its umlauts: "Bäckerei Öztürk" is read back as "BÄCKEREI
    // ÖZTÜRK".
    EXPECT_EQ(kvtest::scalarText(*db, "select name_gross from t_kunden where nr = ?", {second.nr}),
              QStringLiteral("BÄCKEREI ÖZTÜRK"));

    // Two notes of one order: the second continues the order's note numbers.
    const build::Order order = build::order(*db, {.kdnr = first.nr});
    // The note builder takes the order's internal nr. Its visible auftragsnr is used only for the
    // note numbers checked next.
    const build::DeliveryNote a = build::deliveryNote(*db, {.auftragNr = order.nr});
    const build::DeliveryNote b = build::deliveryNote(*db, {.auftragNr = order.nr});
    // Note numbers are the order's auftragsnr times 100 plus a running count. For example,
    // auftragsnr 26001 gives 2600101 for the first note and 2600102 for the second.
    EXPECT_EQ(a.lieferscheinnr, order.auftragsnr * 100 + 1);
    EXPECT_EQ(b.lieferscheinnr, order.auftragsnr * 100 + 2);
    // Both notes reuse the customer article of the order instead of adding another t_sonderpreise
    // row for the customer.
    EXPECT_EQ(count(*db, "select count(*) from t_sonderpreise where kdnr = ?", {first.nr}), 1);
}

TEST_F(BuildersTest, OrderPositionsReferToTheCustomersArticlesAndTheirPriceScales)
{
    // There are two scale rows: from 0 pieces the price is 10 (free-house 11), and from 1000
    // pieces it is 9 (free-house 10).
    const build::CustomerArticle scaled = build::customerArticle(
        *db,
        {.scales = {{.menge = 0, .preis = 10, .freihauspreis = 11}, {.menge = 1000, .preis = 9, .freihauspreis = 10}}});
    // The first position uses the scaled article at 2000 pieces. The second, {}, takes the
    // builder's defaults, which the expected order value shows to be 6000 pieces at 1100.
    const build::Order order = build::order(
        *db, {.kdnr = scaled.kdnr, .positions = {{.sonprNr = scaled.nr, .bestellmenge = 2000, .preis = 9}, {}}});
    // ASSERT, because a wrong number of positions would make every check below misleading.
    ASSERT_EQ(order.positionNrs.size(), 2);

    // The price procedure finds the scale the quantity reaches, free-house price on request.
    EXPECT_DOUBLE_EQ(
        scalar(*db, "select preis from calc_staffelpreis(?, 0, 2000, '01.03.2026')", {scaled.nr}).toDouble(), 9);
    // 500 pieces stays below the 1000 scale, so the 0 scale applies, and flag 1 picks its
    // free-house price 11. The call before passes flag 0 with 2000 pieces, which reaches the 1000
    // scale at price 9.
    EXPECT_DOUBLE_EQ(
        scalar(*db, "select preis from calc_staffelpreis(?, 1, 500, '01.03.2026')", {scaled.nr}).toDouble(), 11);
    // Both positions belong to customer articles of the order's own customer.
    EXPECT_EQ(count(*db,
                    "select count(*) from t_auftrags_pos ap join t_auftrag a on a.nr = ap.auftragsnr "
                    "join t_sonderpreise sp on sp.nr = ap.sonpr_nr and sp.kdnr = a.kdnr "
                    "join t_artikel ar on ar.nr = ap.artikelnr where a.nr = ?",
                    {order.nr}),
              2);
    // posnr runs 1, 2 in the order the positions were passed to the builder.
    EXPECT_EQ(kvtest::scalarText(
                  *db,
                  "select list(posnr, ',') from (select posnr from t_auftrags_pos where auftragsnr = ? order by posnr)",
                  {order.nr}),
              QStringLiteral("1,2"));
    // The order value adds up each position's quantity times its price per 1000. Here 2000 × 9 /
    // 1000 = 18 and 6000 × 1100 / 1000 = 6600, so 6618 in all.
    EXPECT_DOUBLE_EQ(scalar(*db, "select auftragswert_eur from t_auftrag where nr = ?", {order.nr}).toDouble(),
                     2000 * 9 / 1000.0 + 6000 * 1100 / 1000.0);
}

TEST_F(BuildersTest, AccountGrantsReachThePolicyReportNewsAndWikiRows)
{
    // The report, news group and wiki rows are inserted directly. "returning nr" gives the keys
    // the account builder links its grants to.
    const int report = int(
        scalar(*db, "insert into t_lms_report (kurztext, formular) values ('Umsatz', 1) returning nr").toLongLong());
    const int news =
        int(scalar(*db, "insert into t_msg_group (id, caption) values ('01', 'Vertrieb') returning nr").toLongLong());
    const int wiki =
        int(scalar(*db, "insert into t_lms_wiki (id, caption) values ('01', 'Handbuch') returning nr").toLongLong());
    // A group account (typ 1) holding policy "010.", which the user below joins.
    const int group =
        build::account(*db, {.name = QStringLiteral("VERKAUF"), .typ = 1, .policies = {QStringLiteral("010.")}});
    // The user is granted "010." again although its group already holds it. The builder must reuse
    // the existing policy row rather than add a second one.
    const int user = build::account(*db,
                                    {.name = QStringLiteral("MUELLER"),
                                     .groups = {group},
                                     .policies = {QStringLiteral("010."), QStringLiteral("020.")},
                                     .reports = {report},
                                     .newsGroups = {news},
                                     .wikis = {wiki}});

    // A policy id granted twice keeps one policy row.
    EXPECT_EQ(count(*db, "select count(*) from t_lms_policy where id = '010.'"), 1);
    // The login's query: own grants and those of the groups the account belongs to.
    EXPECT_EQ(kvtest::scalarText(*db,
                                 "select list(id, ',') from (select distinct po.id from t_lms_policy po "
                                 "join t_lms_permission pe on pe.policy_nr = po.nr "
                                 "join t_lms_account ac on ac.nr = pe.account_nr "
                                 "where pe.account_nr = ? or pe.account_nr in "
                                 "(select m.acc_master from t_lms_member m join t_lms_account g on g.nr = m.acc_master "
                                 " where m.acc_child = ? and g.acc_typ = 1) order by 1)",
                                 {user, user}),
              QStringLiteral("010.,020."));
    // The joins multiply rows, so a count of 1 means exactly one report, news and wiki grant each.
    // acc_typ 0 and acc_active 1 are the values a user account gets when no typ is passed.
    EXPECT_EQ(count(*db,
                    "select count(*) from t_lms_account a "
                    "join t_lms_reportperm rp on rp.account_nr = a.nr join t_lms_report r on r.nr = rp.report_nr "
                    "join t_msg_permission mp on mp.account_nr = a.nr join t_msg_group mg on mg.nr = mp.group_nr "
                    "join t_lms_wikiperm wp on wp.account_nr = a.nr join t_lms_wiki w on w.nr = wp.wiki_nr "
                    "where a.nr = ? and a.acc_typ = 0 and a.acc_active = 1",
                    {user}),
              1);
}

TEST_F(BuildersTest, ReferencesToMissingRowsAreRefused)
{
    // No customer 123456 exists, so the builder throws instead of writing an order that names
    // nobody.
    EXPECT_THROW(build::order(*db, {.kdnr = 123456}), std::invalid_argument);
    const build::Order order = build::order(*db);
    // The second order shares the customer, so in the call below only the position's order link is
    // wrong.
    const build::Order other = build::order(*db, {.kdnr = order.kdnr});
    // The position belongs to another order of the same customer, and the builder still refuses
    // it.
    EXPECT_THROW(
        build::deliveryNote(*db, {.auftragNr = order.nr, .positions = {{.auftragsPosition = other.positionNrs[0]}}}),
        std::invalid_argument);
    // The refused note left no t_lieferschein row behind.
    EXPECT_EQ(count(*db, "select count(*) from t_lieferschein"), 0);
}

} // namespace
