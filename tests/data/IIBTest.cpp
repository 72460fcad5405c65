/*
 * Tests the query layer reached through IB(): cached query, statement and string-list objects,
 * generators, scripts, SQL helpers, a validity filter and a worker thread with its own connection.
 * The QueryLayer fixture opens a fresh test database for each test and wraps it in a
 * TOBK_Connection. It installs that wrapper as the default connection the tests run against.
 */
#include "data/IIB.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/Connection.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// A fresh database as the shared connection.
class QueryLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = kvtest::TestDatabase::connect(kvtest::TestDatabase::fresh());
        shared = std::make_unique<TOBK_Connection>(*db);
        SetDefaultConnection(shared.get());
    }
    void TearDown() override
    {
        // The default is cleared first so no pointer to the wrapper is left after the reset, and
        // the wrapper goes before the connection it was built on.
        SetDefaultConnection(nullptr);
        shared.reset();
        db.reset();
    }
    qint64 count(const QString& table)
    {
        // The argument is pasted straight after from, so callers may append a where clause to the
        // table name.
        TIB_Cursor& c = ScratchCursor();
        c.setSql(QStringLiteral("select count(*) as anz from ") + table);
        c.First();
        return ColumnAsInteger(c.row(), QStringLiteral("anz"));
    }

    std::unique_ptr<fb::Connection> db;
    std::unique_ptr<TOBK_Connection> shared;
};

} // namespace

TEST_F(QueryLayer, ProductsAreMadeOnceAndQueryKeepsItsFirstSql)
{
    // Each object of ib is made on first use and handed back afterwards. The second Query call
    // returns the same object with the first SQL, and Lines also keeps its first text.
    auto ib = IB();
    TOBK_Query& q = ib->Query(QStringLiteral("select nr from rdb$database r left join t_kunden k on 1=0"));
    EXPECT_TRUE(q.isActive());
    EXPECT_TRUE(q.FieldsVisualFix);
    TOBK_Query& again = ib->Query(QStringLiteral("select 1 from t_auftrag"));
    EXPECT_EQ(&again, &q);
    EXPECT_TRUE(again.sql().contains(QStringLiteral("rdb$database")));
    EXPECT_EQ(&ib->Statement(), &ib->Statement());
    EXPECT_EQ(ib->Lines(QStringLiteral("a\r\nb")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(ib->Lines(QStringLiteral("anders")).size(), 2);  // first text kept
    // Quotes keep y z together as one entry, and the second argument of Contains decides whether
    // case has to match.
    TStringListEx& comma = ib->CommaLines(QStringLiteral("x,\"y z\",w"), true);
    EXPECT_EQ(comma.size(), 3);
    EXPECT_TRUE(comma.Contains(QStringLiteral("Y Z"), false));
    EXPECT_FALSE(comma.Contains(QStringLiteral("Y Z"), true));
    comma.AddNotEmpty(QStringLiteral("   "));
    comma.AddNotEmpty(QStringLiteral(" v "));
    EXPECT_EQ(comma.last(), QStringLiteral(" v "));
}

TEST_F(QueryLayer, GeneratorModes)
{
    auto ib = IB();
    EXPECT_EQ(ib->Generator(QStringLiteral("gen_auftrag_nr"), 2, 500), 500);  // set
    EXPECT_EQ(ib->Generator(QStringLiteral("gen_auftrag_nr"), 0, 0), 500);    // read only
    EXPECT_EQ(ib->Generator(QStringLiteral("gen_auftrag_nr"), 1, 0), 501);    // advance
    EXPECT_EQ(ib->Generator(QStringLiteral("gen_auftrag_nr"), 0, 0), 501);
    // A name that is not a plain identifier must throw rather than be pasted into SQL.
    EXPECT_THROW(ib->Generator(QStringLiteral("gen_x; drop table t_kunden"), 2, 1), std::exception);
}

TEST_F(QueryLayer, ScriptFailureReturnsFalseAndKeepsWhatWasCommitted)
{
    auto ib = IB();
    // The script commits 801 on its own, then fails on the duplicate 801. The check below shows
    // that 802, inserted after that commit, is rolled back with the failing part, while 801 stays.
    const bool ok = ib->RunScript(QStringLiteral(
                                      "insert into t_kunden (nr, name) values (801, 'eins');\n"
                                      "commit work;\n"
                                      "insert into t_kunden (nr, name) values (802, 'zwei');\n"
                                      "insert into t_kunden (nr, name) values (801, 'doppelt');\n"),
                                  true);
    EXPECT_FALSE(ok);
    TIB_Cursor& c = ScratchCursor(true);
    c.setSql(QStringLiteral("select nr from t_kunden where nr in (801, 802) order by nr"));
    c.First();
    ASSERT_FALSE(c.Eof());
    EXPECT_EQ(ColumnAsInteger(c.row(), QStringLiteral("nr")), 801);
    c.Next();
    EXPECT_TRUE(c.Eof());  // 802 went with the failing part

    EXPECT_TRUE(ib->RunScript(QStringLiteral("update t_kunden set name = 'neu' where nr = 801;"), true));
    EXPECT_TRUE(ib->ExecuteImmediate(QStringLiteral("delete from t_kunden where nr = 801")));
    EXPECT_EQ(count(QStringLiteral("t_kunden where nr = 801")), 0);
}

TEST(QueryLayerPure, ColumnCeil)
{
    struct Case { QVariant value; qint64 expected; };
    // Values round up only when the fraction reaches 0.01: 3.001 gives 3 and 3.01 gives 4. Also
    // 7.0099 gives 7, -2.5 gives -2, and a null value gives 0.
    const Case cases[] = {
        {3.001, 3}, {3.5, 4}, {3, 3}, {3.01, 4}, {0.0, 0}, {QVariant(), 0}, {2.999, 3}, {7.0099, 7}, {-2.5, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CeilOfValue(c.value), c.expected) << c.value.toString().toStdString();
}

TEST_F(QueryLayer, IntegerListsForInConditions)
{
    ASSERT_TRUE(IB()->RunScript(QStringLiteral("insert into t_kunden (nr, name) values (31, 'a');\n"
                                               "insert into t_kunden (nr, name) values (32, 'b');"),
                                true));
    struct Case { QList<qint64> values; QString text; qint64 rows; };
    // An empty list becomes (NULL) so the in condition stays valid SQL and matches no row; -5 has
    // no customer, so three values count two rows.
    const Case cases[] = {
        {{}, QStringLiteral("(NULL)"), 0},
        {{31}, QStringLiteral("(31)"), 1},
        {{31, 32, -5}, QStringLiteral("(31,32,-5)"), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SqlIntegerList(c.values), c.text);
        EXPECT_EQ(count(QStringLiteral("t_kunden where nr in ") + SqlIntegerList(c.values)), c.rows);
    }
}

TEST_F(QueryLayer, StatementHelpersSayErrorInSql)
{
    auto ib = IB();
    try {
        // A failing statement surfaces as Error with this generic message, not with the server's
        // text.
        ExecSQL(ib->Statement(), QStringLiteral("select nix from gibtsnicht"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Error in SQL."));
    }
    ExecSQL(ib->Statement(), QStringLiteral("select count(*) as anz from t_kunden"));
    EXPECT_TRUE(ib->Statement().hasRow());
}

TEST_F(QueryLayer, ValidityFilterView0RemovesTheDateConditionAndRefreshes)
{
    auto ib = IB();
    ASSERT_TRUE(ib->RunScript(QStringLiteral(
                                  "insert into t_kunden (nr, name) values (900, 'K');\n"
                                  "insert into t_kundenbonus (nr, kdnr, name, gueltig_von, gueltig_bis) values (1, 900, 'alt', '01.01.2000', '31.12.2000');\n"
                                  "insert into t_kundenbonus (nr, kdnr, name, gueltig_von, gueltig_bis) values (2, 900, 'gilt', '01.01.2000', '31.12.2999');\n"),
                              true));
    TOBK_Query& q = ib->Query(QStringLiteral("select nr, name from t_kundenbonus where kdnr = 900"));
    q.fetchAll();
    EXPECT_EQ(q.rowCount(), 2);
    // Mode 1 drops the bonus that ended in 2000; mode 0 removes the date condition again. Each
    // call refreshes the query, so fetchAll sees the new row count.
    SetValidityFilter(q, 1);
    q.fetchAll();
    EXPECT_EQ(q.rowCount(), 1);
    SetValidityFilter(q, 0);
    q.fetchAll();
    EXPECT_EQ(q.rowCount(), 2);
}

TEST_F(QueryLayer, QueryThreadWorksOnItsOwnConnectionAndReportsInTheGuiThread)
{
    ASSERT_TRUE(IB()->RunScript(QStringLiteral("insert into t_kunden (nr, name) values (950, 'Thread');"), true));
    QEventLoop loop;
    qint64 found = -1;
    qint64 inThread = -1;
    bool doneInGui = false;
    QThread* workThread = nullptr;
    // The first callback is done and the second is the work. The work runs on another thread with
    // its own connection, and done then runs in the GUI thread and copies what the worker stored.
    TQueryThread::Start(
        *shared,
        [&](TQueryThread& t) {
            doneInGui = QThread::currentThread() == QCoreApplication::instance()->thread();
            Q_UNUSED(t);
            found = inThread;
            loop.quit();
        },
        [&](TQueryThread& t) {
            workThread = QThread::currentThread();
            EXPECT_NE(&t.connection(), shared.get());
            TOBK_Query& q = ThreadQuery(t, QStringLiteral("select nr from t_kunden where name = 'Thread'"));
            q.first();
            inThread = ColumnAsInteger(q, QStringLiteral("nr"));
        });
    // Stops the loop after 30 seconds if done never comes, so a hung worker fails the checks
    // instead of blocking the run.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(doneInGui);
    EXPECT_NE(workThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(found, 950);
}

TEST_F(QueryLayer, QueryThreadErrorEndsWithoutDone)
{
    QEventLoop loop;
    bool done = false;
    TQueryThread* t = TQueryThread::Start(
        *shared, [&](TQueryThread&) { done = true; },
        [&](TQueryThread& th) { ThreadQuery(th, QStringLiteral("select * from gibtsnicht")); });
    bool finished = false;
    // Since done is not called when the work fails, the thread's finished signal is what ends the
    // wait.
    QObject::connect(t, &QThread::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(finished) << "the worker did not end within 30 s";
    EXPECT_FALSE(done);
}
