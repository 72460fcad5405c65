#pragma once
// Usage statistics of one program run: modules opened and reports run, written to
// t_kv_coverage when the main window closes.
#include <QDateTime>
#include <QString>

#include <vector>

namespace kv::fb { class Connection; }

namespace kv::mainform {

struct TUsageEntry {
    int type = 0;   // 0 module opened, 1 report run
    int nr = 0;
    QString name;
    int count = 0;
};

struct TUsageSession {
    int release = 0;
    QString windowsUser;
    QString computer;
    bool sso = false;
};

class TUsageStats {
public:
    explicit TUsageStats(QDateTime started = QDateTime::currentDateTime()) : m_started(std::move(started)) {}

    void Add(int type, int nr, const QString& name);
    const std::vector<TUsageEntry>& Entries() const { return m_entries; }
    // "%d-%d %s (%d)" per entry.
    QString CoverageText() const;
    // The name of the closing row: "R<release>:<user> (SSO|KV-Login)@<computer>".
    static QString SessionName(const TUsageSession& session);

    // Writes every entry and the closing type 9 row in one transaction. Failures are
    // ignored (false); the list is cleared either way.
    bool Write(kv::fb::Connection& connection, const TUsageSession& session,
               const QDateTime& now = QDateTime::currentDateTime());

private:
    QDateTime m_started;
    std::vector<TUsageEntry> m_entries;
};

} // namespace kv::mainform
