/*
 * Provides Firebird database files and a private server for tests. All files live in one
 * process-wide temporary folder. templatePath builds a schema database once under a mutex, and
 * fresh copies it under a counter-numbered name, so tests never share a writable file. TestServer
 * starts its own server process in a temporary root: it links or copies the engine's files, writes
 * a configuration for loopback on a free port, and creates a security database with isql. It then
 * polls the port until the server accepts connections, and the destructor stops the process.
 */
#include "support/TestDatabase.h"

#include "platform/firebird/FbError.h"
#include "platform/firebird/Script.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace kvtest {

namespace {

QTemporaryDir& tempDir()
{
    // As a function-local static, the folder is made on first use and removed at process exit.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kvtest-db-XXXXXX"));
    return dir;
}

QString nextName(const char* prefix)
{
    // The atomic counter keeps names unique across threads. Both prefixes share it, so a first
    // call of empty gives empty-0.fdb and a following fresh gives test-1.fdb.
    static QAtomicInt counter;
    return TestDatabase::folder() + QStringLiteral("%1-%2.fdb").arg(QLatin1StringView(prefix)).arg(counter.fetchAndAddOrdered(1));
}

} // namespace

QString TestDatabase::folder()
{
    if (!tempDir().isValid())
        throw kv::Error(QStringLiteral("Temporary folder for test databases not available"));
    return tempDir().path() + u'/';
}

QString TestDatabase::schemaDir()
{
    const QString env = qEnvironmentVariable("KORDAVENT_SCHEMA_DIR");
    // The environment variable wins when it is set and non-empty; otherwise the compile-time
    // KV_SOURCE_DIR macro is joined with the literal.
    return env.isEmpty() ? QStringLiteral(KV_SOURCE_DIR "/schema") : env;
}

kv::fb::ConnectParams TestDatabase::params(const QString& path)
{
    kv::fb::ConnectParams p;
    p.database = path;
    return p;
}

std::unique_ptr<kv::fb::Connection> TestDatabase::connect(const QString& path)
{
    return std::make_unique<kv::fb::Connection>(params(path));
}

QString TestDatabase::empty()
{
    const QString path = nextName("empty");
    kv::fb::Connection::createDatabase(params(path), 8192, false);
    return path;
}

QString TestDatabase::templatePath()
{
    static QMutex mutex;
    static QString path;
    // The mutex makes concurrent first calls build the template only once. path is set only after
    // the scripts succeed, so a failed build throws and the next call tries again.
    QMutexLocker lock(&mutex);
    if (!path.isEmpty())
        return path;
    const QString file = folder() + QStringLiteral("template.fdb");
    // Removing the file first lets a retry after a failed build start from a new database.
    QFile::remove(file);
    kv::fb::Connection::createDatabase(params(file), 8192, false);
    {
        kv::fb::Connection c(params(file));
        kv::fb::ScriptFailure failure;
        if (!kv::fb::runScriptFolder(c, schemaDir(), &failure))
            throw kv::Error(QStringLiteral("Schema script %1 failed at line %2:\n%3\n%4")
                                .arg(failure.file).arg(failure.line).arg(failure.statement, failure.message));
    } // detached before anyone copies the file
    path = file;
    return path;
}

QString TestDatabase::fresh()
{
    return copyOf(templatePath());
}

QString TestDatabase::copyOf(const QString& source)
{
    const QString target = nextName("test");
    // QFile::copy does not overwrite an existing target; any failure throws with both paths.
    if (!QFile::copy(source, target))
        throw kv::Error(QStringLiteral("Cannot copy %1 to %2").arg(source, target));
    // Owner read and write are set, so a copy of a read-only source can still be written by the
    // test.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

namespace {

const char* const kFirebirdHome = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

// Listening on port 0 lets the system pick a free port. The probe closes when it goes out of
// scope, and the server is then configured with that number.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw kv::Error(QStringLiteral("No free port for the test server"));
    return probe.serverPort();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        throw kv::Error(QStringLiteral("Cannot write %1").arg(path));
}

} // namespace

TestServer::TestServer() : m_root(QDir::tempPath() + QStringLiteral("/kvtest-fbserver-XXXXXX"))
{
    if (!m_root.isValid())
        throw kv::Error(QStringLiteral("No folder for the test server"));
    const QString root = m_root.path();
    const QString home = QLatin1StringView(kFirebirdHome);
    // The engine's plugins, libraries and message file are linked rather than copied.
    for (const char* name : {"plugins", "lib", "UDF", "firebird.msg", "plugins.conf"})
        QFile::link(home + u'/' + QLatin1StringView(name), root + u'/' + QLatin1StringView(name));
    // The character set module is not found through a linked folder: copy it.
    QDir(root).mkpath(QStringLiteral("intl"));
    for (const char* name : {"intl/fbintl.conf", "intl/libfbintl.so"})
        if (!QFile::copy(home + u'/' + QLatin1StringView(name), root + u'/' + QLatin1StringView(name)))
            throw kv::Error(QStringLiteral("Cannot copy %1 for the test server").arg(QLatin1StringView(name)));
    QDir(root).mkpath(QStringLiteral("lock"));
    QDir(root).mkpath(QStringLiteral("data"));
    m_port = freePort();
    // A random 64-bit number written in base 36 becomes the SYSDBA password for this run.
    m_password = QString::number(QRandomGenerator::global()->generate64(), 36);
    // The port also names the IPC and pipe entries, so servers of parallel test processes on
    // different ports do not share them.
    const QString name = QStringLiteral("kvtest_%1").arg(m_port);
    writeFile(root + QStringLiteral("/firebird.conf"),
              QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                             "SecurityDatabase = %2/security3.fdb\nAuthServer = Srp\nAuthClient = Srp\n"
                             "UserManager = Srp\nIpcName = %3\nRemotePipeName = %3\n")
                  .arg(m_port).arg(root, name).toUtf8());
    writeFile(root + QStringLiteral("/databases.conf"), {});

    // FIREBIRD points isql and the server at this root and its firebird.conf; lock and temporary
    // files go to root/lock.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), root + QStringLiteral("/lock"));

    // The security database and its SYSDBA, made with isql on the embedded engine.
    QProcess isql;
    isql.setProcessEnvironment(env);
    // The SQL goes in on standard input, and closing the write channel lets isql end. Success
    // needs exit code 0 within 60 seconds and the security file on disk.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    isql.write(QStringLiteral("create database '%1/security3.fdb';\n"
                              "create user SYSDBA password '%2' using plugin Srp;\ncommit;\nexit;\n")
                   .arg(root, m_password).toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0 || !QFile::exists(root + QStringLiteral("/security3.fdb")))
        throw kv::Error(QStringLiteral("Security database for the test server failed: %1")
                            .arg(QString::fromUtf8(isql.readAllStandardError())));

    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start(QStringLiteral("/usr/sbin/firebird"), {});
    if (!m_server.waitForStarted(10000))
        throw kv::Error(QStringLiteral("Firebird server did not start"));
    // Ready once it accepts connections on its port.
    QDeadlineTimer deadline(30000);
    // Each attempt waits up to half a second. The loop throws, with the server's merged output,
    // once the process has exited or the 30-second deadline has passed.
    while (true) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (probe.waitForConnected(500))
            break;
        if (m_server.state() != QProcess::Running || deadline.hasExpired())
            throw kv::Error(QStringLiteral("Firebird server not reachable on port %1: %2")
                                .arg(m_port).arg(QString::fromUtf8(m_server.readAll())));
        QThread::msleep(20); // refused at once: the listener is not up yet
    }
}

TestServer::~TestServer()
{
    if (m_server.state() != QProcess::NotRunning) {
        // A clean shutdown can take many seconds; the data is thrown away anyway.
        m_server.terminate();
        // A server that ignores terminate for two seconds is killed.
        if (!m_server.waitForFinished(2000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
}

kv::fb::ConnectParams TestServer::params(const QString& localFile) const
{
    kv::fb::ConnectParams p;
    p.database = QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(localFile);
    p.user = QStringLiteral("SYSDBA");
    p.password = m_password;
    return p;
}

QString TestServer::dataFolder() const
{
    return m_root.path() + QStringLiteral("/data/");
}

} // namespace kvtest
