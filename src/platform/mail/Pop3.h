#pragma once
// POP3 mailbox access through libcurl: list, fetch, delete. Deletions become
// final when the session ends (quit or destruction), as POP3 defines.
#include "platform/mail/Curl.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace kv::mail {

struct Pop3Account {
    QString host;
    int port = 110;
    QString user;
    QString password;     // never logged
    bool tls = false;     // pop3s (port 995 usually)
    int timeoutSeconds = 30;
};

struct Pop3Entry {
    int number = 0;       // message number within this session
    qint64 size = 0;
    QString uid;          // stable identifier from UIDL (empty when the server has none)
};

class Pop3Client {
public:
    explicit Pop3Client(Pop3Account account);
    ~Pop3Client();

    // Messages in the mailbox. Throws kv::Error for a failed connection or login.
    QList<Pop3Entry> list();
    QByteArray retrieve(int number);
    void remove(int number);
    // Ends the session; marked messages are deleted by the server now.
    void quit();

private:
    QByteArray command(const QString& path, const char* customRequest, bool noBody);
    [[noreturn]] void fail(int rc, const QString& what) const;

    Pop3Account m_account;
    std::unique_ptr<net::CurlHandle> m_curl;
};

} // namespace kv::mail
