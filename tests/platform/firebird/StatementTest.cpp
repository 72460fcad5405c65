/*
 * Tests Statement and Cursor against a fresh database with a kunde table: named and positional
 * parameters, one prepared statement run many times, reads by index and by column name,
 * transaction lifetimes and options, generators, and a cloned connection used from another thread.
 * count() reads through the transaction it is given, so it shows exactly what that transaction can
 * see.
 */
#include "FbFixture.h"

#include "platform/firebird/Generator.h"

#include <thread>

using namespace kv::fb;

class StatementTest : public FbTest {
protected:
    void SetUp() override
    {
        FbTest::SetUp();
        ddl("create table kunde (nr integer not null primary key, name varchar(40), ort varchar(40))");
    }
    int count(Transaction& t)
    {
        Statement st(t, "select count(*) from kunde");
        st.execute();
        return int(st.asInt64(0));
    }
};

TEST_F(StatementTest, NamedParametersRepeatAndIgnoreLiterals)
{
    // :name occurs twice but paramNames lists each name once, in first-seen order, so one setParam
    // fills both places.
    Statement ins(*tr, "insert into kunde (nr, name, ort) values (:nr, :name, :name)");
    EXPECT_EQ(ins.paramNames(), QStringList({"nr", "name"}));
    // Parameter names match in any case: "NR" sets :nr.
    ins.setParam("NR", 1);
    ins.setParam("name", "Müller");
    ins.execute();

    // The quoted ':name' is a literal and :nr after -- is a comment, leaving two placeholders;
    // since names ignore case, the one setParam("name") fills both :name and :Name.
    Statement sel(*tr, "select nr, ':name' as lit, ort from kunde where name = :name and ort = :Name -- :nr\n");
    EXPECT_EQ(sel.paramCount(), 2);
    sel.setParam("name", "Müller");
    sel.execute();
    ASSERT_TRUE(sel.hasRow());
    EXPECT_EQ(sel.value("nr").toInt(), 1);
    EXPECT_EQ(sel.value("lit").toString(), ":name");
    EXPECT_EQ(sel.value("ORT").toString(), "Müller");
    // An unknown parameter name throws instead of being ignored.
    EXPECT_THROW(sel.setParam("unknown", 1), FbError);
}

TEST_F(StatementTest, PrepareOnceExecuteMany)
{
    // Prepared once; each pass only binds new values and executes.
    Statement ins(*tr, "insert into kunde (nr, name) values (?, ?)");
    for (int i = 1; i <= 50; ++i) {
        ins.setParam(0, i);
        ins.setParam(1, QStringLiteral("Kunde %1").arg(i));
        ins.execute();
    }
    Statement upd(*tr, "update kunde set ort = 'Bonn' where nr <= ?");
    upd.setParam(0, 20);
    upd.execute();
    // rowsAffected counts the rows changed by the last execute, nr 1 to 20.
    EXPECT_EQ(upd.rowsAffected(), 20);
    EXPECT_EQ(upd.type(), StatementType::Update);

    // Parameters can go straight to the Cursor constructor; rows 46 to 50 come back in order.
    Cursor cur(*tr, "select nr, name from kunde where nr > ? order by nr", {45});
    QStringList names;
    while (cur.next())
        names.append(cur.asString(1));
    EXPECT_EQ(names, QStringList({"Kunde 46", "Kunde 47", "Kunde 48", "Kunde 49", "Kunde 50"}));
    // The cursor closes itself once next() returns false, and reading after that throws.
    EXPECT_FALSE(cur.isOpen());
    EXPECT_THROW(cur.value(0), FbError); // no row after the end
}

TEST_F(StatementTest, ReopeningAPreparedCursorUsesNewParameters)
{
    exec("insert into kunde (nr, name) values (1, 'a')");
    exec("insert into kunde (nr, name) values (2, 'b')");
    Statement sel(*tr, "select name from kunde where nr = :nr");
    // Each pass binds a new nr and opens a fresh Cursor on the same prepared statement, which must
    // see the new value and exactly one row.
    for (const auto& [nr, name] : {std::pair{1, "a"}, std::pair{2, "b"}}) {
        sel.setParam("nr", nr);
        Cursor cur(sel);
        ASSERT_TRUE(cur.next());
        EXPECT_EQ(cur.value("NAME").toString(), name);
        EXPECT_FALSE(cur.next());
    }
}

TEST_F(StatementTest, TransactionRollsBackWhenDestroyedAndAutoCommitCommits)
{
    {
        Transaction t(*conn);
        exec("insert into kunde (nr) values (1)"); // on tr, committed below
        Statement(t, "insert into kunde (nr) values (2)").execute();
    } // t rolled back
    // Commits row 1 from tr; row 2 was lost with t.
    tr->commit();
    {
        TransactionOptions o;
        // autoCommit commits after each execute.
        o.autoCommit = true;
        Transaction t(*conn, o);
        Statement(t, "insert into kunde (nr) values (3)").execute();
        // Not committed by hand: autocommit did it after the execute.
    }
    Transaction check(*conn);
    Cursor cur(check, "select nr from kunde order by nr");
    QList<int> nrs;
    while (cur.next())
        nrs.append(int(cur.asInt64(0)));
    // 2 is missing because t was rolled back when destroyed.
    EXPECT_EQ(nrs, QList<int>({1, 3}));
}

TEST_F(StatementTest, SnapshotDoesNotSeeLaterCommits)
{
    TransactionOptions snap;
    // A snapshot transaction sees the data as of its start.
    snap.isolation = Isolation::Snapshot;
    Transaction reader(*conn, snap);
    EXPECT_EQ(count(reader), 0);
    // writer runs on a separate attachment.
    auto other = conn->clone();
    Transaction writer(*other);
    Statement(writer, "insert into kunde (nr) values (1)").execute();
    writer.commit();
    // writer committed after reader's snapshot began, so reader still counts 0, while a new
    // read-committed transaction counts 1.
    EXPECT_EQ(count(reader), 0);
    Transaction rc(*conn);
    EXPECT_EQ(count(rc), 1);
    reader.commit();
    EXPECT_EQ(count(reader), 1); // restarts with a new snapshot
}

TEST_F(StatementTest, CommitAndRollbackRetaining)
{
    exec("insert into kunde (nr) values (1)");
    // commitRetaining makes row 1 permanent and keeps the transaction active, so the later
    // rollbackRetaining undoes only row 2.
    tr->commitRetaining();
    EXPECT_TRUE(tr->isActive());
    exec("insert into kunde (nr) values (2)");
    tr->rollbackRetaining();
    EXPECT_EQ(count(*tr), 1);
}

TEST_F(StatementTest, ExecuteProcedureReturnsItsRow)
{
    ddl("create procedure verdoppeln (x integer) returns (y integer) as begin y = :x * 2; end");
    // execute procedure returns its output parameters as one row, read like a select.
    Statement st(*tr, "execute procedure verdoppeln :x");
    EXPECT_EQ(st.type(), StatementType::ExecProcedure);
    st.setParam("x", 21);
    st.execute();
    ASSERT_TRUE(st.hasRow());
    EXPECT_EQ(st.value("Y").toInt(), 42);
}

TEST_F(StatementTest, Generators)
{
    ddl("create generator gen_kunde");
    // Increment 0 reads the current value, the default increment is 1, so the values go 0, 1, then
    // 11 after adding 10.
    EXPECT_EQ(genId(*tr, "gen_kunde", 0), 0);
    EXPECT_EQ(genId(*tr, "gen_kunde"), 1);
    EXPECT_EQ(genId(*tr, "gen_kunde", 10), 11);
    // setGenerator sets the value directly, read back with increment 0.
    setGenerator(*tr, "gen_kunde", 500);
    EXPECT_EQ(genId(*tr, "gen_kunde", 0), 500);
    tr->rollback(); // generators are outside transactions
    // The generator name matches in any case.
    EXPECT_EQ(genId(*tr, "GEN_KUNDE", 0), 500);
    // Each bad name must throw for both functions; the one carrying further SQL must not drop the
    // table, which the count below confirms.
    for (const char* bad : {"gen_kunde to 0; drop table kunde", "", "1abc", "a b", "\"x\""}) {
        EXPECT_THROW(setGenerator(*tr, bad, 1), FbError) << bad;
        EXPECT_THROW(genId(*tr, bad, 0), FbError) << bad;
    }
    EXPECT_EQ(count(*tr), 0); // table still there
}

TEST_F(StatementTest, ClonedConnectionWorksInAnotherThread)
{
    exec("insert into kunde (nr, name) values (1, 'Vorher')");
    tr->commit();
    // The clone attaches anew with the same parameters, which the next check confirms by path.
    std::unique_ptr<Connection> copy = conn->clone();
    EXPECT_EQ(copy->params().database, path);
    QString seen, error;
    // The worker uses only copy, never conn or tr; an FbError is caught inside the thread and
    // passed out as text for the checks after join.
    std::thread worker([&] {
        try {
            Transaction t(*copy);
            Cursor cur(t, "select name from kunde where nr = 1");
            if (cur.next())
                seen = cur.asString(0);
            Statement(t, "insert into kunde (nr, name) values (2, 'Thread')").execute();
            t.commit();
        } catch (const FbError& e) {
            error = e.message();
        }
    });
    worker.join();
    EXPECT_EQ(error, QString());
    EXPECT_EQ(seen, "Vorher");
    // tr was committed before the thread ran and now sees the thread's committed row too, so it
    // counts 2.
    EXPECT_EQ(count(*tr), 2);
}

// Rules classes read rows by column name: the alias first, any case; a column the statement does
// not have is a German error, not a silent null.
TEST_F(StatementTest, TypedReadsByColumnName)
{
    Statement ins(*tr, "insert into kunde (nr, name, ort) values (7, 'Weser AG', null)");
    ins.execute();
    Cursor c(*tr, "select k.nr, k.name as firma, k.ort, cast('2026-12-13 08:30:00' as timestamp) as seit,"
                  " cast(12.5 as double precision) as rabatt from kunde k");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.asInt64("NR"), 7);
    EXPECT_EQ(c.asString("firma"), "Weser AG");
    EXPECT_EQ(c.asString("ORT"), QString()); // NULL reads as empty
    EXPECT_DOUBLE_EQ(c.asDouble("Rabatt"), 12.5);
    EXPECT_EQ(c.asDateTime("SEIT"), QDateTime(QDate(2026, 12, 13), QTime(8, 30)));
    EXPECT_EQ(c.asString("name"), "Weser AG"); // the field name, after the aliases
    try {
        c.asString("PLZ");
        ADD_FAILURE() << "a column the statement does not have must throw";
    } catch (const FbError& e) {
        EXPECT_EQ(e.message(), "Feld PLZ nicht gefunden.");
    }
    // KUNDE is the table's name, not a column, so the lookup throws.
    EXPECT_THROW(c.asInt64("KUNDE"), FbError);
}
