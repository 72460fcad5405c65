/*
 * Sends one finished message over SMTP with libcurl in a single call. SendSmtp checks the server,
 * sender and recipients, then sets the URL, TLS, login and envelope on a fresh handle. It uploads
 * the message bytes and turns any curl failure into a kv::Error with a German text. Nothing is
 * kept between calls.
 */
#include "platform/mail/Smtp.h"

#include "base/Error.h"
#include "platform/mail/Curl.h"

#include <QFile>
#include <QUrl>
#include <curl/curl.h>

namespace kv::mail {

void SendSmtp(const SmtpServer& server, const QString& envelopeFrom, const QStringList& recipients,
              const QByteArray& message)
{
    if (server.host.trimmed().isEmpty())
        throw Error(QStringLiteral("Es ist kein SMTP-Server eingetragen."));
    if (recipients.isEmpty())
        throw Error(QStringLiteral("Die E-Mail hat keinen Empfänger."));
    // A CR or LF in these values would end an SMTP command line early, so they are refused before
    // any connection is made.
    if (net::HasLineBreak(server.host) || net::HasLineBreak(envelopeFrom))
        throw Error(QStringLiteral("SMTP-Server oder Absender enthalten einen Zeilenumbruch."));
    for (const QString& r : recipients)
        if (net::HasLineBreak(r))
            throw Error(QStringLiteral("Der Empfänger \"%1\" enthält einen Zeilenumbruch.").arg(r.simplified()));

    net::CurlHandle curl;
    // Only port 465 selects smtps. Port 587, for example, uses smtp and upgrades with STARTTLS
    // when offered.
    const bool implicitTls = server.port == 465;
    const QString url = QStringLiteral("%1://%2:%3")
                            .arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                                 QString::fromLatin1(QUrl::toAce(server.host.trimmed())))
                            .arg(server.port);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.toUtf8().constData());
    if (!implicitTls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    if (!server.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(server.caFile).constData());
    // Without a user name no login is attempted, and the password is not set at all.
    if (!server.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, server.user.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, server.password.toUtf8().constData());
    }
    curl.setTimeouts(server.timeoutSeconds);
    // The envelope sender and each recipient are wrapped in angle brackets, so x becomes <x>, as
    // the MAIL FROM and RCPT TO commands expect.
    const QByteArray from = '<' + envelopeFrom.toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    QStringList rcpt;
    for (const QString& r : recipients)
        rcpt << u'<' + r + u'>';
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, curl.list(rcpt));
    // The message is sent unchanged as the mail content, with its byte count given in advance.
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl.sendFrom(&message);

    const int rc = curl.perform();
    if (rc == CURLE_OK)
        return;
    QString why;
    // Connection failures, login refusal, and certificate or TLS handshake failures get their own
    // texts. Every other result, including send and receive errors, is reported as the server not
    // accepting the mail.
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        why = QStringLiteral("Keine Verbindung zum SMTP-Server %1:%2.").arg(server.host).arg(server.port);
        break;
    case CURLE_LOGIN_DENIED:
        why = QStringLiteral("Anmeldung am SMTP-Server %1 als \"%2\" fehlgeschlagen.").arg(server.host, server.user);
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
        why = QStringLiteral("Keine sichere Verbindung zum SMTP-Server %1 (Zertifikat nicht vertrauenswürdig).").arg(server.host);
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    default:
        why = QStringLiteral("Der SMTP-Server %1 hat die E-Mail nicht angenommen.").arg(server.host);
        break;
    }
    // curl's error text is appended, and the combined text goes through net::WithoutSecret with
    // the password before it is thrown.
    throw Error(net::WithoutSecret(QStringLiteral("%1 (%2)").arg(why, curl.lastError()), server.password));
}

} // namespace kv::mail
