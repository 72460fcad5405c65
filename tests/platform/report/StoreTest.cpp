// Definitions in the database and reports fed by Firebird cursors (real embedded database).
#include "ReportTestSupport.h"

#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "platform/report/FbDataSource.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportStore.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kv::report;

namespace {

// Each test gets a fresh database file, its own connection and one transaction. TearDown drops the
// transaction before the connection it was created on.
class ReportStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = kvtest::TestDatabase::fresh();
        conn = kvtest::TestDatabase::connect(path);
        tr = std::make_unique<kv::fb::Transaction>(*conn);
    }
    void TearDown() override
    {
        tr.reset();
        conn.reset();
    }
    QString path;
    std::unique_ptr<kv::fb::Connection> conn;
    std::unique_ptr<kv::fb::Transaction> tr;
};

} // namespace

// Without a number, SaveWaReport inserts a row and returns its new number; with a number, it
// updates that row and returns the same number. The reportname column keeps "Lieferschein" after
// the title changes, so the title is not what fills it. form_typ takes the passed type.
TEST_F(ReportStoreTest, LabelLayoutsAndReportsRoundTrip)
{
    const ReportDefinition sample = reporttest::sampleDeliveryNote().definition();
    const int nr = SaveWaReport(*tr, sample, QStringLiteral("L"));
    EXPECT_GT(nr, 0);
    const ReportDefinition back = LoadWaReport(*tr, nr);
    // The round trip is compared as XML text, so anything lost or altered in storage fails the
    // test.
    EXPECT_EQ(back.toXml(), sample.toXml());
    ReportDefinition changed = back;
    changed.title = QStringLiteral("Lieferschein neutral");
    EXPECT_EQ(SaveWaReport(*tr, changed, QStringLiteral("L"), nr), nr);
    EXPECT_EQ(LoadWaReport(*tr, nr).title, QStringLiteral("Lieferschein neutral"));
    kv::fb::Statement st(*tr, QStringLiteral("select reportname, form_typ from t_wa_report where nr = ?"));
    st.setParam(0, nr);
    st.execute();
    ASSERT_TRUE(st.hasRow());
    EXPECT_EQ(st.asString(0), QStringLiteral("Lieferschein"));
    EXPECT_EQ(st.asString(1), QStringLiteral("L"));

    // SaveLmsReport writes into an existing row, so the t_lms_report row is inserted first; the
    // 996 case in the next test shows that a missing row throws.
    kv::fb::Statement ins(*tr, QStringLiteral("insert into t_lms_report (nr, kurztext, formular) values (4711, 'Umsatzliste', 1)"));
    ins.execute();
    SaveLmsReport(*tr, 4711, sample);
    EXPECT_EQ(LoadLmsReport(*tr, 4711).toXml(), sample.toXml());
}

// Every call must throw ReportError with exactly this text, and a call that returns is reported
// with the expected message. Row 12 exists but holds no definition, which gives a different
// message from a missing row. A save with an explicit number that does not exist throws instead of
// inserting.
TEST_F(ReportStoreTest, MissingRowsAndEmptyBlobsAreReported)
{
    struct Case { std::function<void()> call; const char* message; };
    kv::fb::Statement(*tr, QStringLiteral("insert into t_lms_report (nr, kurztext, formular) values (12, 'Ordner', 0)")).execute();
    const Case cases[] = {
        {[&] { LoadWaReport(*tr, 999); }, "Etikettenlayout Nr. 999 nicht gefunden."},
        {[&] { LoadLmsReport(*tr, 998); }, "Report Nr. 998 nicht gefunden."},
        {[&] { LoadLmsReport(*tr, 12); }, "Report Nr. 12 enthält keine Berichtsdefinition."},
        {[&] { SaveWaReport(*tr, ReportDefinition(), QStringLiteral("P"), 997); }, "Etikettenlayout Nr. 997 nicht gefunden."},
        {[&] { SaveLmsReport(*tr, 996, ReportDefinition()); }, "Report Nr. 996 nicht gefunden."},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.message;
        } catch (const ReportError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

// A Firebird cursor feeds a nested data band: the detail query's parameter is taken from the
// master's current row through the param provider.
TEST_F(ReportStoreTest, FirebirdCursorsFeedMasterAndDetail)
{
    // Tables and their columns from the system tables of the schema: a master with a
    // detail whose parameter follows the master record.
    Report report(reporttest::def(R"(
<report name="Tabellen">
  <page size="A4"/>
  <data name="Tabelle" dataset="t" height="6">
    <text name="T" x="0" y="0" w="80" h="5">[Trim(t."name")]</text>
    <data name="Spalte" dataset="s" height="5"><text name="S" x="10" y="0" w="80" h="5">[Trim(s."feld")] ([s."pos"])</text></data>
  </data>
</report>)"));
    auto tables = std::make_unique<FbCursorDataSource>(*tr,
        QStringLiteral("select rdb$relation_name as name from rdb$relations where rdb$relation_name in ('T_WA_REPORT', 'T_LMS_REPORTPERM') order by 1"));
    FbCursorDataSource* master = tables.get();
    auto columns = std::make_unique<FbCursorDataSource>(*tr,
        QStringLiteral("select rdb$field_name as feld, rdb$field_position as pos from rdb$relation_fields where rdb$relation_name = ? order by rdb$field_position"));
    // The provider keeps a raw pointer to the master; it stays valid after ownership moves into
    // the report, since moving a unique_ptr leaves the object where it is. The name is trimmed
    // because system table names are blank-padded CHAR values.
    columns->setParamProvider([master] { return QVariantList{master->value(QStringLiteral("name")).toString().trimmed()}; });
    report.addDataSource(QStringLiteral("t"), std::move(tables));
    report.addDataSource(QStringLiteral("s"), std::move(columns));
    const PreparedReport r = report.prepare();
    QStringList seen;
    // Items of the first page in output order: each table name followed by its columns with
    // positions, T_LMS_REPORTPERM first because of "order by 1".
    for (const PreparedItem& i : r.pages[0].items)
        seen << i.text;
    EXPECT_EQ(seen.mid(0, 5), (QStringList{QStringLiteral("T_LMS_REPORTPERM"), QStringLiteral("NR (0)"), QStringLiteral("ACCOUNT_NR (1)"),
                                            QStringLiteral("REPORT_NR (2)"), QStringLiteral("T_WA_REPORT")}));
    EXPECT_EQ(seen.mid(5, 2), (QStringList{QStringLiteral("NR (0)"), QStringLiteral("REPORT (1)")}));

    // A field the select does not have stops the run with report and object named.
    Report wrong(reporttest::def(R"(<report name="Falsch"><page size="A4"/>
  <data name="Tabelle" dataset="t" height="6"><text name="Feld" x="0" y="0" w="80" h="5">[t."gibtsnicht"]</text></data></report>)"));
    // The select runs, but the field is missing, so prepare fails with report, object and data
    // source named.
    wrong.addDataSource(QStringLiteral("t"), std::make_unique<FbCursorDataSource>(*tr, QStringLiteral("select 1 as eins from rdb$database")));
    try {
        wrong.prepare();
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Fehler im Bericht \"Falsch\", Objekt \"Feld\": Feld \"gibtsnicht\" fehlt in Datenquelle \"t\""));
    }
    // A broken select names the band.
    Report broken(reporttest::def(R"(<report name="Kaputt"><page size="A4"/>
  <data name="Tabelle" dataset="t" height="6"><text name="Feld" x="0" y="0" w="80" h="5">x</text></data></report>)"));
    // This select fails on the database side; the message names the data band and continues with
    // further text after the prefix.
    broken.addDataSource(QStringLiteral("t"), std::make_unique<FbCursorDataSource>(*tr, QStringLiteral("select * from t_gibtsnicht")));
    try {
        broken.prepare();
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Fehler im Bericht \"Kaputt\", Objekt \"Tabelle\": "))) << e.message().toStdString();
    }
}
