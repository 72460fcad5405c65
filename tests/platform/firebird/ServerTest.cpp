// The same layer through a real Firebird server on loopback ("host/port:path").
#include "FbFixture.h"

#include <QRegularExpression>
#include <QFile>
#include <QProcess>

using namespace kv::fb;

// One test server serves the whole suite: created before the first test and deleted after the
// last, so every test shares it and its data folder.
class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new kvtest::TestServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    // Owned by the suite; null outside it.
    static kvtest::TestServer* server;
};

kvtest::TestServer* ServerTest::server = nullptr;

TEST_F(ServerTest, CreateAttachAndWorkThroughTheServer)
{
    const QString file = server->dataFolder() + "remote.fdb";
    // The params address the file through the server, so creating and attaching go over the
    // network, not to the file directly.
    const ConnectParams p = server->params(file);
    Connection::createDatabase(p);
    EXPECT_TRUE(QFile::exists(file));

    Connection c(p);
    Transaction t(c);
    Statement info(t, "select mon$remote_protocol from mon$attachments where mon$attachment_id = current_connection");
    info.execute();
    // The monitoring table reports TCPv4 for this attachment, which shows it went through the
    // loopback server.
    EXPECT_EQ(info.asString(0), "TCPv4");

    Statement(t, "create table t (nr integer not null primary key, name varchar(20))").execute();
    // The table definition is committed before rows are written into it; t stays usable after the
    // commit.
    t.commit();
    Statement ins(t, "insert into t values (:nr, :name)");
    ins.setParam("nr", 1);
    // The non-ASCII value checks character set conversion over the wire.
    ins.setParam("name", "Größe");
    ins.execute();
    t.commit();

    // A second client sees the row and collides with a pending change of the first.
    auto other = c.clone();
    TransactionOptions noWait;
    noWait.wait = false;
    Transaction t2(*other, noWait);
    Cursor cur(t2, "select name from t where nr = 1");
    ASSERT_TRUE(cur.next());
    EXPECT_EQ(cur.asString(0), QStringLiteral("Größe"));
    // t now holds an uncommitted update of row 1.
    Statement(t, "update t set name = 'a' where nr = 1").execute();
    try {
        // t2 is no-wait, so updating the same row must fail at once with an update conflict
        // instead of blocking; reaching the next line means there was no conflict.
        Statement(t2, "update t set name = 'b' where nr = 1").execute();
        FAIL() << "no conflict between two clients";
    } catch (const FbError& e) {
        EXPECT_TRUE(e.hasCode(isc::update_conflict)) << e.message().toStdString();
    }
}

TEST_F(ServerTest, WrongPasswordIsRefused)
{
    const QString file = server->dataFolder() + "login.fdb";
    Connection::createDatabase(server->params(file));
    ConnectParams wrong = server->params(file);
    // Same server and file, only the password differs, so the login itself must fail.
    wrong.password = "falsch";
    Connection c;
    try {
        c.attach(wrong);
        FAIL() << "attached with a wrong password";
    } catch (const FbError& e) {
        EXPECT_EQ(e.code(), 335544472) << e.message().toStdString(); // login failed
    }
    EXPECT_FALSE(c.isConnected());
}

TEST_F(ServerTest, TwoProcessesWorkOnOneDatabase)
{
    const QString file = server->dataFolder() + "shared.fdb";
    const ConnectParams p = server->params(file);
    Connection::createDatabase(p);
    Connection here(p);
    here.executeImmediate("create table t_gemeinsam (nr integer not null primary key, wer varchar(20))");
    {
        Transaction t(here);
        Statement(t, "insert into t_gemeinsam values (1, 'Test')").execute();
        t.commit();
    }

    // A second workstation: isql in a process of its own, through the same server.
    QProcess other;
    // Merged channels put isql's errors and results into one output for the checks below.
    other.setProcessChannelMode(QProcess::MergedChannels);
    // isql gets the same user, password and database string, so it connects through the same
    // server as here.
    other.start("isql-fb", {"-q", "-user", p.user, "-password", p.password, p.database});
    ASSERT_TRUE(other.waitForStarted(10000));
    other.write("select count(*) from t_gemeinsam;\n"
                "insert into t_gemeinsam values (2, 'Arbeitsplatz 2');\n"
                "commit;\n");
    // Closing stdin ends isql's input, so it exits after the commit.
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(other.readAll());
    EXPECT_EQ(other.exitCode(), 0) << output.toStdString();
    // It saw our row: the count is 1 (isql prints the column name, a rule and the value).
    EXPECT_TRUE(QRegularExpression(QStringLiteral("COUNT\\s+=+\\s+1\\s")).match(output).hasMatch()) << output.toStdString();

    // A new transaction started after isql committed, so it sees row 2.
    Transaction t(here);
    Cursor c(t, "select wer from t_gemeinsam where nr = 2");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.asString(0), QStringLiteral("Arbeitsplatz 2"));
}
