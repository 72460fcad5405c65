// Real server errors carry the ISC codes the central error translation looks for.
#include "FbFixture.h"

using namespace kv::fb;

// Each fresh database gets a parent table with a unique index on kuerzel and a child table with a
// named foreign key, so every test can provoke one specific constraint error.
class ErrorsTest : public FbTest {
protected:
    void SetUp() override
    {
        FbTest::SetUp();
        ddl("create table vertreter (nr integer not null primary key, kuerzel varchar(10))");
        ddl("create unique index ix_vertreter_kuerzel on vertreter (kuerzel)");
        ddl("create table kunde (nr integer not null primary key, vertreter integer, "
            "constraint fk_kunde1 foreign key (vertreter) references vertreter (nr))");
        exec("insert into vertreter (nr, kuerzel) values (1, 'AB')");
        // Commits the seed row so that transactions on cloned connections see it; without it a
        // second attachment would find no row to conflict on.
        tr->commit();
    }

    // Runs f and returns the FbError it throws; if nothing is thrown it returns an error built
    // from a message alone, so the code checks that follow fail instead of the test aborting.
    static FbError errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const FbError& e) {
            return e;
        }
        return FbError(QStringLiteral("no error"));
    }
};

// A no-wait update of a row another transaction changed reports the deadlock/update-conflict
// vector that the central translation shows as "record is locked".
TEST_F(ErrorsTest, LockConflictBetweenNoWaitTransactions)
{
    TransactionOptions noWait;
    noWait.wait = false;
    Transaction first(*conn, noWait);
    // first now holds an uncommitted update of row 1.
    Statement(first, "update vertreter set kuerzel = 'X1' where nr = 1").execute();

    // The clone is a separate attachment, so its transaction competes with first for the row.
    auto second = conn->clone();
    Transaction other(*second, noWait);
    const FbError e = errorOf([&] { Statement(other, "update vertreter set kuerzel = 'X2' where nr = 1").execute(); });
    EXPECT_EQ(e.code(), isc::deadlock) << e.message().toStdString();
    // The first three codes of the status vector must come in this order, with deadlock leading.
    EXPECT_EQ(e.codes().mid(0, 3), QList<long>({isc::deadlock, isc::update_conflict, isc::concurrent_transaction}));
    EXPECT_EQ(e.sqlCode(), -913);
    // After the first transaction ends the row is free again.
    first.rollback();
    // other also ends and is then used again, which starts it afresh; the retried update no longer
    // meets the first transaction's pending change.
    other.rollback();
    Statement(other, "update vertreter set kuerzel = 'X2' where nr = 1").execute();
    // The error keeps its readable message lines after both transactions ended.
    EXPECT_FALSE(e.lines().isEmpty());
}

TEST_F(ErrorsTest, WaitingTransactionGivesUpAfterItsLockTimeout)
{
    // Default options: first locks row 1 while other waits on it.
    Transaction first(*conn);
    Statement(first, "update vertreter set kuerzel = 'X1' where nr = 1").execute();
    TransactionOptions patient;
    // other waits for locks, but for one second at most.
    patient.lockTimeoutSeconds = 1;
    auto second = conn->clone();
    Transaction other(*second, patient);
    // Without a working timeout this update would wait for ever; with it, it gives up with the
    // same conflict codes as a no-wait transaction.
    const FbError e = errorOf([&] { Statement(other, "update vertreter set kuerzel = 'X2' where nr = 1").execute(); });
    EXPECT_EQ(e.code(), isc::deadlock) << e.message().toStdString();
    EXPECT_TRUE(e.hasCode(isc::update_conflict));
}

TEST_F(ErrorsTest, DuplicateKeys)
{
    // nr 1 already exists from SetUp, so this insert hits the primary key.
    const FbError pk = errorOf([&] { exec("insert into vertreter (nr, kuerzel) values (1, 'CD')"); });
    EXPECT_TRUE(pk.hasCode(isc::unique_key_violation)) << pk.message().toStdString();
    EXPECT_EQ(pk.sqlCode(), -803);
    EXPECT_EQ(pk.sqlState(), "23000");

    // A new nr with the existing kuerzel 'AB' collides on the unique index instead, which gives a
    // different code and names the index in the message.
    const FbError ix = errorOf([&] { exec("insert into vertreter (nr, kuerzel) values (2, 'AB')"); });
    EXPECT_TRUE(ix.hasCode(isc::no_dup)) << ix.message().toStdString();
    EXPECT_TRUE(ix.message().contains("IX_VERTRETER_KUERZEL")) << ix.message().toStdString();
}

TEST_F(ErrorsTest, ForeignKeyViolationNamesTheConstraint)
{
    // No vertreter with nr 99 exists, so the foreign key rejects the row.
    const FbError e = errorOf([&] { exec("insert into kunde (nr, vertreter) values (1, 99)"); });
    EXPECT_EQ(e.code(), isc::foreign_key) << e.message().toStdString();
    EXPECT_EQ(e.sqlCode(), -530);
    EXPECT_TRUE(e.message().contains("FK_KUNDE1"));
}

TEST_F(ErrorsTest, SyntaxErrorAtPrepare)
{
    // The misspelled keyword fails when the Statement constructor prepares it, before any execute.
    const FbError e = errorOf([&] { Statement(*tr, "selec nr from vertreter"); });
    EXPECT_EQ(e.code(), isc::dsql_error);
    EXPECT_EQ(e.sqlCode(), -104);
    EXPECT_EQ(e.sqlState(), "42000");
}

TEST_F(ErrorsTest, AttachToMissingFileFails)
{
    Connection c;
    // The path does not exist, so attach must fail with an I/O error and leave the Connection
    // detached.
    const FbError e = errorOf([&] { c.attach(kvtest::TestDatabase::params(path + ".missing")); });
    EXPECT_TRUE(e.hasCode(isc::io_error)) << e.message().toStdString();
    EXPECT_FALSE(c.isConnected());
}
