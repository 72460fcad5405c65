/*
 * Sets up the embedded Firebird engine of this process before its first attach.
 * prepareEmbeddedEngine runs once: it points the lock and temp variables at per-user folders,
 * then, unless FIREBIRD is already set, finds the installed engine root from the client library's
 * location. It builds a per-user root of links and copies whose firebird.conf selects SuperClassic
 * before including the installed one. Only a fully written root sets FIREBIRD and marks files
 * shared; each early return leaves a note saying why.
 */
#include "platform/firebird/Embedded.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <firebird/Interface.h>

#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace kv::fb {

namespace {

QString perUserBase()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder is used only when set and writable; otherwise a folder under the home
    // directory.
    if (!runtime.isEmpty() && QFileInfo(runtime).isWritable())
        return runtime + QStringLiteral("/kordavent");
    return QDir::homePath() + QStringLiteral("/.local/share/Kordavent");
}

void makePrivateDir(const QString& folder)
{
    QDir().mkpath(folder);
    // Owner-only permissions are applied even when the folder already existed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ensureVar(const char* name, const QString& folder)
{
    // A value from outside is kept and its folder left untouched.
    if (!qEnvironmentVariableIsEmpty(name))
        return qEnvironmentVariable(name);
    // 0700: the lock files describe open databases of this user only.
    makePrivateDir(folder);
    qputenv(name, QFile::encodeName(folder));
    return folder;
}

bool isEngineRoot(const QString& dir)
{
    return QFileInfo(dir + QStringLiteral("/plugins")).isDir() && QFileInfo(dir + QStringLiteral("/firebird.conf")).isFile();
}

// A link at `link` to `target`, replacing whatever else is there.
bool placeLink(const QString& target, const QString& link)
{
    const QFileInfo fi(link);
    // A link already pointing at the target is left alone, so repeated starts change nothing.
    if (fi.isSymLink() && fi.symLinkTarget() == QFileInfo(target).absoluteFilePath())
        return true;
    if (fi.exists() || fi.isSymLink())
        QFile::remove(link);
    return QFile::link(target, link) || QFileInfo(link).isSymLink();  // another process may have won
}

// A real copy, renewed when the installed file changes; renamed into place so that a
// process starting at the same moment never loads half a file.
bool placeCopy(const QString& source, const QString& target)
{
    const QFileInfo s(source), t(target);
    // Equal size and modification time mean the copy is current; the time set after copying makes
    // this hold on the next start.
    if (t.isFile() && !t.isSymLink() && t.size() == s.size() && t.lastModified() == s.lastModified())
        return true;
    // The process id keeps concurrent starts from sharing one temporary file.
    const QString temp = target + QStringLiteral(".%1").arg(::getpid());
    QFile::remove(temp);
    if (!QFile::copy(source, temp))
        return false;
    QFile f(temp);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(s.lastModified(), QFileDevice::FileModificationTime);
    f.close();
    // rename replaces the target in one step; on failure the temporary file is removed.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

QByteArray sharedConf(const QString& installed)
{
    // The engine keeps the first value it reads for a key, so ours comes before the include.
    return "# Written by Kordavent at every start: the embedded engine opens database files\n"
           "# shared, so that several programs of this user can work on one file.\n"
           "ServerMode = SuperClassic\n"
           "include " + QFile::encodeName(installed) + "/firebird.conf\n";
}

} // namespace

QString installedEngineRoot()
{
    Dl_info info{};
    // dladdr reports the shared object holding fb_get_master_interface, giving the client
    // library's folder.
    if (!::dladdr(reinterpret_cast<void*>(&Firebird::fb_get_master_interface), &info) || !info.dli_fname)
        return {};
    const QDir libDir = QFileInfo(QFile::decodeName(info.dli_fname)).absoluteDir();
    // Debian: <libdir>/firebird/<version>; the project's own packages: <root>/lib.
    const QDir versions(libDir.absoluteFilePath(QStringLiteral("firebird")));
    // Reverse name order tries the highest-sorting version folder first; the first with plugins
    // and firebird.conf wins.
    const QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& name : names)
        if (isEngineRoot(versions.absoluteFilePath(name)))
            return versions.absoluteFilePath(name);
    // Otherwise the library folder's parent is checked.
    const QString parent = QFileInfo(libDir.absolutePath()).absolutePath();
    return isEngineRoot(parent) ? parent : QString();
}

bool writeSharedEngineRoot(const QString& installed, const QString& target, QString* error)
{
    auto fail = [&](const QString& what) {
        if (error)
            *error = what;
        return false;
    };
    if (!isEngineRoot(installed))
        return fail(QStringLiteral("no engine root at ") + installed);
    makePrivateDir(target);
    const QDir source(installed);
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        const QString name = entry.fileName();
        const QString to = target + u'/' + name;
        // Skipped here because the generated firebird.conf is written below.
        if (name == QLatin1String("firebird.conf"))
            continue;
        if (name == QLatin1String("intl") && entry.isDir()) {
            // A symlink at intl is removed so a real folder can hold the copies.
            if (QFileInfo(to).isSymLink())
                QFile::remove(to);
            QDir().mkpath(to);
            for (const QFileInfo& f : QDir(entry.absoluteFilePath()).entryInfoList(QDir::Files)) {
                const QString t = to + u'/' + f.fileName();
                // Inside intl, .conf files are linked and every other file is copied from its
                // resolved path.
                const bool ok = f.suffix() == QLatin1String("conf") ? placeLink(f.absoluteFilePath(), t)
                                                                     : placeCopy(f.canonicalFilePath(), t);
                if (!ok)
                    return fail(QStringLiteral("cannot place ") + t);
            }
            continue;
        }
        if (!placeLink(entry.absoluteFilePath(), to))
            return fail(QStringLiteral("cannot link ") + to);
    }
    const QString confPath = target + QStringLiteral("/firebird.conf");
    const QByteArray conf = sharedConf(installed);
    QFile current(confPath);
    // An unchanged file is not rewritten.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == conf)
        return true;
    current.close();
    // QSaveFile writes aside and commits by rename, so a half-written configuration is never in
    // place.
    QSaveFile out(confPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(conf) != conf.size() || !out.commit())
        return fail(QStringLiteral("cannot write ") + confPath);
    return true;
}

const EmbeddedEngine& prepareEmbeddedEngine()
{
    static std::once_flag once;
    static EmbeddedEngine state;
    std::call_once(once, [] {
        const QString base = perUserBase();
        // root uses the engine's own default lock folder, as the server tools do.
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
            state.lockDir = QStringLiteral("/tmp/firebird");
        } else {
            state.lockDir = ensureVar("FIREBIRD_LOCK", base + QStringLiteral("/firebird-lock"));
            ensureVar("FIREBIRD_TMP", base + QStringLiteral("/firebird-tmp"));
        }
        // An outside FIREBIRD is neither checked nor rewritten, so sharedFiles stays false.
        if (!qEnvironmentVariableIsEmpty("FIREBIRD")) {
            state.root = qEnvironmentVariable("FIREBIRD");
            state.note = QStringLiteral("FIREBIRD is set from outside; its firebird.conf decides the server mode");
            return;
        }
        const QString installed = installedEngineRoot();
        if (installed.isEmpty()) {
            state.note = QStringLiteral("the installed engine root was not found; database files are opened exclusively");
            return;
        }
        const QString root = base + QStringLiteral("/firebird-root");
        QString error;
        if (!writeSharedEngineRoot(installed, root, &error)) {
            state.note = error + QStringLiteral("; database files are opened exclusively");
            return;
        }
        // FIREBIRD is exported only after the root is complete, so a failed set-up leaves the
        // engine on its own default root.
        qputenv("FIREBIRD", QFile::encodeName(root));
        state.root = root;
        state.sharedFiles = true;
    });
    return state;
}

} // namespace kv::fb
