#pragma once
// FTP client for the EDI server through libcurl: connect, change folder, list by
// mask, get, put with progress, delete, quit. Passive mode unless switched off.
#include "platform/mail/Curl.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace kv::ftp {

struct FtpSettings {
    QString host;
    int port = 21;
    QString user;
    QString password;         // never logged or shown
    bool passive = true;
    int timeoutSeconds = 30;
};

class FtpClient {
public:
    FtpClient() = default;
    explicit FtpClient(FtpSettings settings);
    ~FtpClient();

    void setSettings(const FtpSettings& settings);
    const FtpSettings& settings() const { return m_settings; }

    // Logs on and checks the start folder. Throws kv::Error with a German message.
    void connect();
    bool connected() const { return m_curl != nullptr; }
    // Folder on the server, relative to the current one or absolute ("/odette/IN").
    // Throws when the server does not have it; the current folder stays unchanged then.
    void changeDir(const QString& folder);
    QString currentDir() const { return m_dir; }
    // Names of the files in the current folder matching the mask ("*.edi", "LAB*"; case-insensitive).
    QStringList list(const QString& mask = QStringLiteral("*"));
    // Downloads a file of the current folder; the local file appears only when complete.
    void get(const QString& remoteName, const QString& localPath, net::ProgressFn progress = {});
    void put(const QString& localPath, const QString& remoteName, net::ProgressFn progress = {});
    void remove(const QString& remoteName);
    // Logs off.
    void quit();

private:
    void prepare(const QString& dirPath, const QString& fileName);
    QString url(const QString& dirPath, const QString& fileName) const;
    QString target(const QString& fileName) const;
    QString resolve(const QString& folder) const;
    [[noreturn]] void fail(int rc, const QString& action);
    void requireConnection() const;

    FtpSettings m_settings;
    QString m_dir;            // current folder as a server path ("" = login folder)
    std::unique_ptr<net::CurlHandle> m_curl;
};

} // namespace kv::ftp
