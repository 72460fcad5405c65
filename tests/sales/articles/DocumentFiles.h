#pragma once
// The article window's files in tests: a small file written into a temporary folder, and the
// desktop's document handler replaced by a recorder for as long as the recorder lives.
#include "shell/mainform/Documents.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace kvtest {

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content = "%PDF-1.4\n")
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return {};
    return path;
}

struct OpenedDocuments {
    QList<QUrl> urls;
    OpenedDocuments()
    {
        kv::mainform::SetDocumentOpener([this](const QUrl& url) {
            urls << url;
            return true;
        });
    }
    ~OpenedDocuments() { kv::mainform::SetDocumentOpener(nullptr); }
    OpenedDocuments(const OpenedDocuments&) = delete;
    OpenedDocuments& operator=(const OpenedDocuments&) = delete;
};

} // namespace kvtest
