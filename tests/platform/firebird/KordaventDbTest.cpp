// kordavent-db as a process, the way an installation uses it.
#include "FbFixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

using namespace kv::fb;

namespace {

// Result of one tool run; exitCode stays -1 if the process timed out or did not exit normally.
struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

// Starts the tool from the build's binary folder with the current environment, setting
// KORDAVENT_SCHEMA_DIR only when schemaDir is given, and waits up to two minutes.
ToolRun runTool(const QStringList& args, const QString& schemaDir = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!schemaDir.isEmpty())
        env.insert("KORDAVENT_SCHEMA_DIR", schemaDir);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KV_BIN_DIR "/kordavent-db"), args);
    // On timeout the default ToolRun is returned, with exitCode -1 and empty output.
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// SHA-256 of the whole file, or an empty array if it cannot be opened; used to show a file stayed
// byte for byte the same.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST(KordaventDb, CreatesThenRefusesToOverwrite)
{
    kvtest::TempDir schema;
    // The non-ASCII value checks that text survives into the Latin-1 database and back out.
    schema.write("010_basis.sql", "create table t_setup (nr integer not null primary key, name varchar(30));\n"
                                  "insert into t_setup values (1, 'Grüße');\ncommit work;\n");
    kvtest::TempDir dir;
    const QString db = dir.file("kordavent.fdb");

    const ToolRun first = runTool({"create", db}, schema.path());
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    ASSERT_TRUE(QFile::exists(db));
    {
        Connection c(kvtest::TestDatabase::params(db));
        Transaction t(c);
        // One row from the monitoring and system tables gives dialect, character set, the seeded
        // name and the forced-writes flag in a single query.
        Statement st(t, "select m.mon$sql_dialect, trim(r.rdb$character_set_name), "
                        "(select name from t_setup where nr = 1), m.mon$forced_writes "
                        "from mon$database m, rdb$database r");
        st.execute();
        EXPECT_EQ(st.asInt64(0), 1);
        EXPECT_EQ(st.asInt64(3), 1); // synchronous writes on for the finished database
        EXPECT_EQ(st.asString(1), "ISO8859_1");
        EXPECT_EQ(st.asString(2), QStringLiteral("Grüße"));
    }

    // Hash taken before the second create so that any change to the file shows.
    const QByteArray before = hashOf(db);
    const ToolRun second = runTool({"create", db}, schema.path());
    // An existing target gives exit code 2 and a message saying the file already exists.
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_TRUE(second.err.contains(QStringLiteral("existiert bereits"))) << second.err.toStdString();
    EXPECT_EQ(hashOf(db), before);
}

TEST(KordaventDb, FailingSchemaLeavesNoFile)
{
    kvtest::TempDir schema;
    schema.write("010_ok.sql", "create table a (x integer);\n");
    // The second file fails on its second statement, after create table b has already run.
    schema.write("020_bad.sql", "create table b (x integer);\ncreate tabel c (x integer);\n");
    kvtest::TempDir dir;
    const QString db = dir.file("halb.fdb");
    const ToolRun r = runTool({"create", db}, schema.path());
    // A failing script exits with 1, names the file and the failing statement text, and removes
    // the half-built database.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("020_bad.sql")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("create tabel c")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(db));
}

TEST(KordaventDb, BadArgumentsShowUsage)
{
    // No arguments, a missing path, an extra argument and an unknown command must each give exit
    // code 2 and the usage text.
    for (const QStringList& args : {QStringList{}, QStringList{"create"}, QStringList{"create", "a", "b"},
                                    QStringList{"frobnicate", "x"}}) {
        const ToolRun r = runTool(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("Aufruf: kordavent-db")) << args.join(' ').toStdString();
    }
}
