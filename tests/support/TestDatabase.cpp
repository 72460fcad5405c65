#include "support/TestDatabase.h"

#include "platform/firebird/FbError.h"
#include "platform/firebird/Script.h"

#include <QAtomicInt>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

namespace kvtest {

namespace {

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kvtest-db-XXXXXX"));
    return dir;
}

QString nextName(const char* prefix)
{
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
    QMutexLocker lock(&mutex);
    if (!path.isEmpty())
        return path;
    const QString file = folder() + QStringLiteral("template.fdb");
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
    if (!QFile::copy(source, target))
        throw kv::Error(QStringLiteral("Cannot copy %1 to %2").arg(source, target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

} // namespace kvtest
