/*
 * Sends bot messages and files as multipart HTTP POSTs through libcurl. sendMessage and sendFile
 * each build their form inside a callback that post runs on a fresh curl handle just before
 * performing it, and free the form after post returns. post builds the address from base, token
 * and method, judges the reply and keeps a token-masked failure text. InstallBotTransport owns the
 * one process-wide transport and registers it through SetBotTransport.
 */
#include "core/tbot/BotHttpTransport.h"

#include "core/Config.h"
#include "core/Log.h"
#include "platform/mail/Curl.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QUrl>
#include <curl/curl.h>

#include <memory>

namespace kv {

// Example: "<b>A</b> & <u>x</u>" becomes "<b>A</b> &amp; &lt;u&gt;x&lt;/u&gt;"; any other tag
// stays visible text.
QString BotHtml(const QString& text)
{
    QString out = text.toHtmlEscaped();
    for (const char* tag : {"b", "i"}) {
        const QString t = QString::fromLatin1(tag);
        out.replace(QStringLiteral("&lt;") + t + QStringLiteral("&gt;"), u'<' + t + u'>');
        out.replace(QStringLiteral("&lt;/") + t + QStringLiteral("&gt;"), QStringLiteral("</") + t + u'>');
    }
    // toHtmlEscaped also turns quotes into entities, which the API shows literally.
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return out;
}

BotHttpTransport::BotHttpTransport(QString apiBase, int timeoutSeconds)
    : m_apiBase(std::move(apiBase)), m_timeout(timeoutSeconds)
{
    // Trailing slashes go so that "base/" and "base" both lead to "base/bot..."; a base of only
    // slashes ends empty, and post then sends nothing.
    while (m_apiBase.endsWith(u'/'))
        m_apiBase.chop(1);
}

bool BotHttpTransport::post(const QString& token, const char* method, const std::function<void(void*)>& fill)
{
    m_lastError.clear();
    if (m_apiBase.isEmpty())
        return false;
    net::CurlHandle curl;
    CURL* c = curl.get();
    // The token is part of the address: it must not leave through redirects or messages.
    const QString url = QStringLiteral("%1/bot%2/%3")
                            .arg(m_apiBase, QString::fromLatin1(QUrl::toPercentEncoding(token, ":")), QString::fromLatin1(method));
    curl_easy_setopt(c, CURLOPT_URL, url.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty Expect header keeps curl from waiting for a 100-continue answer before it sends the
    // form.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, curl.list({QStringLiteral("Expect:")}));
    curl.setTimeouts(m_timeout);
    // The whole transfer may take four times the per-step timeout: the default of 15 seconds gives
    // 60.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(m_timeout * 4));
    QByteArray reply;
    curl.collectInto(&reply);
    fill(c);
    const int rc = curl.perform();
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    const QJsonObject answer = QJsonDocument::fromJson(reply).object();
    // Success needs a transfer without curl error, HTTP 200 and "ok": true in the JSON answer; a
    // body that does not parse gives an empty object and so fails.
    if (rc == CURLE_OK && status == 200 && answer.value(QStringLiteral("ok")).toBool())
        return true;
    QString why = rc != CURLE_OK ? curl.lastError()
                                 : QStringLiteral("HTTP %1 %2").arg(status).arg(answer.value(QStringLiteral("description")).toString());
    m_lastError = net::WithoutSecret(QStringLiteral("Bot-Nachricht nicht gesendet (%1): %2").arg(QString::fromLatin1(method), why), token);
    WriteLogAs(QStringLiteral("TKV_TBot"), m_lastError);
    return false;
}

bool BotHttpTransport::sendMessage(const QString& chatId, const QString& token, const QString& html)
{
    curl_mime* form = nullptr;
    // The form is created in fill because it needs the handle that post creates; it is freed here
    // after the transfer, and stays null when post returned before calling fill.
    const bool ok = post(token, "sendMessage", [&](void* handle) {
        CURL* c = static_cast<CURL*>(handle);
        form = curl_mime_init(c);
        const QByteArray chat = chatId.toUtf8();
        const QByteArray text = BotHtml(html).toUtf8();
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, "chat_id");
        curl_mime_data(part, chat.constData(), size_t(chat.size()));
        part = curl_mime_addpart(form);
        curl_mime_name(part, "text");
        curl_mime_data(part, text.constData(), size_t(text.size()));
        part = curl_mime_addpart(form);
        curl_mime_name(part, "parse_mode");
        curl_mime_data(part, "HTML", CURL_ZERO_TERMINATED);
        curl_easy_setopt(c, CURLOPT_MIMEPOST, form);
    });
    curl_mime_free(form);
    return ok;
}

bool BotHttpTransport::sendFile(const QString& chatId, const QString& token, const QString& path)
{
    // Checked before any request, so a missing file fails with its own message, which holds no
    // token.
    if (!QFileInfo(path).isFile()) {
        m_lastError = QStringLiteral("Bot-Datei nicht gefunden: %1").arg(path);
        WriteLogAs(QStringLiteral("TKV_TBot"), m_lastError);
        return false;
    }
    curl_mime* form = nullptr;
    const bool ok = post(token, "sendDocument", [&](void* handle) {
        CURL* c = static_cast<CURL*>(handle);
        form = curl_mime_init(c);
        const QByteArray chat = chatId.toUtf8();
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, "chat_id");
        curl_mime_data(part, chat.constData(), size_t(chat.size()));
        part = curl_mime_addpart(form);
        curl_mime_name(part, "document");
        // curl reads the file when the request is sent; the file name given in the form is only
        // the base name.
        curl_mime_filedata(part, QFile::encodeName(path).constData());
        curl_mime_filename(part, QFileInfo(path).fileName().toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_MIMEPOST, form);
    });
    curl_mime_free(form);
    return ok;
}

namespace {
QMutex g_installMutex;
std::unique_ptr<BotHttpTransport> g_transport;
} // namespace

void InstallBotTransport(const QString& apiBase)
{
    QMutexLocker lock(&g_installMutex);
    // The registered pointer is cleared before the old transport is destroyed, so it never points
    // at a deleted object; the mutex keeps two installs from interleaving.
    SetBotTransport(nullptr);
    if (apiBase.trimmed().isEmpty()) {
        g_transport.reset();
        return;
    }
    g_transport = std::make_unique<BotHttpTransport>(apiBase.trimmed());
    SetBotTransport(g_transport.get());
}

void InstallBotTransport(IConfig& config)
{
    InstallBotTransport(config.ReadConfig(QStringLiteral("TBot"), QStringLiteral("ApiBase")));
}

} // namespace kv
