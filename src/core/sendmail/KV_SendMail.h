#pragma once
// Sending an HTML mail with attachments through an SMTP server. Every setter
// returns the interface so that calls chain.
#include <QString>
#include <memory>

namespace kv {

class IKV_SendMail {
public:
    virtual ~IKV_SendMail() = default;
    virtual IKV_SendMail& SetSMTPServer(const QString& host) = 0;
    virtual IKV_SendMail& SetSMTPPort(int port) = 0;
    virtual IKV_SendMail& SetSMTPUser(const QString& user) = 0;
    virtual IKV_SendMail& SetSMTPPassword(const QString& password) = 0;
    virtual IKV_SendMail& SetFromName(const QString& name) = 0;
    virtual IKV_SendMail& SetFromMail(const QString& address) = 0;
    virtual IKV_SendMail& SetReplyMail(const QString& address) = 0;
    // Several addresses may be separated by ";" or ",".
    virtual IKV_SendMail& SetRecipient(const QString& addresses) = 0;
    virtual IKV_SendMail& SetCC(const QString& addresses) = 0;
    virtual IKV_SendMail& SetBCC(const QString& addresses) = 0;
    virtual IKV_SendMail& SetSubject(const QString& subject) = 0;
    virtual IKV_SendMail& SetBody(const QString& html) = 0;
    // File paths, one per line.
    virtual IKV_SendMail& SetAttachments(const QString& paths) = 0;
    // Sends the mail. With raiseErrors a failure throws kv::Error (German text);
    // without, it is written to the log and false is returned.
    virtual bool Send(bool raiseErrors) = 0;
    // Text of the last failure (empty after a success).
    virtual QString LastError() const = 0;
};

using IKV_SendMailPtr = std::shared_ptr<IKV_SendMail>;

// A new sender with empty settings (port 25); each thread uses its own.
IKV_SendMailPtr KV_SendMailIntf();

} // namespace kv
