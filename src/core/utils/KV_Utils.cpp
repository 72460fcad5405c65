#include "core/utils/KV_Utils.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <string_view>

namespace kv {

namespace {

// RFC 5322 atext: letters, digits and the listed specials.
bool isAtext(QChar c)
{
    if (c.unicode() > 127)
        return false;
    const char ch = char(c.unicode());
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
        return true;
    return std::string_view("!#$%&'*+-/=?^_`{|}~").find(ch) != std::string_view::npos;
}

bool isDotAtom(QStringView s)
{
    if (s.isEmpty() || s.front() == u'.' || s.back() == u'.')
        return false;
    QChar prev;
    for (QChar c : s) {
        if (c == u'.') {
            if (prev == u'.')
                return false;
        } else if (!isAtext(c)) {
            return false;
        }
        prev = c;
    }
    return true;
}

// quoted-string without folding white space: printable ASCII and blank inside, with
// backslash escaping any of them.
bool isQuotedString(QStringView s)
{
    if (s.size() < 2 || s.front() != u'"' || s.back() != u'"')
        return false;
    for (qsizetype i = 1; i < s.size() - 1; ++i) {
        const char16_t c = s[i].unicode();
        if (c == u'\\') {
            if (++i >= s.size() - 1)
                return false;
            const char16_t q = s[i].unicode();
            if (q < 32 || q > 126)
                return false;
        } else if (c == u'"' || c < 32 || c > 126) {
            return false;
        }
    }
    return true;
}

// A host name label: letters, digits, hyphens inside, 1 to 63 characters.
bool isLabel(QStringView s)
{
    if (s.isEmpty() || s.size() > 63 || s.front() == u'-' || s.back() == u'-')
        return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool isDomainName(QStringView s)
{
    const auto labels = s.split(u'.');
    // A usable mail domain has at least a name and a top-level label; the top level is never all digits.
    if (labels.size() < 2)
        return false;
    for (const auto& label : labels)
        if (!isLabel(label))
            return false;
    bool allDigits = true;
    for (QChar c : labels.back())
        allDigits = allDigits && c.isDigit();
    return !allDigits;
}

bool isAddressLiteral(QStringView s)
{
    if (s.size() < 3 || s.front() != u'[' || s.back() != u']')
        return false;
    const QStringView inner = s.mid(1, s.size() - 2);
    QHostAddress address;
    if (inner.startsWith(u"IPv6:")) {
        return address.setAddress(inner.mid(5).toString())
            && address.protocol() == QAbstractSocket::IPv6Protocol;
    }
    // Dotted quad only: QHostAddress would also take "1" or "1.2".
    if (inner.count(u'.') != 3)
        return false;
    return address.setAddress(inner.toString()) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

} // namespace

bool IsValidMailAddress(const QString& address)
{
    // RFC 5321: the whole path holds at most 256 octets including the angle brackets.
    if (address.isEmpty() || address.size() > 254)
        return false;
    const qsizetype at = address.lastIndexOf(u'@');
    if (at <= 0 || at == address.size() - 1)
        return false;
    const QStringView local = QStringView(address).left(at);
    const QStringView domain = QStringView(address).mid(at + 1);
    if (local.size() > 64 || domain.size() > 255)
        return false;
    if (!isDotAtom(local) && !isQuotedString(local))
        return false;
    return isDomainName(domain) || isAddressLiteral(domain);
}

QStringList TextSection(const QString& name, const QString& text)
{
    const QString header = u'[' + name.trimmed() + u']';
    QStringList out;
    bool inside = false;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        const bool isHeader = t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']');
        if (isHeader) {
            if (inside)
                break;
            inside = t.compare(header, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inside)
            out << line;
    }
    // Blank lines at the end belong to the gap before the next section.
    while (!out.isEmpty() && out.back().trimmed().isEmpty())
        out.removeLast();
    return out;
}

namespace {
class TKV_Utils final : public IKV_Utils {
public:
    bool MailAdresseOk(const QString& address) override { return IsValidMailAddress(address); }
    QStringList Sektion(const QString& name, const QString& text) override { return TextSection(name, text); }
};
} // namespace

IKV_Utils& KV_UtilsIntf()
{
    static TKV_Utils utils;
    return utils;
}

} // namespace kv
