#pragma once
// Small text helpers the windows share: the mail address test and the reader
// for sections ("[LS]", "[AVIS]" ...) of a notes text.
#include <QString>
#include <QStringList>

namespace kv {

class IKV_Utils {
public:
    virtual ~IKV_Utils() = default;
    // True for an address of the form local-part@domain that a mail server accepts;
    // callers refuse the others.
    virtual bool MailAdresseOk(const QString& address) = 0;
    // Lines of the section that starts with the line "[name]", up to the next section line.
    virtual QStringList Sektion(const QString& name, const QString& text) = 0;
};

IKV_Utils& KV_UtilsIntf();

// The same checks as free functions.
bool IsValidMailAddress(const QString& address);
QStringList TextSection(const QString& name, const QString& text);

} // namespace kv
