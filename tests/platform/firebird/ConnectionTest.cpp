#include "FbFixture.h"

#include "platform/firebird/Embedded.h"

#include <QFile>

using namespace kv::fb;

TEST(Connection, CreateAttachDetach)
{
    kvtest::TempDir dir;
    ConnectParams p;
    p.database = dir.file("neu.fdb");
    Connection::createDatabase(p, 4096);
    EXPECT_TRUE(QFile::exists(p.database));
    Connection c(p);
    EXPECT_TRUE(c.isConnected());
    {
        Transaction t(c);
        Statement st(t, "select mon$page_size, mon$sql_dialect from mon$database");
        st.execute();
        EXPECT_EQ(st.asInt64(0), 4096);
        EXPECT_EQ(st.asInt64(1), 1);
    }
    c.detach();
    EXPECT_FALSE(c.isConnected());
    c.detach(); // twice is harmless
    Transaction t(c);
    EXPECT_THROW(t.start(), FbError);
    // Creating over an existing database fails and leaves it intact.
    EXPECT_THROW(Connection::createDatabase(p), FbError);
    Connection again(p);
    EXPECT_TRUE(again.isConnected());
}

TEST(Connection, EmbeddedLockFolderIsSet)
{
    const QString lock = prepareEmbeddedEngine();
    EXPECT_FALSE(lock.isEmpty());
    EXPECT_EQ(lock, prepareEmbeddedEngine());
}
