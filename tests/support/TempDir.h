#pragma once
// A temporary folder that is removed with the object.
#include <QString>
#include <QTemporaryDir>

namespace kvtest {

class TempDir {
public:
    TempDir();
    QString path() const;                      // with trailing '/'
    QString file(const QString& name) const;   // path() + name
    // Writes text (UTF-8) to a file below the folder and returns its path.
    QString write(const QString& name, const QByteArray& content) const;

private:
    QTemporaryDir m_dir;
};

} // namespace kvtest
