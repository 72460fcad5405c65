/*
 * Creates folders and files that only their owner may use and, on Unix, strips group and other
 * rights from existing ones; on other platforms the functions only create. tighten does the work
 * for one entry, MakePrivateDir and MakePrivateFile apply it after creating, and
 * TightenPrivateTree applies it across a whole folder tree, logging each failure.
 */
#include "core/PrivateFiles.h"

#include "core/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace kv {

namespace {

#ifdef Q_OS_UNIX
// The owner's rights stay as they are; only group and others lose theirs.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// 1 when changed, 0 when already private, -1 on failure.
int tighten(const QFileInfo& fi)
{
    if (fi.isSymLink())
        return 0; // chmod would change the target, which may lie anywhere
    const QFileDevice::Permissions now = QFile::permissions(fi.absoluteFilePath());
    // Nothing is done when group and others hold no rights; the owner's bits are never lowered
    // here.
    if (!(now & kOthers))
        return 0;
    const QFileDevice::Permissions wanted = fi.isDir() ? kPrivateDir : kPrivateFile;
    // Example: a file with mode 0644 loses its group and other read bits, and the bits of
    // kPrivateFile are added.
    return QFile::setPermissions(fi.absoluteFilePath(), (now & ~kOthers) | wanted) ? 1 : -1;
}
#endif

} // namespace

bool MakePrivateDir(const QString& dir)
{
    if (!QDir().mkpath(dir))
        return false;
#ifdef Q_OS_UNIX
    return tighten(QFileInfo(dir)) >= 0;
#else
    return true;
#endif
}

bool MakePrivateFile(const QString& path)
{
    QFile f(path);
    if (!f.exists()) {
        // No moment in which others could open it.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFile))
            return f.exists() && MakePrivateFile(path); // another copy was quicker
        return true;
    }
#ifdef Q_OS_UNIX
    return tighten(QFileInfo(path)) >= 0;
#else
    return true;
#endif
}

int TightenPrivateTree(const QString& root)
{
    int changed = 0;
#ifdef Q_OS_UNIX
    const QFileInfo top(root);
    // A root that is not a folder, or is a link, is left alone and counts zero.
    if (!top.isDir() || top.isSymLink())
        return 0;
    auto one = [&](const QFileInfo& fi) {
        const int r = tighten(fi);
        if (r > 0)
            ++changed;
        else if (r < 0)
            WriteLogAs(QStringLiteral("PrivateFiles"),
                       QStringLiteral("Could not make owner-only: ") + fi.absoluteFilePath(), LogKind::Warning);
    };
    one(top);
    // Hidden and system entries are included; the iterator does not follow links, and tighten
    // skips them.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        one(it.fileInfo());
    }
    // A summary is logged only when something changed.
    if (changed)
        WriteLogAs(QStringLiteral("PrivateFiles"),
                   QStringLiteral("%1 entries below %2 made owner-only.").arg(changed).arg(root));
#else
    Q_UNUSED(root);
#endif
    return changed;
}

} // namespace kv
