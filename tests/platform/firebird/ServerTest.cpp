// The same layer through a real Firebird server on loopback ("host/port:path").
#include "FbFixture.h"

#include <QFile>

using namespace kv::fb;

class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new kvtest::TestServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static kvtest::TestServer* server;
};

kvtest::TestServer* ServerTest::server = nullptr;

TEST_F(ServerTest, CreateAttachAndWorkThroughTheServer)
{
    const QString file = server->dataFolder() + "remote.fdb";
    const ConnectParams p = server->params(file);
    Connection::createDatabase(p);
    EXPECT_TRUE(QFile::exists(file));

    Connection c(p);
    Transaction t(c);
    Statement info(t, "select mon$remote_protocol from mon$attachments where mon$attachment_id = current_connection");
    info.execute();
    EXPECT_EQ(info.asString(0), "TCPv4");

    Statement(t, "create table t (nr integer not null primary key, name varchar(20))").execute();
    t.commit();
    Statement ins(t, "insert into t values (:nr, :name)");
    ins.setParam("nr", 1);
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
    Statement(t, "update t set name = 'a' where nr = 1").execute();
    try {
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
