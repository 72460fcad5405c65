#pragma once
// Runs a SQL script: statements separated by ";" (see splitScript), all in one transaction.
#include <QString>

#include <functional>

namespace kv::fb {

class Connection;
class Transaction;

struct ScriptFailure {
    QString file;      // set by runScriptFolder
    QString statement; // the failing statement's text
    int line = 0;      // its first line in the script
    QString message;   // the server's message
    long code = 0;     // main ISC code
};

class Script {
public:
    // Runs in a transaction of its own (read committed, wait).
    explicit Script(Connection& connection);
    // Runs in the caller's transaction; a failure rolls that transaction back.
    explicit Script(Transaction& transaction);
    ~Script();

    // DDL commits at once (as isql's autoddl does), otherwise later statements of the script
    // could not see the new objects. On by default.
    void setAutoDdl(bool on) { m_autoDdl = on; }

    // Called after every statement (and every commit) that ran; kordavent-db counts them for
    // its fault-injection setting.
    void setAfterStatement(std::function<void()> hook) { m_afterStatement = std::move(hook); }

    // True when every statement ran. "commit work;" commits; commitAtEnd commits what is left.
    // On a failure everything since the last commit is rolled back, failure() describes the
    // statement and the server's message, and the result is false. Never throws.
    bool run(const QString& script, bool commitAtEnd = true);
    const ScriptFailure& failure() const { return m_failure; }
    int executedCount() const { return m_executed; }

private:
    Transaction* m_transaction;
    Transaction* m_owned = nullptr;
    bool m_autoDdl = true;
    std::function<void()> m_afterStatement;
    ScriptFailure m_failure;
    int m_executed = 0;
};

// Runs every "*.sql" file directly in a folder, in name order, each as one script with
// commit at its end. Stops at the first failure (false, *failure filled).
bool runScriptFolder(Connection& connection, const QString& folder, ScriptFailure* failure = nullptr);

} // namespace kv::fb
