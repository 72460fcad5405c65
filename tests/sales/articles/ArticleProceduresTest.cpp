// The piece weight, the processing-dimensions text after a save and the stock figures of a
// customer article, run in the database.
#include "sales/services/PricePerLengthOrArea.h"

#include "platform/firebird/Transaction.h"
#include "support/Builders.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace build = kvtest::build;

namespace {

// Each test starts on a fresh database with one article group. The group's total weight of 650 and
// its extra weight of 200 are what the piece-weight procedure reads for every customer article
// made here.
class ArticleProceduresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = kvtest::TestDatabase::connect(kvtest::TestDatabase::fresh());
        group = build::article(*db, {.gesamtGewicht = 650});
        // zusatz_gewicht is set by a direct update because the builder sets only the total weight.
        kvtest::exec(*db, "update t_artikel set zusatz_gewicht=200 where nr=?", {group});
    }
    // Every customer article belongs to the shared group, so changing the group's weights in SetUp
    // changes every expected weight below.
    int makeArticle(double breite, double laenge)
    {
        return build::customerArticle(*db, {.artikelnr = group, .breite = breite, .laenge = laenge}).nr;
    }
    std::unique_ptr<kv::fb::Connection> db;
    int group = 0;
};

TEST_F(ArticleProceduresTest, PieceWeightFromTheArticleGroupUnlessKeptByHand)
{
    struct Case {
        const char* what;
        const char* change; // applied to the article before the update
        const char* want;
    };
    // Expected weights: 624 is 650 × 1.2 × 0.8, the group weight times width × length for 120 ×
    // 80. 656 adds 32, which equals 200 × 0.1 × 2 × 0.8 for an extra width of 10 on two layers. A
    // weight kept by hand (ges_gewicht_man=1) and an article without a group keep their stored
    // value.
    const Case cases[] = {
        {"width x length", "", "624"},
        {"extra width per layer", "zusatz_breite=10, zusatz_lagen=2", "656"},
        {"kept by hand", "ges_gewicht=999, ges_gewicht_man=1", "999"},
        {"without article group", "ges_gewicht=5, artikelnr=null", "5"},
    };
    for (const Case& c : cases) {
        // Each case gets its own article, so one case's update cannot affect another.
        const int nr = makeArticle(120, 80);
        // An empty change string leaves the article exactly as the builder made it.
        if (*c.change)
            kvtest::exec(*db, QStringLiteral("update t_sonderpreise set %1 where nr=?").arg(QLatin1String(c.change)),
                         {nr});
        // The procedure is called directly in the database, with no application code in between.
        kvtest::exec(*db, "execute procedure update_stueckgewicht(?)", {nr});
        EXPECT_EQ(kvtest::scalar(*db, "select ges_gewicht from t_sonderpreise where nr=?", {nr}).toDouble(),
                  QString::fromLatin1(c.want).toDouble())
            << c.what;
    }
}

TEST_F(ArticleProceduresTest, AfterSaveTheTextAndTheWeightAreRebuilt)
{
    const int plain = makeArticle(120, 80);
    const int angle = makeArticle(0, 250);
    // With no width but two legs, the expected text is built from the legs and the length:
    // "3,0/4,0 x 250,0 cm".
    kvtest::exec(*db, "update t_sonderpreise set schenkel1=3, schenkel2=4 where nr=?", {angle});
    const int empty = makeArticle(0, 0);
    // With no width, length or layers the procedure gets no text to write. The expected 'alt'
    // shows that an empty result leaves the stored text as it was.
    kvtest::exec(*db, "update t_sonderpreise set lagen=0, masse_verarbeitung='alt' where nr=?", {empty});

    // UpdateMasseVerarbeitung works inside the caller's transaction, which is committed before any
    // of the checks read the table.
    kv::fb::Transaction tx(*db);
    for (int nr : {plain, angle, empty})
        kv::sales::UpdateMasseVerarbeitung(tx, nr);
    tx.commit();

    const auto text = [&](int nr) {
        return kvtest::scalarText(*db, "select masse_verarbeitung from t_sonderpreise where nr=?", {nr});
    };
    EXPECT_EQ(text(plain), QStringLiteral("B 120,0 x L 80,0 x 1 Lagen"));
    EXPECT_EQ(text(angle), QStringLiteral("3,0/4,0 x 250,0 cm"));
    EXPECT_EQ(text(empty), QStringLiteral("alt")) << "an empty text does not overwrite";
    // The save path also recomputes the piece weight, giving the same 624 as the first case of the
    // piece-weight test.
    EXPECT_EQ(kvtest::scalar(*db, "select ges_gewicht from t_sonderpreise where nr=?", {plain}).toDouble(), 624);
}

TEST_F(ArticleProceduresTest, StockFiguresPerPlant)
{
    const int nr = makeArticle(120, 80);
    // The built article's customer, needed for the orders below.
    const int kdnr = kvtest::scalar(*db, "select kdnr from t_sonderpreise where nr=?", {nr}).toInt();
    const auto inventur = [&](QDate datum, int werk, double menge) {
        kvtest::exec(*db,
                     "insert into t_inventur (nr, inventurdatum, werk, sonpr_nr, menge)"
                     " values (gen_id(gen_inventur_nr, 1), ?, ?, ?, ?)",
                     {datum, werk, nr, menge});
    };
    // Plant 1 adds up its two stocktakings of 31 January (1000 + 500 = 1500). The older
    // stocktaking and the one after the period are not used. Plant 2 has 80.
    inventur({2025, 12, 31}, 1, 9999); // older: replaced by the later stocktaking
    inventur({2026, 1, 31}, 1, 1000);
    inventur({2026, 1, 31}, 1, 500);
    inventur({2026, 3, 31}, 1, 7); // after the period
    inventur({2026, 1, 31}, 2, 80);
    // Creates one order for the plant with `bestellt` pieces ordered, then a delivery note on
    // `datum` that delivers `menge` of them.
    const auto deliver = [&](int werk, QDate datum, double menge, double bestellt) {
        const auto o =
            build::order(*db, {.kdnr = kdnr, .werk = werk, .positions = {{.sonprNr = nr, .bestellmenge = bestellt}}});
        build::deliveryNote(*db,
                            {.auftragNr = o.nr,
                             .versanddatum = datum,
                             .positions = {{.auftragsPosition = o.positionNrs[0], .liefermenge = menge}}});
        return o;
    };
    // Shipped before the 31 January stocktaking, so it is counted in neither outflow figure.
    deliver(1, {2026, 1, 15}, 300, 300); // before the stocktaking, before the period
    deliver(1, {2026, 2, 19}, 4000, 6000);
    const auto closed = deliver(2, {2026, 2, 10}, 20, 50);
    // Closing the plant-2 order keeps its 20 delivered in the outflow but takes it out of the open
    // quantity.
    kvtest::exec(*db, "update t_auftrag set abschluss=1 where nr=?", {closed.nr});

    struct Row {
        int werk;
        QString inventurdatum;
        double inventurmenge, abgang, abgangSeit, bestand, offen;
    };
    // Reads stat_inventur for February 2026. With typ 0 the test expects a row for every plant;
    // with typ 2 only plant 2's row.
    const auto rows = [&](int typ) {
        QList<Row> out;
        kv::fb::Transaction tx(*db);
        kv::fb::Cursor c(tx, QStringLiteral("select * from stat_inventur(?, ?, ?, ?)"),
                         {nr, QDate(2026, 2, 1), QDate(2026, 2, 28), typ});
        while (c.next()) {
            const auto& st = c.statement();
            // INVENTURDATUM may be null; a null date is stored as an empty string.
            out << Row{int(st.asInt64("WERK")),
                       st.isNull("INVENTURDATUM") ? QString()
                                                  : st.asDateTime("INVENTURDATUM").date().toString(Qt::ISODate),
                       st.asDouble("INVENTURMENGE"),
                       st.asDouble("ABGANG"),
                       st.asDouble("ABGANG_SEIT_INVENTUR"),
                       st.asDouble("BESTAND"),
                       st.asDouble("OFFEN")};
        }
        return out;
    };
    const QList<Row> both = rows(0);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].werk, 1);
    EXPECT_EQ(both[0].inventurdatum, QStringLiteral("2026-01-31"));
    EXPECT_EQ(both[0].inventurmenge, 1500);
    EXPECT_EQ(both[0].abgang, 4000);
    EXPECT_EQ(both[0].abgangSeit, 4000);
    // Worked figures for plant 1: stock = 1500 − 4000 = −2500. The open quantity 6300 is the two
    // ordered quantities, 300 + 6000.
    EXPECT_EQ(both[0].bestand, -2500);
    EXPECT_EQ(both[0].offen, 6300) << "both open orders of plant 1";
    EXPECT_EQ(both[1].werk, 2);
    EXPECT_EQ(both[1].inventurmenge, 80);
    EXPECT_EQ(both[1].abgang, 20);
    // Plant 2: 80 − 20 = 60.
    EXPECT_EQ(both[1].bestand, 60);
    EXPECT_EQ(both[1].offen, 0) << "the closed order is not open";

    const QList<Row> plant2 = rows(2);
    ASSERT_EQ(plant2.size(), 1);
    EXPECT_EQ(plant2[0].werk, 2);
}

} // namespace
