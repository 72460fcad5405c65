#pragma once
// A database error raised by the Firebird client layer: the server's code vector,
// SQLCODE, SQLSTATE and message lines.
#include "base/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv::fb {

class FbError : public kv::Error {
public:
    FbError(const QString& message, QList<long> codes = {}, int sqlCode = 0,
            QString sqlState = {}, QStringList lines = {});

    // Every ISC error code of the status vector, in order (the first is the main one).
    const QList<long>& codes() const noexcept { return m_codes; }
    long code() const noexcept { return m_codes.isEmpty() ? 0 : m_codes.first(); }
    bool hasCode(long iscCode) const noexcept { return m_codes.contains(iscCode); }
    int sqlCode() const noexcept { return m_sqlCode; }
    const QString& sqlState() const noexcept { return m_sqlState; }
    // The server's message, one entry per line as the server formats them.
    const QStringList& lines() const noexcept { return m_lines; }

private:
    QList<long> m_codes;
    int m_sqlCode;
    QString m_sqlState;
    QStringList m_lines;
};

// ISC codes callers test for most often (values as the server defines them).
namespace isc {
constexpr long deadlock = 335544336;
constexpr long lock_conflict = 335544345;
constexpr long not_valid = 335544347;
constexpr long no_dup = 335544349;
constexpr long no_priv = 335544352;
constexpr long unavailable = 335544375;
constexpr long foreign_key = 335544466;
constexpr long shutdown = 335544528;
constexpr long network_error = 335544721;
constexpr long lost_db_connection = 335544741;
constexpr long update_conflict = 335544451;
constexpr long concurrent_transaction = 335544878;
constexpr long lock_timeout = 335544510;
constexpr long string_truncation = 335544914;
constexpr long unique_key_violation = 335544665;
constexpr long io_error = 335544344;
constexpr long dsql_error = 335544569;
constexpr long already_opened = 335545107;  // file held by an engine instance of another mode
} // namespace isc

} // namespace kv::fb
