#include "platform/firebird/Embedded.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>
#include <unistd.h>

namespace kv::fb {

namespace {

QString perUserBase()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isWritable())
        return runtime + QStringLiteral("/kordavent");
    return QDir::homePath() + QStringLiteral("/.local/share/Kordavent");
}

QString ensureVar(const char* name, const QString& folder)
{
    if (!qEnvironmentVariableIsEmpty(name))
        return qEnvironmentVariable(name);
    // 0700: the lock files describe open databases of this user only.
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv(name, QFile::encodeName(folder));
    return folder;
}

} // namespace

QString prepareEmbeddedEngine()
{
    static std::once_flag once;
    static QString lockDir;
    std::call_once(once, [] {
        // root uses the engine's own default folder, as the server tools do.
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
            lockDir = QStringLiteral("/tmp/firebird");
            return;
        }
        const QString base = perUserBase();
        lockDir = ensureVar("FIREBIRD_LOCK", base + QStringLiteral("/firebird-lock"));
        ensureVar("FIREBIRD_TMP", base + QStringLiteral("/firebird-tmp"));
    });
    return lockDir;
}

} // namespace kv::fb
