#pragma once
// Deep links "kordavent://<module caption>/<argument>/...": parsing, building and opening the
// queued links of the command line and of a second program copy.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv::rights { class TOBK_RightManager; }

namespace kv::mainform {

inline constexpr const char* kLinkScheme = "kordavent://";

struct TDeepLink {
    QString caption;   // policy caption of the module
    QStringList args;  // the window positions itself with these
};

// Nothing for a text without the scheme or without a module caption. Parts are
// percent-decoded (browsers hand links over encoded).
std::optional<TDeepLink> ParseDeepLink(const QString& link);

// "kordavent://" + caption of the module + "/" + arguments; "Kein Link möglich." without a
// module of that number.
QString BuildLink(const kv::rights::TOBK_RightManager& rights, int tag, const QStringList& args);

// Opens the queued links from the last to the first; only modules the user holds are opened.
// `open(tag, args)` creates the window. The queue is emptied. Returns the opened module numbers.
QList<int> OpenPendingLinks(QStringList& queue, const kv::rights::TOBK_RightManager& rights, const QString& userName,
                            const std::function<void(int tag, const QStringList& args)>& open);

// The links waiting for the login: from the command line and from a second program copy.
class TLinkQueue {
public:
    void Add(const QString& link) { m_links << link; }
    // Queues the arguments that are links (each logged); others are ignored.
    void AddCommandLine(const QStringList& args);
    const QStringList& Links() const { return m_links; }
    // Offers the queue to `take` (another running copy); emptied when it took them. False
    // with an empty queue or when they were not taken.
    bool HandOver(const std::function<bool(const QStringList& links)>& take);
    // OpenPendingLinks on this queue.
    QList<int> Open(const kv::rights::TOBK_RightManager& rights, const QString& userName,
                    const std::function<void(int tag, const QStringList& args)>& open)
    {
        return OpenPendingLinks(m_links, rights, userName, open);
    }

private:
    QStringList m_links;
};

} // namespace kv::mainform
