#include "base/Error.h"
#include "core/sendmail/KV_SendMail.h"
#include "platform/mail/Curl.h"
#include "platform/mail/Mime.h"
#include "platform/mail/Smtp.h"
#include "peers/PeerProcess.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// An aiosmtpd server on loopback that keeps what it receives in a folder.
class SmtpPeer {
public:
    explicit SmtpPeer(const QString& user = {}, const QString& password = {},
                      QProcessEnvironment env = QProcessEnvironment::systemEnvironment(), int port = kvtest::FreePort())
    {
        if (!user.isEmpty()) {
            env.insert(QStringLiteral("KV_PEER_USER"), user);
            env.insert(QStringLiteral("KV_PEER_PASSWORD"), password);
        }
        started = peer.start(QStringLiteral("/usr/bin/python3"),
                             {kvtest::PeerScript(QStringLiteral("smtp_peer.py")), QStringLiteral("127.0.0.1"),
                              QString::number(port), inbox.path()},
                             port, env);
    }
    int port() const { return peer.port(); }
    QStringList received() const
    {
        return QDir(inbox.path()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    }
    QJsonObject summary(int n) const
    {
        QFile f(inbox.file(QStringLiteral("%1.json").arg(n, 3, 10, QLatin1Char('0'))));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    kvtest::TempDir inbox;
    kvtest::PeerProcess peer;
    bool started = false;
};

kv::IKV_SendMailPtr mailTo(int port)
{
    kv::IKV_SendMailPtr m = kv::KV_SendMailIntf();
    m->SetSMTPServer(QStringLiteral("127.0.0.1"))
        .SetSMTPPort(port)
        .SetFromName(QStringLiteral("Versand Kordavent Müller"))
        .SetFromMail(QStringLiteral("versand@kordavent.example"))
        .SetRecipient(QStringLiteral("kunde@beispiel.example"));
    return m;
}

TEST(SendMail, HtmlBodyAttachmentsAndGermanHeadersArriveIntact)
{
    SmtpPeer smtp;
    ASSERT_TRUE(smtp.started) << smtp.peer.errorText().toStdString();
    kvtest::TempDir files;
    QByteArray binary;
    for (int i = 0; i < 3000; ++i)
        binary.append(char(i * 7 % 256));
    const QString pdf = files.write(QStringLiteral("Rechnung 4711 Größe.pdf"), QByteArray("%PDF-1.4\n") + binary);
    const QString txt = files.write(QStringLiteral("liste.txt"), QByteArray("Zeile1\r\nZeile2 \xe4\n"));

    kv::IKV_SendMailPtr m = mailTo(smtp.port());
    m->SetReplyMail(QStringLiteral("antwort@kordavent.example"))
        .SetBCC(QStringLiteral("archiv@kordavent.example"))
        .SetSubject(QStringLiteral("Auftragsbestätigung Nr. 4711 – Übergröße"))
        .SetBody(QStringLiteral("<html><body><p>Sehr geehrte Damen und Herren,</p><p><b>Lieferung</b> folgt.</p></body></html>"))
        .SetAttachments(pdf + QStringLiteral("\r\n") + txt + QStringLiteral("\n"));
    ASSERT_TRUE(m->Send(true));
    EXPECT_TRUE(m->LastError().isEmpty());

    ASSERT_EQ(smtp.received().size(), 1);
    const QJsonObject s = smtp.summary(1);
    EXPECT_EQ(s[QStringLiteral("mail_from")].toString(), QStringLiteral("versand@kordavent.example"));
    EXPECT_EQ(s[QStringLiteral("rcpt_tos")].toArray().toVariantList(),
              (QVariantList{QStringLiteral("kunde@beispiel.example"), QStringLiteral("archiv@kordavent.example")}));
    const QJsonObject h = s[QStringLiteral("headers")].toObject();
    EXPECT_EQ(h[QStringLiteral("Subject")].toString(), QStringLiteral("Auftragsbestätigung Nr. 4711 – Übergröße"));
    EXPECT_EQ(h[QStringLiteral("From")].toString(), QStringLiteral("Versand Kordavent Müller <versand@kordavent.example>"));
    EXPECT_EQ(h[QStringLiteral("Reply-To")].toString(), QStringLiteral("antwort@kordavent.example"));
    EXPECT_FALSE(h.contains(QStringLiteral("Bcc")));
    // On the wire the headers are plain ASCII, the German text RFC 2047 encoded.
    const QString rawHeaders = s[QStringLiteral("raw_headers")].toString();
    EXPECT_TRUE(rawHeaders.contains(QStringLiteral("Subject: =?")));
    EXPECT_FALSE(rawHeaders.contains(QStringLiteral("archiv@")));
    EXPECT_FALSE(rawHeaders.contains(QChar(0xFFFD)));

    EXPECT_TRUE(s[QStringLiteral("html")].toString().contains(QStringLiteral("<b>Lieferung</b> folgt.")));
    const QString plain = s[QStringLiteral("plain")].toString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Lieferung folgt."))) << plain.toStdString();
    EXPECT_FALSE(plain.contains(u'<'));

    const QJsonArray att = s[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(att.size(), 2);
    EXPECT_EQ(att[0][QStringLiteral("name")].toString(), QStringLiteral("Rechnung 4711 Größe.pdf"));
    EXPECT_EQ(att[0][QStringLiteral("type")].toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(att[0][QStringLiteral("transfer_encoding")].toString(), QStringLiteral("base64"));
    EXPECT_EQ(QByteArray::fromBase64(att[0][QStringLiteral("data")].toString().toLatin1()), QByteArray("%PDF-1.4\n") + binary);
    EXPECT_EQ(att[1][QStringLiteral("name")].toString(), QStringLiteral("liste.txt"));
    EXPECT_EQ(QByteArray::fromBase64(att[1][QStringLiteral("data")].toString().toLatin1()),
              QByteArray("Zeile1\r\nZeile2 \xe4\n"));
}

TEST(SendMail, AuthWithUserAndPassword)
{
    SmtpPeer smtp(QStringLiteral("mailer"), QStringLiteral("Geh:eim 42"));
    ASSERT_TRUE(smtp.started) << smtp.peer.errorText().toStdString();

    kv::IKV_SendMailPtr ok = mailTo(smtp.port());
    ok->SetSMTPUser(QStringLiteral("mailer")).SetSMTPPassword(QStringLiteral("Geh:eim 42")).SetSubject(QStringLiteral("a")).SetBody(QStringLiteral("x"));
    ASSERT_TRUE(ok->Send(true)) << ok->LastError().toStdString();
    EXPECT_EQ(smtp.summary(1)[QStringLiteral("auth_login")].toString(), QStringLiteral("mailer"));

    kv::IKV_SendMailPtr wrong = mailTo(smtp.port());
    wrong->SetSMTPUser(QStringLiteral("mailer")).SetSMTPPassword(QStringLiteral("falsch-XYZ")).SetSubject(QStringLiteral("b"));
    EXPECT_FALSE(wrong->Send(false));
    EXPECT_TRUE(wrong->LastError().startsWith(QStringLiteral("Anmeldung am SMTP-Server 127.0.0.1 als \"mailer\" fehlgeschlagen.")))
        << wrong->LastError().toStdString();
    EXPECT_FALSE(wrong->LastError().contains(QStringLiteral("falsch-XYZ")));
    EXPECT_THROW(wrong->Send(true), kv::Error);
    EXPECT_EQ(smtp.received().size(), 1);
}

TEST(SendMail, RefusesWhatWouldChangeTheMessage)
{
    SmtpPeer smtp;
    ASSERT_TRUE(smtp.started) << smtp.peer.errorText().toStdString();
    struct Case {
        const char* what;
        std::function<void(kv::IKV_SendMail&)> set;
        QString error;
    };
    const Case cases[] = {
        {"subject with line break",
         [](kv::IKV_SendMail& m) { m.SetSubject(QStringLiteral("Hallo\r\nBcc: opfer@example.org")); },
         QStringLiteral("Das Feld \"Betreff\" enthält einen Zeilenumbruch und wird nicht gesendet.")},
        {"sender name with line break",
         [](kv::IKV_SendMail& m) { m.SetFromName(QStringLiteral("Versand\nX-Evil: 1")); },
         QStringLiteral("Das Feld \"Absender\" enthält einen Zeilenumbruch und wird nicht gesendet.")},
        {"recipient with line break",
         [](kv::IKV_SendMail& m) { m.SetRecipient(QStringLiteral("a@b.example\r\nRCPT TO:<c@d.example>")); },
         QStringLiteral("Die E-Mail-Adresse \"a@b.example RCPT TO:<c@d.example>\" (Empfänger) ist ungültig.")},
        {"invalid blind copy",
         [](kv::IKV_SendMail& m) { m.SetBCC(QStringLiteral("archiv@")); },
         QStringLiteral("Die E-Mail-Adresse \"archiv@\" (BCC) ist ungültig.")},
        {"no recipient",
         [](kv::IKV_SendMail& m) { m.SetRecipient(QStringLiteral(" ; ")); },
         QStringLiteral("Die E-Mail hat keinen Empfänger.")},
        {"missing attachment",
         [](kv::IKV_SendMail& m) { m.SetAttachments(QStringLiteral("/nicht/da.pdf")); },
         QStringLiteral("Der Anhang \"/nicht/da.pdf\" kann nicht gelesen werden.")},
    };
    for (const Case& c : cases) {
        kv::IKV_SendMailPtr m = mailTo(smtp.port());
        m->SetSubject(QStringLiteral("Test"));
        c.set(*m);
        try {
            m->Send(true);
            ADD_FAILURE() << c.what << ": sent";
        } catch (const kv::Error& e) {
            EXPECT_EQ(e.message(), c.error) << c.what;
        }
    }
    EXPECT_TRUE(smtp.received().isEmpty());
}

TEST(WithoutSecret, MasksPlainAndUrlEncodedForms)
{
    EXPECT_EQ(kv::net::WithoutSecret(QStringLiteral("login pw=ab c/d failed"), QStringLiteral("ab c/d")),
              QStringLiteral("login pw=*** failed"));
    EXPECT_EQ(kv::net::WithoutSecret(QStringLiteral("ftp://u:ab%20c%2Fd@host/"), QStringLiteral("ab c/d")),
              QStringLiteral("ftp://u:***@host/"));
    EXPECT_EQ(kv::net::WithoutSecret(QStringLiteral("nichts"), QString()), QStringLiteral("nichts"));
}

TEST(SendMail, UnreachableServerIsReportedNotSent)
{
    const int port = kvtest::FreePort();
    kv::IKV_SendMailPtr m = mailTo(port);
    m->SetSubject(QStringLiteral("x"));
    EXPECT_FALSE(m->Send(false));
    EXPECT_TRUE(m->LastError().startsWith(QStringLiteral("Keine Verbindung zum SMTP-Server 127.0.0.1:%1.").arg(port)))
        << m->LastError().toStdString();
}

// A self-signed certificate for 127.0.0.1, made with openssl for this test.
struct TestCertificate {
    TestCertificate()
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                       QStringLiteral("-keyout"), key(), QStringLiteral("-out"), cert()});
        made = openssl.waitForFinished(60000) && openssl.exitCode() == 0;
    }
    QString cert() const { return dir.file(QStringLiteral("cert.pem")); }
    QString key() const { return dir.file(QStringLiteral("key.pem")); }
    QProcessEnvironment env(const char* mode) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("KV_PEER_TLS"), QString::fromLatin1(mode));
        e.insert(QStringLiteral("KV_PEER_CERT"), cert());
        e.insert(QStringLiteral("KV_PEER_KEY"), key());
        return e;
    }
    kvtest::TempDir dir;
    bool made = false;
};

void sendSimple(const kv::mail::SmtpServer& server)
{
    kv::mail::OutgoingMail mail;
    mail.from = {QString(), QStringLiteral("versand@kordavent.example")};
    mail.to = {{QString(), QStringLiteral("kunde@beispiel.example")}};
    mail.subject = QStringLiteral("TLS");
    mail.html = QStringLiteral("<p>x</p>");
    kv::mail::SendSmtp(server, QStringLiteral("versand@kordavent.example"), {QStringLiteral("kunde@beispiel.example")},
                       kv::mail::BuildMessage(mail));
}

TEST(SmtpTls, StartTlsIsUsedWhenOfferedAndTheCertificateIsChecked)
{
    TestCertificate certificate;
    ASSERT_TRUE(certificate.made);
    // This server refuses mail before STARTTLS and wants AUTH: delivery proves both ran over TLS.
    SmtpPeer smtp(QStringLiteral("mailer"), QStringLiteral("pw"), certificate.env("starttls"));
    ASSERT_TRUE(smtp.started) << smtp.peer.errorText().toStdString();
    kv::mail::SmtpServer server{QStringLiteral("127.0.0.1"), smtp.port(), QStringLiteral("mailer"), QStringLiteral("pw"), 20, {}};

    // Not trusted by the system: refused, nothing sent.
    try {
        sendSimple(server);
        ADD_FAILURE() << "sent to an untrusted server";
    } catch (const kv::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Keine sichere Verbindung zum SMTP-Server 127.0.0.1"))) << e.message().toStdString();
    }
    EXPECT_TRUE(smtp.received().isEmpty());

    server.caFile = certificate.cert();
    sendSimple(server);
    ASSERT_EQ(smtp.received().size(), 1);
    EXPECT_EQ(smtp.summary(1)[QStringLiteral("auth_login")].toString(), QStringLiteral("mailer"));
}

TEST(SmtpTls, Port465SpeaksTlsFromTheStart)
{
    TestCertificate certificate;
    ASSERT_TRUE(certificate.made);
    SmtpPeer smtp({}, {}, certificate.env("implicit"), 465);
    ASSERT_TRUE(smtp.started) << "port 465 must be free: " << smtp.peer.errorText().toStdString();
    sendSimple({QStringLiteral("127.0.0.1"), 465, {}, {}, 20, certificate.cert()});
    EXPECT_EQ(smtp.received().size(), 1);
}

} // namespace
