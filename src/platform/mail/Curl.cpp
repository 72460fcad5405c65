/*
 * Keeps one libcurl easy handle together with the state its callbacks read. The write, read and
 * progress callbacks get this object as their user pointer and use the sink, source and progress
 * set for the current request. A request is resetRequest, then the caller's options and
 * collectInto, sendFrom or setProgress, then perform. resetRequest clears that state again, so
 * pointers from one request never reach the next. String lists handed to curl are owned here until
 * the next reset or destruction.
 */
#include "platform/mail/Curl.h"

#include <QStringList>
#include <QUrl>

#include <curl/curl.h>
#include <mutex>

namespace kv::net {

CurlHandle::CurlHandle()
{
    static std::once_flag once;
    // curl_global_init must run before other curl calls and only once; call_once ensures this even
    // when handles are made on several threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
    resetRequest();
}

CurlHandle::~CurlHandle()
{
    // Cleanup closes the connection politely (QUIT), which makes POP3 deletions final.
    if (m_curl)
        curl_easy_cleanup(m_curl);
    // The lists are freed only after cleanup, since options on the handle may still point at them
    // until then.
    freeLists();
}

void CurlHandle::freeLists()
{
    for (curl_slist* l : m_lists)
        curl_slist_free_all(l);
    m_lists.clear();
}

void CurlHandle::resetRequest()
{
    // curl_easy_reset drops every option but keeps open connections, so the callbacks, user
    // pointers and error buffer below must be set again.
    curl_easy_reset(m_curl);
    // The lists were referenced only by options the reset just cleared.
    freeLists();
    m_sink = nullptr;
    m_source = nullptr;
    m_sourcePos = 0;
    m_progress = nullptr;
    m_aborted = false;
    m_errorBuffer[0] = 0;
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // Stops curl from using signals for its timeouts.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CurlHandle::writeCb);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &CurlHandle::readCb);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
    setTimeouts(30);
}

void CurlHandle::setTimeouts(int seconds)
{
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, long(seconds));
    curl_easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(seconds));
    // A transfer that moves nothing for that long counts as hung.
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, long(seconds));
}

int CurlHandle::perform()
{
    // Cleared so that lastError describes this run only, not an earlier one.
    m_errorBuffer[0] = 0;
    m_lastCode = curl_easy_perform(m_curl);
    return m_lastCode;
}

QString CurlHandle::lastError() const
{
    if (m_errorBuffer[0])
        return QString::fromUtf8(m_errorBuffer).trimmed();
    return QString::fromUtf8(curl_easy_strerror(CURLcode(m_lastCode)));
}

long CurlHandle::responseCode() const
{
    long code = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

void CurlHandle::collectInto(QByteArray* sink) { m_sink = sink; }

void CurlHandle::sendFrom(const QByteArray* source)
{
    m_source = source;
    m_sourcePos = 0;
}

void CurlHandle::setProgress(ProgressFn progress)
{
    m_progress = std::move(progress);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CurlHandle::progressCb);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, m_progress ? 0L : 1L);
}

// Each item is appended as UTF-8. The head is kept in m_lists so it is freed later; an empty list
// gives nullptr.
curl_slist* CurlHandle::list(const QStringList& items)
{
    curl_slist* l = nullptr;
    for (const QString& item : items)
        l = curl_slist_append(l, item.toUtf8().constData());
    m_lists.append(l);
    return l;
}

size_t CurlHandle::writeCb(char* data, size_t size, size_t n, void* self)
{
    auto* h = static_cast<CurlHandle*>(self);
    if (h->m_sink)
        h->m_sink->append(data, qsizetype(size * n));
    // Without a sink the body is dropped but still counted as consumed; a smaller return value
    // would make curl fail the transfer.
    return size * n;
}

size_t CurlHandle::readCb(char* data, size_t size, size_t n, void* self)
{
    auto* h = static_cast<CurlHandle*>(self);
    // With no source, the first read returns 0 and ends the body at once.
    if (!h->m_source)
        return 0;
    const qsizetype left = h->m_source->size() - h->m_sourcePos;
    // For example, 10000 bytes and a 4096-byte buffer give chunks of 4096, 4096 and 1808, then 0,
    // which ends the upload.
    const qsizetype chunk = qMin(left, qsizetype(size * n));
    memcpy(data, h->m_source->constData() + h->m_sourcePos, size_t(chunk));
    h->m_sourcePos += chunk;
    return size_t(chunk);
}

int CurlHandle::progressCb(void* self, long long dlTotal, long long dlNow, long long ulTotal, long long ulNow)
{
    auto* h = static_cast<CurlHandle*>(self);
    if (!h->m_progress)
        return 0;
    // The direction is chosen by whether a source is set: an upload reports sent bytes, anything
    // else reports received bytes.
    const bool upload = h->m_source != nullptr;
    const bool go = upload ? h->m_progress(ulNow, ulTotal) : h->m_progress(dlNow, dlTotal);
    if (!go)
        h->m_aborted = true;
    // A nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK; m_aborted records that the
    // progress function asked for it.
    return go ? 0 : 1;
}

QString WithoutSecret(QString text, const QString& secret)
{
    if (secret.isEmpty())
        return text;
    text.replace(secret, QStringLiteral("***"));
    // The secret may also appear percent-encoded, for example inside a URL, so that form is masked
    // too.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
    text.replace(encoded, QStringLiteral("***"));
    return text;
}

QString UrlPath(const QString& path)
{
    QStringList parts;
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts))
        parts << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    QString out = parts.join(u'/');
    // "%2F" first makes curl start at the server's root instead of the login folder.
    if (path.startsWith(u'/'))
        out = parts.isEmpty() ? QStringLiteral("%2F") : QStringLiteral("%2F") + out;
    return out;
}

bool HasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace kv::net
