/*
 * Counts module openings and report runs for one program run and writes them to t_kv_coverage in
 * one transaction. Add merges repeats by type and number; Write empties the list and adds a
 * closing type 9 row for the session.
 */
#include "shell/mainform/UsageStats.h"

#include "base/Error.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

namespace kv::mainform {

void TUsageStats::Add(int type, int nr, const QString& name)
{
    // A repeat of the same type and number only raises the count; the name given first is kept.
    for (TUsageEntry& e : m_entries) {
        if (e.type == type && e.nr == nr) {
            ++e.count;
            return;
        }
    }
    m_entries.push_back({type, nr, name, 1});
}

QString TUsageStats::CoverageText() const
{
    QStringList lines;
    for (const TUsageEntry& e : m_entries)
        lines << QStringLiteral("%1-%2 %3 (%4)").arg(e.type).arg(e.nr).arg(e.name).arg(e.count);
    return lines.join(u'\n');
}

QString TUsageStats::SessionName(const TUsageSession& s)
{
    // Release 5, user "u", no SSO and computer "pc" give "R5:u (KV-Login)@pc".
    return QStringLiteral("R%1:%2 (%3)@%4")
        .arg(s.release)
        .arg(s.windowsUser, s.sso ? QStringLiteral("SSO") : QStringLiteral("KV-Login"), s.computer);
}

bool TUsageStats::Write(kv::fb::Connection& connection, const TUsageSession& session, const QDateTime& now)
{
    // Taking the entries out before the transaction leaves the list empty even when an insert
    // throws.
    const auto entries = std::move(m_entries);
    m_entries.clear();
    try {
        kv::fb::Transaction tx(connection);
        kv::fb::Statement st(tx, QStringLiteral("insert into t_kv_coverage (Cov_Typ, Cov_Nr, Cov_Name, Cov_Count) "
                                                "values (?, ?, ?, ?)"));
        auto row = [&](int type, int nr, const QString& name, qint64 count) {
            st.setParam(0, type);
            st.setParam(1, nr);
            // Names are cut to 200 characters before they are written.
            st.setParam(2, name.left(200));
            st.setParam(3, count);
            st.execute();
        };
        for (const TUsageEntry& e : entries)
            row(e.type, e.nr, e.name, e.count);
        // The closing row counts whole minutes since the start, truncated: 119 seconds give 1. Its
        // number is -1 for SSO and -11 otherwise.
        row(9, session.sso ? -1 : -11, SessionName(session), m_started.secsTo(now) / 60);
        tx.commit();
        return true;
    } catch (const std::exception&) { // kv::Error included
        return false;
    }
}

} // namespace kv::mainform
