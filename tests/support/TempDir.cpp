/*
 * Wraps a QTemporaryDir under the system temp folder, removed with the object, and builds paths
 * below it. write creates missing subfolders, for names like "a/b.txt", before writing.
 */
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvtest {

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/kvtest-XXXXXX")) {}

QString TempDir::path() const { return m_dir.path() + u'/'; }

QString TempDir::file(const QString& name) const { return path() + name; }

QString TempDir::write(const QString& name, const QByteArray& content) const
{
    const QString p = file(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return p;
}

} // namespace kvtest
