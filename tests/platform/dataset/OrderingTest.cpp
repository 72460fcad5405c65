/*
 * Checks that setOrderBy on a query of the eight sort customers replaces the SQL's own order by.
 * The ordering may be set before opening, on an open dataset followed by refresh, together with a
 * filter, after a search was applied, or while still searching. Each case compares three things:
 * the row order read back, the order by text parsed out of effectiveSql, and how many order by
 * phrases orderBys finds. A second test checks which row stays current after reordering, with and
 * without an update table. A third checks that refused orderings throw and leave both the previous
 * ordering and the table's rows in place.
 */
#include "DatasetFixture.h"
#include "SortRows.h"

#include "platform/dataset/Field.h"
#include "platform/dataset/SqlParts.h"

#include <QRegularExpression>

using namespace kv;

namespace {

// The base SQL already ends in order by k.nr, so each case's ordering must replace that clause
// rather than add a second one.
const QString kCustomers = kvtest::sortCustomersSql();

// Counts whole-word "order by" phrases in any letter case, with any whitespace between the two
// words; a result of 0 means none was found.
int orderBys(const QString& sql)
{
    // Static, so the pattern is built once for all calls; the \b on both ends keeps "reorder by"
    // and "order byte" from counting.
    static const QRegularExpression re(QStringLiteral("\\border\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    int n = 0;
    // globalMatch steps through non-overlapping matches; the loop only counts them.
    for (auto it = re.globalMatch(sql); it.hasNext(); it.next()) ++n;
    return n;
}

} // namespace

class OrderingTest : public DatasetTest {
protected:
    void SetUp() override
    {
        DatasetTest::SetUp();
        // The eight customers 700001 to 700008 must exist before any case opens a query.
        kvtest::buildSortCustomers(*db);
    }

    // Small pages and a small window of resident rows: the rows come in several fetches and
    // evicted ones are read again, both with the new ordering.
    TOBK_Query& customers(const QString& sql = kCustomers, const QString& table = QStringLiteral("t_kunden"))
    {
        // The default update table is t_kunden; the second test passes an empty name to get a
        // query without a key.
        TOBK_Query& q = query(sql, table);
        q.setPageSize(2);
        q.setMaxResidentRows(4);
        return q;
    }
};

TEST_F(OrderingTest, OrderingReplacesTheDesignedOneInEveryState)
{
    // Marks where in the dataset's life the ordering is set, which decides the call order in the
    // switch below.
    enum class When { Closed, OpenThenRefresh, WithFilter, AfterAppliedSearch, WhileSearching };
    // The inner select has its own order by v.nr, so the effective SQL must keep two order by
    // phrases and replace only the outer one; ordering by position 3 sorts by the representative
    // name.
    const QString withSubSelect =
        QStringLiteral("select k.nr, k.name, (select first 1 v.name from t_vertreter v where v.nr = k.vertreter1 "
                       "order by v.nr) as vertreter from t_kunden k where ")
        + kvtest::sortCustomersWhere() + QStringLiteral(" order by k.nr");
    struct Case {
        const char* what;
        When when;
        QString ordering;
        QList<int> want; // customer numbers less 700000
        // Only the sub-select case overrides these two defaults.
        QString sql = kCustomers;
        int orderBysInSql = 1;
    };
    // Each want list follows the data in SortRows.h. For example, "k.rabatt desc, k.nr" gives
    // discount 10 (6), then 5 (1, 3), then 2.5 (4, 7), then 0 (2, 5, 8), with ties broken by
    // number: 6, 1, 3, 4, 7, 2, 5, 8.
    const Case cases[] = {
        {"one column", When::Closed, "k.name", {8, 2, 4, 5, 3, 1, 7, 6}},
        {"two columns", When::Closed, "k.ort, k.name", {3, 6, 5, 8, 4, 1, 7, 2}},
        {"descending with tie-break", When::Closed, "k.rabatt desc, k.nr", {6, 1, 3, 4, 7, 2, 5, 8}},
        {"positions", When::Closed, "3 desc, 2", {2, 7, 4, 1, 8, 5, 3, 6}},
        {"nulls first", When::Closed, "k.telefon nulls first, k.nr", {1, 4, 8, 7, 5, 2, 3, 6}},
        {"descending, nulls last", When::Closed, "k.telefon desc nulls last, k.nr", {6, 3, 2, 5, 7, 1, 4, 8}},
        {"upper case and blanks", When::Closed, "  K.NAME  DESC  ", {6, 7, 1, 3, 5, 4, 2, 8}},
        {"a function of a column, a collation", When::Closed, "upper(k.name) collate de_de desc", {6, 7, 1, 3, 5, 4, 2, 8}},
        {"sub-select keeps its own ordering", When::Closed, "3", {2, 6, 7, 5, 4, 3, 1, 8}, withSubSelect, 2},
        {"on an open dataset", When::OpenThenRefresh, "k.name desc", {6, 7, 1, 3, 5, 4, 2, 8}},
        {"with a filter", When::WithFilter, "k.name", {4, 3, 1, 7, 6}},
        {"after a search", When::AfterAppliedSearch, "k.name desc", {6, 3}},
        {"chosen while searching", When::WhileSearching, "k.name", {4, 1}},
    };
    // Each case builds a fresh query through customers(); SCOPED_TRACE labels any failure with the
    // case's text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TOBK_Query& q = customers(c.sql);
        switch (c.when) {
        case When::Closed:
            q.setOrderBy(c.ordering);
            q.open();
            break;
        case When::OpenThenRefresh:
            q.open();
            // Moves to 700003 first so the refresh can show that the current row survives the
            // reorder; a failed ASSERT ends the whole test, not just this case.
            ASSERT_TRUE(q.locate({QStringLiteral("NR")}, {700003}));
            q.setOrderBy(c.ordering);
            q.refresh();
            EXPECT_EQ(q.value(QStringLiteral("NR")).toInt(), 700003); // the current row stays
            break;
        case When::WithFilter:
            // With rabatt > 1 the rows are 1, 3, 4, 6 and 7, which by name gives 4, 3, 1, 7, 6.
            q.setFilterWhere(QStringLiteral("k.rabatt > :minrabatt"));
            q.setParam(QStringLiteral("minrabatt"), 1);
            q.setOrderBy(c.ordering);
            q.open();
            break;
        case When::AfterAppliedSearch:
            q.open();
            q.enterSearch();
            q.setCriterion(QStringLiteral("ORT"), QStringLiteral("Augsburg"));
            q.applySearch();
            // Augsburg leaves customers 3 and 6; the new ordering only takes effect on the
            // refresh, which puts Zeller before Kunze for name desc.
            q.setOrderBy(c.ordering);
            q.refresh();
            break;
        case When::WhileSearching:
            q.open();
            q.enterSearch();
            // The ordering is set in search mode before the criterion, and applySearch must carry
            // it over. Ingolstadt gives 700001 and 700004, which by name is Becker, then Mertens.
            q.setOrderBy(c.ordering);
            q.setCriterion(QStringLiteral("ORT"), QStringLiteral("Ingolstadt"));
            q.applySearch();
            break;
        }
        // Every case must end in Browse, including the two that entered search mode.
        EXPECT_EQ(q.state(), DatasetState::Browse);
        EXPECT_EQ(kvtest::sortCustomerNumbers(q), c.want);
        // trimmed() removes only the outer blanks, so "  K.NAME  DESC  " must come back upper case
        // with its inner double blanks.
        EXPECT_EQ(SqlParts::parse(q.effectiveSql()).orderBy, c.ordering.trimmed());
        EXPECT_EQ(orderBys(q.effectiveSql()), c.orderBysInSql) << q.effectiveSql().toStdString();
        // The where clause keeps other customers out, so the count equals the length of the wanted
        // list.
        EXPECT_EQ(q.recordCount(), c.want.size());
    }
}

TEST_F(OrderingTest, ReorderedOpenDatasetKeepsTheRowByKeyOrElseItsPlace)
{
    // From the fifth row (customer 700005) to the order by name 8, 2, 4, 5, 3, 1, 7, 6.
    struct Case {
        const char* what;
        QString table;
        int wantNr;
        int wantRow;
    };
    // With a key, the refresh finds 700005 again, now at index 3 of the order 8, 2, 4, 5, …;
    // without a key, index 4 is kept and now holds 700003.
    const Case cases[] = {
        {"with a key: the same customer", QStringLiteral("t_kunden"), 700005, 3},
        {"without a key: the same place", QString(), 700003, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TOBK_Query& q = customers(kCustomers, c.table);
        q.open();
        // In number order, index 4 is customer 700005; the next line asserts that premise.
        ASSERT_TRUE(q.setCurrentRow(4));
        ASSERT_EQ(q.value(QStringLiteral("NR")).toInt(), 700005);
        q.setOrderBy(QStringLiteral("k.name"));
        q.refresh();
        EXPECT_EQ(q.currentRow(), c.wantRow);
        EXPECT_EQ(q.value(QStringLiteral("NR")).toInt(), c.wantNr);
        EXPECT_EQ(kvtest::sortCustomerNumbers(q), (QList<int>{8, 2, 4, 5, 3, 1, 7, 6}));
    }
}

TEST_F(OrderingTest, OrderingThatIsNotColumnsOrPositionsIsRefusedAndTheOldOneStays)
{
    // Each text goes beyond column names, positions, directions, nulls placement, functions of a
    // column and collations. The list covers a statement separator, a comment, a sub-select, a
    // generator call, a quote, a union, another function call, a doubled direction and a trailing
    // comma.
    const QString hostile[] = {
        QStringLiteral("k.nr; delete from t_kunden"),
        QStringLiteral("k.nr desc -- rest"),
        QStringLiteral("k.nr /* note */"),
        QStringLiteral("(select first 1 acc_pw from t_lms_account)"),
        QStringLiteral("upper(k.name), gen_id(g, 1)"),
        QStringLiteral("upper((select 1 from rdb$database))"),
        QStringLiteral("k.name collate de_de; commit"),
        QStringLiteral("k.name' || '"),
        QStringLiteral("k.nr union select 1 from rdb$database"),
        QStringLiteral("k.nr, rand()"),
        QStringLiteral("k.nr desc desc"),
        QStringLiteral("k.nr,"),
    };
    TOBK_Query& q = customers();
    // A valid ordering is set first, so every refusal can be checked against it.
    q.setOrderBy(QStringLiteral("k.nr desc"));
    q.open();
    for (const QString& text : hostile) {
        SCOPED_TRACE(text.toStdString());
        // setOrderBy must throw kv::Error carrying the German message followed by the text
        // verbatim; returning without a throw counts as a failure.
        try {
            q.setOrderBy(text);
            ADD_FAILURE() << "accepted";
        } catch (const kv::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Ungültige Sortierung: ") + text);
        }
        // The check runs both on the stored parts and on the rows after a refresh, so a refused
        // text changes neither the parts nor the SQL that is run.
        EXPECT_EQ(q.sqlParts().orderBy, QStringLiteral("k.nr desc"));
        q.refresh();
        EXPECT_EQ(kvtest::sortCustomerNumbers(q), (QList<int>{8, 7, 6, 5, 4, 3, 2, 1}));
    }
    // A committed count still finds all eight customers, so none of the texts ran as a statement.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from t_kunden k where ") + kvtest::sortCustomersWhere()).toInt(), 8);
}
