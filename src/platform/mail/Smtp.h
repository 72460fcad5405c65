#pragma once
// Sending a built message to an SMTP server through libcurl.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kv::mail {

struct SmtpServer {
    QString host;
    int port = 25;
    QString user;        // AUTH only when set
    QString password;    // never logged
    int timeoutSeconds = 60;
    QString caFile;      // extra trusted certificates (a company CA); empty: the system's
};

// Port 465 speaks TLS from the start; any other port upgrades with STARTTLS when
// the server offers it. Throws kv::Error with a German message (no password in it).
void SendSmtp(const SmtpServer& server, const QString& envelopeFrom, const QStringList& recipients,
              const QByteArray& message);

} // namespace kv::mail
