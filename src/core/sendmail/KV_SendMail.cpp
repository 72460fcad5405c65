/*
 * Sends one HTML mail over SMTP. TKV_SendMail collects the server, sender, recipients, subject,
 * body and attachments through chained setters and checks nothing until Send. Send runs the
 * private send, which validates every address, builds the MIME message and passes it to the SMTP
 * client with all recipients in the envelope. A kv::Error from any of these steps is stored as
 * LastError and logged, then rethrown only when the caller asks for it. KV_SendMailIntf hands out
 * a new instance on each call.
 */
#include "core/sendmail/KV_SendMail.h"

#include "base/Error.h"
#include "core/Log.h"
#include "core/utils/KV_Utils.h"
#include "platform/mail/Mime.h"
#include "platform/mail/Smtp.h"

#include <QRegularExpression>

namespace kv {

namespace {

QStringList splitAddresses(const QString& text)
{
    QStringList out;
    for (const QString& a : text.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!a.trimmed().isEmpty())
            out << a.trimmed();
    return out;
}

class TKV_SendMail final : public IKV_SendMail {
public:
    // Host and addresses are trimmed; user, password and names are stored exactly as given.
    IKV_SendMail& SetSMTPServer(const QString& host) override { m_server.host = host.trimmed(); return *this; }
    IKV_SendMail& SetSMTPPort(int port) override { m_server.port = port; return *this; }
    IKV_SendMail& SetSMTPUser(const QString& user) override { m_server.user = user; return *this; }
    IKV_SendMail& SetSMTPPassword(const QString& password) override { m_server.password = password; return *this; }
    IKV_SendMail& SetFromName(const QString& name) override { m_fromName = name; return *this; }
    IKV_SendMail& SetFromMail(const QString& address) override { m_fromMail = address.trimmed(); return *this; }
    IKV_SendMail& SetReplyMail(const QString& address) override { m_replyMail = address.trimmed(); return *this; }
    // Recipient texts are stored raw and are split and checked only in send.
    IKV_SendMail& SetRecipient(const QString& addresses) override { m_to = addresses; return *this; }
    IKV_SendMail& SetCC(const QString& addresses) override { m_cc = addresses; return *this; }
    IKV_SendMail& SetBCC(const QString& addresses) override { m_bcc = addresses; return *this; }
    IKV_SendMail& SetSubject(const QString& subject) override { m_subject = subject; return *this; }
    IKV_SendMail& SetBody(const QString& html) override { m_html = html; return *this; }
    IKV_SendMail& SetAttachments(const QString& paths) override
    {
        // Each call replaces the previous list; paths come one per line and are trimmed.
        m_attachments.clear();
        for (const QString& line : paths.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts))
            if (!line.trimmed().isEmpty())
                m_attachments << line.trimmed();
        return *this;
    }

    bool Send(bool raiseErrors) override
    {
        // Cleared first, so LastError describes only this call.
        m_lastError.clear();
        try {
            send();
            return true;
        } catch (const Error& e) {
            m_lastError = e.message();
        }
        WriteLogAs(QStringLiteral("TKV_SendMail"),
                   QStringLiteral("E-Mail \"%1\" an %2 nicht gesendet: %3").arg(m_subject.simplified(), m_to.simplified(), m_lastError));
        // The rethrown error carries the same message that LastError returns.
        if (raiseErrors)
            throw Error(m_lastError);
        return false;
    }

    QString LastError() const override { return m_lastError; }

private:
    static void checkAddress(const QString& address, const QString& field)
    {
        if (!IsValidMailAddress(address))
            throw Error(QStringLiteral("Die E-Mail-Adresse \"%1\" (%2) ist ungültig.").arg(address.simplified(), field));
    }

    void send()
    {
        mail::OutgoingMail mail;
        // The sender is checked first, so an invalid sender is reported before a missing
        // recipient.
        checkAddress(m_fromMail, QStringLiteral("Absender"));
        mail.from = {m_fromName, m_fromMail};
        const QStringList to = splitAddresses(m_to);
        const QStringList cc = splitAddresses(m_cc);
        const QStringList bcc = splitAddresses(m_bcc);
        // At least one To address is needed; CC or BCC alone is refused.
        if (to.isEmpty())
            throw Error(QStringLiteral("Die E-Mail hat keinen Empfänger."));
        for (const QString& a : to) {
            checkAddress(a, QStringLiteral("Empfänger"));
            mail.to << mail::Mailbox{QString(), a};
        }
        for (const QString& a : cc) {
            checkAddress(a, QStringLiteral("Kopie"));
            mail.cc << mail::Mailbox{QString(), a};
        }
        // BCC addresses are validated too, so a bad blind address stops the mail before anything
        // is sent.
        for (const QString& a : bcc)
            checkAddress(a, QStringLiteral("BCC"));
        // The reply address is optional; an empty one adds no Reply-To.
        if (!m_replyMail.isEmpty()) {
            checkAddress(m_replyMail, QStringLiteral("Antwortadresse"));
            mail.replyTo << mail::Mailbox{QString(), m_replyMail};
        }
        mail.subject = m_subject;
        mail.html = m_html;
        mail.attachments = m_attachments;
        // The message is built once, before the SMTP connection is used.
        const QByteArray message = mail::BuildMessage(mail);
        // Blind copies go only into the envelope, never into a header.
        mail::SendSmtp(m_server, m_fromMail, to + cc + bcc, message);
        // The success entry lists only the To addresses.
        WriteLogAs(QStringLiteral("TKV_SendMail"),
                   QStringLiteral("E-Mail \"%1\" an %2 gesendet.").arg(m_subject.simplified(), to.join(QStringLiteral(", "))));
    }

    mail::SmtpServer m_server;
    QString m_fromName, m_fromMail, m_replyMail, m_to, m_cc, m_bcc, m_subject, m_html, m_lastError;
    QStringList m_attachments;
};

} // namespace

// A new object per call, so settings never carry over from one mail to the next.
IKV_SendMailPtr KV_SendMailIntf() { return std::make_shared<TKV_SendMail>(); }

} // namespace kv
