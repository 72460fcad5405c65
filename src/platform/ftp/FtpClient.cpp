/*
 * Runs one stateful FTP session over one libcurl easy handle. connect creates the handle and logs
 * on, and every later call needs that handle and reuses its connection. Each command starts in
 * prepare, which resets the per-request options and builds a URL from host, port, the remembered
 * folder m_dir and an optional file name. One option then chooses the command: NOBODY for a bare
 * login or folder check, DIRLISTONLY, UPLOAD, or a DELE quote. m_dir is only kept locally and put
 * into each URL. Failures go through fail, which throws German messages with the password masked.
 */
#include "platform/ftp/FtpClient.h"

#include "base/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <curl/curl.h>

namespace kv::ftp {

namespace {

// A remote name must stay a name: no folder parts, no control characters (FTP commands end at CR LF).
void checkName(const QString& name)
{
    // Rejects names that would change the URL path or leave the folder: an empty name, one with a
    // slash, "." or "..", or any character from 0x00 to 0x1f. The message shows the name
    // simplified, so a line break in it does not split the text.
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u".."
        || name.contains(QRegularExpression(QStringLiteral("[\\x00-\\x1f]"))))
        throw Error(QStringLiteral("Ungültiger Dateiname auf dem FTP-Server: \"%1\".").arg(name.simplified()));
}

} // namespace

FtpClient::FtpClient(FtpSettings settings) : m_settings(std::move(settings)) {}

FtpClient::~FtpClient() = default;

void FtpClient::setSettings(const FtpSettings& settings)
{
    // The open session belongs to the old server or login, so it is closed first; the caller must
    // connect again, because every other command throws in requireConnection until then.
    quit();
    m_settings = settings;
}

QString FtpClient::url(const QString& dirPath, const QString& fileName) const
{
    QString path = net::UrlPath(dirPath);
    if (!path.isEmpty())
        path += u'/';
    if (!fileName.isEmpty())
        path += QString::fromLatin1(QUrl::toPercentEncoding(fileName));
    // toAce turns an international host name into its ASCII form; the host is trimmed so that
    // stray spaces from the settings do not end up in the URL.
    return QStringLiteral("ftp://%1:%2/%3")
        .arg(QString::fromLatin1(QUrl::toAce(m_settings.host.trimmed())))
        .arg(m_settings.port)
        .arg(path);
}

QString FtpClient::target(const QString& fileName) const
{
    QString dir = m_dir;
    while (dir.startsWith(u'/'))
        dir.remove(0, 1);
    return QStringLiteral("ftp://%1/%2%3").arg(m_settings.host, dir.isEmpty() ? QString() : dir + u'/', fileName);
}

void FtpClient::prepare(const QString& dirPath, const QString& fileName)
{
    // Every request starts from a reset handle, so UPLOAD, DIRLISTONLY, QUOTE, NOBODY, the sink
    // and progress of the previous command do not carry over.
    m_curl->resetRequest();
    CURL* c = m_curl->get();
    curl_easy_setopt(c, CURLOPT_URL, url(dirPath, fileName).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, m_settings.user.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_settings.password.toUtf8().constData());
    // Active mode: the server connects back to the address of our control connection.
    if (!m_settings.passive)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    // Replaces the 30 seconds set by resetRequest with the limit from the settings.
    m_curl->setTimeouts(m_settings.timeoutSeconds);
}

void FtpClient::fail(int rc, const QString& action)
{
    QString why;
    switch (rc) {
    case CURLE_LOGIN_DENIED:
        why = QStringLiteral("Anmeldung am FTP-Server %1 als \"%2\" fehlgeschlagen.").arg(m_settings.host, m_settings.user);
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        why = QStringLiteral("FTP-Server %1 nicht erreichbar.").arg(m_settings.host);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        why = QStringLiteral("Zeitüberschreitung bei der Verbindung zum FTP-Server %1 (%2).").arg(m_settings.host, action);
        break;
    case CURLE_UPLOAD_FAILED:
        why = QStringLiteral("Der FTP-Server %1 hat das Hochladen abgelehnt (%2).").arg(m_settings.host, action);
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
        why = QStringLiteral("Zugriff auf dem FTP-Server %1 verweigert (%2).").arg(m_settings.host, action);
        break;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        why = QStringLiteral("Datei auf dem FTP-Server %1 nicht gefunden (%2).").arg(m_settings.host, action);
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        why = QStringLiteral("FTP-Übertragung abgebrochen (%1).").arg(action);
        break;
    default:
        why = QStringLiteral("Fehler in der FTP-Übertragung (%1).").arg(action);
        break;
    }
    const QString detail = m_curl ? m_curl->lastError() : QString();
    // These codes leave no usable session, so the handle is dropped: connected() turns false and
    // later calls throw until connect runs again. detail was read before this reset.
    if (rc == CURLE_LOGIN_DENIED || rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST)
        m_curl.reset();
    // The password is masked, plain and percent-encoded, in case curl's detail text contains it.
    throw Error(net::WithoutSecret(detail.isEmpty() ? why : QStringLiteral("%1 %2").arg(why, detail), m_settings.password));
}

void FtpClient::requireConnection() const
{
    if (!m_curl)
        throw Error(QStringLiteral("Keine Verbindung zum FTP-Server."));
}

void FtpClient::connect()
{
    if (m_settings.host.trimmed().isEmpty())
        throw Error(QStringLiteral("Es ist kein FTP-Server eingetragen."));
    // A fresh handle on every connect, so a reconnect replaces any earlier session and starts
    // again in the login folder.
    m_curl = std::make_unique<net::CurlHandle>();
    m_dir.clear();
    prepare(QString(), QString());
    // Log on only; no listing is transferred.
    curl_easy_setopt(m_curl->get(), CURLOPT_NOBODY, 1L);
    const int rc = m_curl->perform();
    if (rc != CURLE_OK)
        fail(rc, QStringLiteral("Anmeldung"));
}

QString FtpClient::resolve(const QString& folder) const
{
    // Absolute folders pass through. Relative ones are joined to m_dir, so m_dir "/odette" and
    // "IN" give "/odette/IN". With no current folder, a relative name stays relative to the login
    // folder.
    if (folder.startsWith(u'/'))
        return folder;
    if (m_dir.isEmpty())
        return folder;
    return m_dir + u'/' + folder;
}

void FtpClient::changeDir(const QString& folder)
{
    requireConnection();
    if (folder.trimmed().isEmpty())
        return;
    // cleanPath folds "." and ".." and doubled slashes, e.g. "/odette/IN/../OUT" becomes
    // "/odette/OUT".
    QString wanted = QDir::cleanPath(resolve(folder.trimmed()));
    // A relative path that cancels out, such as "IN/..", cleans to "."; that means the login
    // folder, which is stored as an empty m_dir.
    if (wanted == u".")
        wanted.clear();
    prepare(wanted, QString());
    // With NOBODY, curl only changes into the URL's folder and transfers nothing, so a folder the
    // server lacks fails here.
    curl_easy_setopt(m_curl->get(), CURLOPT_NOBODY, 1L);
    const int rc = m_curl->perform();
    if (rc != CURLE_OK) {
        // A refused or missing folder gets a message that names the folder instead of the generic
        // text from fail.
        if (rc == CURLE_REMOTE_ACCESS_DENIED || rc == CURLE_REMOTE_FILE_NOT_FOUND)
            throw Error(QStringLiteral("Verzeichniswechsel nach \"%1\" auf dem FTP-Server %2 fehlgeschlagen.")
                            .arg(wanted, m_settings.host));
        fail(rc, QStringLiteral("Verzeichniswechsel nach %1").arg(wanted));
    }
    // Only reached on success, so a failed change leaves m_dir as it was.
    m_dir = wanted;
}

QStringList FtpClient::list(const QString& mask)
{
    requireConnection();
    prepare(m_dir, QString());
    // The sink points at this local array, which curl fills only during perform below.
    QByteArray listing;
    m_curl->collectInto(&listing);
    curl_easy_setopt(m_curl->get(), CURLOPT_DIRLISTONLY, 1L);
    const int rc = m_curl->perform();
    if (rc != CURLE_OK)
        fail(rc, QStringLiteral("Verzeichnisliste"));
    // An empty mask means all files. The unanchored pattern is then anchored to the whole name, so
    // "*.edi" matches "A.EDI" but not "A.EDI.bak".
    const QRegularExpression match(
        QRegularExpression::wildcardToRegularExpression(mask.isEmpty() ? QStringLiteral("*") : mask,
                                                        QRegularExpression::UnanchoredWildcardConversion),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(match.pattern()), match.patternOptions());
    QStringList out;
    // Split on LF; trimmed also removes the CR of CR LF lines.
    for (const QByteArray& raw : listing.split('\n')) {
        QString name = QString::fromUtf8(raw).trimmed();
        // Some servers answer NLST with paths.
        name = name.section(u'/', -1);
        if (name.isEmpty() || name == u"." || name == u"..")
            continue;
        if (anchored.match(name).hasMatch())
            out << name;
    }
    return out;
}

void FtpClient::get(const QString& remoteName, const QString& localPath, net::ProgressFn progress)
{
    requireConnection();
    checkName(remoteName);
    // The whole file is held in memory and written only after a successful transfer.
    QByteArray data;
    prepare(m_dir, remoteName);
    m_curl->collectInto(&data);
    if (progress)
        m_curl->setProgress(std::move(progress));
    const int rc = m_curl->perform();
    if (rc != CURLE_OK)
        fail(rc, QStringLiteral("Download %1").arg(target(remoteName)));
    // QSaveFile writes to a temporary file and commit replaces localPath in one step, so a failed
    // download or write leaves no partial file.
    QSaveFile out(localPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        throw Error(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(localPath));
}

void FtpClient::put(const QString& localPath, const QString& remoteName, net::ProgressFn progress)
{
    requireConnection();
    checkName(remoteName);
    QFile in(localPath);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(localPath));
    // The whole file is read into memory; its size goes to INFILESIZE, which also gives the
    // progress callback its total.
    const QByteArray data = in.readAll();
    prepare(m_dir, remoteName);
    CURL* c = m_curl->get();
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
    // data must live until perform returns, because readCb copies from it in chunks.
    m_curl->sendFrom(&data);
    if (progress)
        m_curl->setProgress(std::move(progress));
    const int rc = m_curl->perform();
    // A refused upload is reported as CURLE_UPLOAD_FAILED, so the user sees that the upload was
    // rejected rather than a general access denial.
    if (rc != CURLE_OK)
        fail(rc == CURLE_REMOTE_ACCESS_DENIED ? int(CURLE_UPLOAD_FAILED) : rc,
             QStringLiteral("Upload %1").arg(target(remoteName)));
}

void FtpClient::remove(const QString& remoteName)
{
    requireConnection();
    checkName(remoteName);
    // The URL names only the folder. DELE goes as a quote command after curl has changed into it,
    // and NOBODY means no transfer follows.
    prepare(m_dir, QString());
    CURL* c = m_curl->get();
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    // The list is owned by the handle and freed at the next resetRequest.
    curl_easy_setopt(c, CURLOPT_QUOTE, m_curl->list({QStringLiteral("DELE ") + remoteName}));
    const int rc = m_curl->perform();
    if (rc != CURLE_OK)
        fail(rc == CURLE_QUOTE_ERROR ? int(CURLE_REMOTE_ACCESS_DENIED) : rc,
             QStringLiteral("Löschen %1").arg(target(remoteName)));
}

void FtpClient::quit()
{
    // Cleaning up the handle sends QUIT on the open control connection.
    m_curl.reset();
    m_dir.clear();
}

} // namespace kv::ftp
