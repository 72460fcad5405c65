/*
 * Converts deep-link text to a module caption plus arguments and back, then opens queued links
 * that pass the rights check. BuildLink escapes only percent and slash, and ParseDeepLink splits
 * on slash before it percent-decodes. OpenPendingLinks maps each caption to a module number and
 * its policy and checks the user's right before it calls the caller's open callback. TLinkQueue
 * gathers links from the command line and either hands them to another running copy or opens them
 * through OpenPendingLinks.
 */
#include "shell/mainform/DeepLinks.h"

#include "core/Log.h"
#include "data/rights/Policy.h"

#include <QUrl>

namespace kv::mainform {

std::optional<TDeepLink> ParseDeepLink(const QString& link)
{
    const QString scheme = QString::fromLatin1(kLinkScheme);
    QString rest = link.trimmed();
    if (!rest.startsWith(scheme, Qt::CaseInsensitive))
        return std::nullopt;
    rest = rest.mid(scheme.size());
    QStringList parts = rest.split(u'/');
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    for (QString& p : parts)
        p = QUrl::fromPercentEncoding(p.toUtf8()).trimmed();
    if (parts.isEmpty() || parts.first().isEmpty())
        return std::nullopt;
    TDeepLink out;
    out.caption = parts.takeFirst();
    out.args = parts;
    return out;
}

QString BuildLink(const kv::rights::TOBK_RightManager& rights, int tag, const QStringList& args)
{
    const QString caption = tag > 0 ? rights.CaptionOfTag(tag) : QString();
    if (caption.isEmpty())
        return QStringLiteral("Kein Link möglich.");
    // Only what would split or garble a part is encoded; captions stay readable.
    auto encode = [](QString part) {
        // Percent is replaced before slash so the "%2F" just inserted is not escaped a second
        // time: "A/50%" becomes "A%2F50%25".
        return part.replace(u'%', QStringLiteral("%25")).replace(u'/', QStringLiteral("%2F"));
    };
    QStringList parts{encode(caption)};
    for (const QString& a : args)
        parts << encode(a);
    return QString::fromLatin1(kLinkScheme) + parts.join(u'/');
}

QList<int> OpenPendingLinks(QStringList& queue, const kv::rights::TOBK_RightManager& rights, const QString& userName,
                            const std::function<void(int tag, const QStringList& args)>& open)
{
    QList<int> opened;
    // The queue is emptied before any callback runs, so links queued while open runs wait for a
    // later call. Links that do not parse or are not permitted are dropped, not requeued.
    const QStringList links = std::exchange(queue, {});
    for (int i = links.size() - 1; i >= 0; --i) {
        const auto link = ParseDeepLink(links[i]);
        if (!link)
            continue;
        const int tag = rights.TagOfCaption(link->caption);
        const kv::rights::TPolicy* policy = tag > 0 ? rights.PolicyOfTag(tag) : nullptr;
        if (!policy || !kv::rights::HasRight(rights, userName, policy->ID))
            continue;
        open(tag, link->args);
        // The numbers come in the order opened, which starts at the last link, and a module linked
        // twice appears twice.
        opened << tag;
    }
    return opened;
}

namespace {
// The queue's lines keep the main window's name.
const QString kWindowLog = QStringLiteral("TMainForm");
} // namespace

void TLinkQueue::AddCommandLine(const QStringList& args)
{
    for (const QString& a : args) {
        if (!a.startsWith(QString::fromLatin1(kLinkScheme), Qt::CaseInsensitive))
            continue;
        WriteLogAs(kWindowLog, QStringLiteral("CommandLine ") + a);
        m_links << a;
    }
}

bool TLinkQueue::HandOver(const std::function<bool(const QStringList& links)>& take)
{
    // The callback is not called for an empty queue. When it returns false the links stay queued
    // for a later Open.
    if (m_links.isEmpty() || !take || !take(m_links))
        return false;
    WriteLogAs(kWindowLog, QStringLiteral("Links handed to the first copy: ") + m_links.join(u' '));
    m_links.clear();
    return true;
}

} // namespace kv::mainform
