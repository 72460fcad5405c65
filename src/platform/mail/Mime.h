#pragma once
// Building and reading Internet messages with GMime.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv::mail {

struct Mailbox {
    QString name;      // may be empty
    QString address;
};

struct OutgoingMail {
    Mailbox from;
    QList<Mailbox> to;
    QList<Mailbox> cc;
    QList<Mailbox> replyTo;
    QString subject;
    QString html;                // the body; a plain-text alternative is derived from it
    QStringList attachments;     // file paths
};

// The message as bytes with CRLF line ends. Header texts outside ASCII are
// RFC 2047 encoded, attachments go base64 under their file name. Throws kv::Error
// for header values with line breaks and for unreadable attachments.
QByteArray BuildMessage(const OutgoingMail& mail);

struct MailPart {
    QString mimeType;      // "text/plain", "application/pdf" ...
    QString fileName;      // decoded; empty for body parts
    QByteArray data;       // decoded content bytes
    QString text;          // for text parts without file name: the content as text
    bool isAttachment() const { return !fileName.isEmpty(); }
};

struct ParsedMail {
    QString subject;
    QString from;          // "Name <address>"
    QString fromAddress;
    QString to;
    QString messageId;
    QString date;          // as sent
    QList<MailPart> parts; // leaf parts in message order
    QList<MailPart> attachments() const;
    // The first attachment of that file name (case ignored), else null.
    const MailPart* attachment(const QString& fileName) const;
    QString plainText() const;  // first text/plain body part
    QString htmlText() const;   // first text/html body part
};

// Parses a message; throws kv::Error when the bytes are no message at all.
ParsedMail ParseMessage(const QByteArray& raw);

} // namespace kv::mail
