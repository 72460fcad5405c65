#pragma once
// A libcurl easy handle with the settings every transfer of ours shares, and the
// translation of curl's failures into German messages without secrets.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

typedef void CURL;
struct curl_slist;

namespace kv::net {

// Progress of a transfer: bytes done and expected (0 when unknown). False aborts it.
using ProgressFn = std::function<bool(qint64 done, qint64 total)>;

class CurlHandle {
public:
    CurlHandle();
    ~CurlHandle();
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;

    CURL* get() const { return m_curl; }
    // Clears per-request options but keeps the open connection for the next request.
    void resetRequest();
    // Runs the request; the return code of curl_easy_perform (0 on success).
    int perform();
    // curl's own text for the last failure (error buffer, else the code's text).
    QString lastError() const;
    // Reply code of the last server answer (SMTP/FTP/POP3 status, 0 when none).
    long responseCode() const;

    // Collects the response body into a byte array.
    void collectInto(QByteArray* sink);
    // Sends the bytes as request body (upload, mail data).
    void sendFrom(const QByteArray* source);
    void setProgress(ProgressFn progress);
    void setTimeouts(int seconds);
    // Owned list for CURLOPT_QUOTE / CURLOPT_MAIL_RCPT; freed with the handle or the next reset.
    curl_slist* list(const QStringList& items);

    bool aborted() const { return m_aborted; }

private:
    static size_t writeCb(char* data, size_t size, size_t n, void* self);
    static size_t readCb(char* data, size_t size, size_t n, void* self);
    static int progressCb(void* self, long long dlTotal, long long dlNow, long long ulTotal, long long ulNow);
    void freeLists();

    CURL* m_curl = nullptr;
    char m_errorBuffer[256] = {};
    int m_lastCode = 0;
    QByteArray* m_sink = nullptr;
    const QByteArray* m_source = nullptr;
    qsizetype m_sourcePos = 0;
    ProgressFn m_progress;
    bool m_aborted = false;
    QList<curl_slist*> m_lists;
};

// Removes every occurrence of the secret (plain or percent-encoded) from a text.
QString WithoutSecret(QString text, const QString& secret);

// Percent-encodes each segment of a server path for a URL; a leading "/" stays absolute.
QString UrlPath(const QString& path);

// True when the text holds a line break (header injection).
bool HasLineBreak(const QString& text);

} // namespace kv::net
