/*
 * Talks POP3 through one libcurl handle per client. list, retrieve and remove each build a pop3 or
 * pop3s URL and hand it to command, which performs a single request and returns the raw response
 * bytes. The handle is created on the first command and kept until quit or destruction. Every curl
 * failure ends in fail, which throws kv::Error with a German text built from the curl result.
 */
#include "platform/mail/Pop3.h"

#include "base/Error.h"

#include <QUrl>
#include <curl/curl.h>

namespace kv::mail {

Pop3Client::Pop3Client(Pop3Account account) : m_account(std::move(account)) {}

Pop3Client::~Pop3Client() = default;

// The text depends on the curl result: login denied, no connection (resolve, connect or timeout),
// or a generic one naming the command. curl's own error text is appended, and the whole message
// goes through net::WithoutSecret with the account password.
void Pop3Client::fail(int rc, const QString& what) const
{
    QString why;
    if (rc == CURLE_LOGIN_DENIED)
        why = QStringLiteral("Anmeldung am POP3-Server %1 als \"%2\" fehlgeschlagen.").arg(m_account.host, m_account.user);
    else if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_OPERATION_TIMEDOUT)
        why = QStringLiteral("Keine Verbindung zum POP3-Server %1:%2.").arg(m_account.host).arg(m_account.port);
    else
        why = QStringLiteral("POP3-Fehler bei %1 auf %2.").arg(what, m_account.host);
    throw Error(net::WithoutSecret(QStringLiteral("%1 (%2)").arg(why, m_curl->lastError()), m_account.password));
}

QByteArray Pop3Client::command(const QString& path, const char* customRequest, bool noBody)
{
    if (m_account.host.trimmed().isEmpty())
        throw Error(QStringLiteral("Es ist kein POP3-Server eingetragen."));
    if (!m_curl)
        m_curl = std::make_unique<net::CurlHandle>();
    m_curl->resetRequest();
    CURL* c = m_curl->get();
    const QString url = QStringLiteral("%1://%2:%3/%4")
                            .arg(m_account.tls ? QStringLiteral("pop3s") : QStringLiteral("pop3"),
                                 QString::fromLatin1(QUrl::toAce(m_account.host.trimmed())))
                            .arg(m_account.port)
                            .arg(path);
    curl_easy_setopt(c, CURLOPT_URL, url.toUtf8().constData());
    // Without pop3s, STARTTLS is used when the server offers it, and plain text otherwise.
    if (!m_account.tls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_USERNAME, m_account.user.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_account.password.toUtf8().constData());
    m_curl->setTimeouts(m_account.timeoutSeconds);
    if (customRequest)
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, customRequest);
    if (noBody)
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    QByteArray body;
    m_curl->collectInto(&body);
    const int rc = m_curl->perform();
    if (rc != CURLE_OK)
        fail(rc, QString::fromLatin1(customRequest ? customRequest : (path.isEmpty() ? "LIST" : "RETR")));
    return body;
}

QList<Pop3Entry> Pop3Client::list()
{
    QList<Pop3Entry> out;
    const QByteArray listing = command(QString(), nullptr, false);
    for (const QByteArray& line : listing.split('\n')) {
        // A LIST line such as "2 3417" gives number 2 and size 3417. Lines with fewer than two
        // fields, like the empty one after the last line break, are skipped.
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() >= 2 && !f[0].isEmpty())
            out.append({f[0].toInt(), f[1].toLongLong(), QString()});
    }
    // UIDL is optional in POP3; without it the numbers are all there is.
    QByteArray uidl;
    try {
        uidl = command(QString(), "UIDL", false);
    } catch (const Error&) {
        // Any failure of UIDL, including a server that does not know the command, returns the
        // entries with every uid empty.
        return out;
    }
    // Each UIDL line "number uid" is matched against all listed entries, so a number missing from
    // the listing is ignored.
    for (const QByteArray& line : uidl.split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() < 2)
            continue;
        for (Pop3Entry& e : out)
            if (e.number == f[0].toInt())
                e.uid = QString::fromLatin1(f[1]);
    }
    return out;
}

QByteArray Pop3Client::retrieve(int number)
{
    return command(QString::number(number), nullptr, false);
}

void Pop3Client::remove(int number)
{
    command(QString::number(number), "DELE", true);
}

void Pop3Client::quit()
{
    // Dropping the handle ends the session; a later command creates a new handle.
    m_curl.reset();
}

} // namespace kv::mail
