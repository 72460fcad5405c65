#include "FbFixture.h"

#include "platform/firebird/Embedded.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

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
    const QString lock = prepareEmbeddedEngine().lockDir;
    EXPECT_FALSE(lock.isEmpty());
    EXPECT_EQ(&prepareEmbeddedEngine(), &prepareEmbeddedEngine());
}

// Two programs of one user on one embedded database file: this process keeps its attachment
// while another process (isql with the environment this process set up) writes to the file.
TEST(Connection, EmbeddedFileIsSharedWithAnotherProcess)
{
    const EmbeddedEngine& engine = prepareEmbeddedEngine();
    ASSERT_TRUE(engine.sharedFiles) << engine.note.toStdString();
    EXPECT_EQ(qEnvironmentVariable("FIREBIRD"), engine.root);

    kvtest::TempDir dir;
    ConnectParams p;
    p.database = dir.file("geteilt.fdb");
    Connection::createDatabase(p, 4096);
    Connection c(p);
    c.executeImmediate(QStringLiteral("create table t_geteilt (nr integer)"));

    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), p.database});
    ASSERT_TRUE(isql.waitForStarted());
    isql.write("insert into t_geteilt values (7);\ncommit;\nexit;\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(isql.readAllStandardError());
    EXPECT_EQ(isql.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();  // e.g. "Database already opened with engine instance"

    ASSERT_TRUE(c.isConnected());
    Transaction t(c);
    Statement st(t, "select count(*), max(nr) from t_geteilt");
    st.execute();
    EXPECT_EQ(st.asInt64(0), 1);
    EXPECT_EQ(st.asInt64(1), 7);
}

// A program that holds the file in the engine's exclusive mode (isql without this program's
// engine root): the second one is told in German why it cannot open the database.
TEST(Connection, FileHeldExclusivelyIsRefusedWithAReason)
{
    ASSERT_TRUE(prepareEmbeddedEngine().sharedFiles);
    kvtest::TempDir dir;
    ConnectParams p;
    p.database = dir.file("allein.fdb");
    Connection::createDatabase(p, 4096);

    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));
    isql.setProcessEnvironment(env);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), p.database});
    ASSERT_TRUE(isql.waitForStarted());
    isql.write("select 4711 from rdb$database;\n");
    QByteArray out;
    while (!out.contains("4711") && isql.waitForReadyRead(30000))
        out += isql.readAllStandardOutput();
    ASSERT_TRUE(out.contains("4711")) << isql.readAllStandardError().toStdString();

    try {
        Connection c(p);
        ADD_FAILURE() << "attached although isql holds the file exclusively";
    } catch (const FbError& e) {
        EXPECT_TRUE(e.hasCode(isc::already_opened));
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Die Datenbank %1 ist bereits von einem anderen Programm geöffnet.").arg(p.database)))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("allein geöffnet"))) << e.message().toStdString();
    }
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(30000));
    Connection again(p);  // free again once isql has gone
    EXPECT_TRUE(again.isConnected());
}

TEST(Connection, SharedEngineRootLinksTheInstalledEngine)
{
    const QString installed = installedEngineRoot();
    ASSERT_FALSE(installed.isEmpty());
    kvtest::TempDir dir;
    const QString root = dir.file("root");
    for (int run = 0; run < 2; ++run) {  // a later start finds everything in place
        SCOPED_TRACE(run);
        QString error;
        ASSERT_TRUE(writeSharedEngineRoot(installed, root, &error)) << error.toStdString();
        QFile conf(root + QStringLiteral("/firebird.conf"));
        ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = conf.readAll().split('\n');
        const qsizetype mode = lines.indexOf("ServerMode = SuperClassic");
        const qsizetype include = lines.indexOf("include " + QFile::encodeName(installed) + "/firebird.conf");
        ASSERT_GE(mode, 0);
        EXPECT_GT(include, mode);  // the first value read for a key counts
        EXPECT_TRUE(QFileInfo(root + QStringLiteral("/plugins")).isSymLink());
        const QFileInfo intl(root + QStringLiteral("/intl/libfbintl.so"));
        EXPECT_TRUE(intl.isFile() && !intl.isSymLink());
        EXPECT_EQ(intl.size(), QFileInfo(installed + QStringLiteral("/intl/libfbintl.so")).size());
    }
    QString error;
    EXPECT_FALSE(writeSharedEngineRoot(dir.file("nichts"), dir.file("root2"), &error));
    EXPECT_FALSE(error.isEmpty());
}
