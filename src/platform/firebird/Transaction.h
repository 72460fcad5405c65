#pragma once
// A transaction on one connection. Starts on first use; rolls back when destroyed active.
#include <memory>

namespace kv::fb {

class Connection;

enum class Isolation {
    ReadCommitted, // record versions: readers never wait for writers
    Snapshot,      // the platform's "concurrency" mode
};

struct TransactionOptions {
    Isolation isolation = Isolation::ReadCommitted;
    bool autoCommit = false;  // commit retaining after every statement executed through it
    bool wait = true;         // false: a lock conflict fails at once
    int lockTimeoutSeconds = 0; // with wait: 0 waits for ever
    bool readOnly = false;
};

class Transaction {
public:
    explicit Transaction(Connection& connection, TransactionOptions options = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start(); // no-op when already active
    bool isActive() const;
    void commit();
    void rollback();
    void commitRetaining();
    void rollbackRetaining();

    const TransactionOptions& options() const { return m_options; }
    Connection& connection() const { return m_connection; }

    // Called by statements after a successful execute: commits retaining when autoCommit is on.
    void statementDone();

    // Internal: the started native handle (Firebird::ITransaction*).
    void* handle();

private:
    struct Impl;
    Connection& m_connection;
    TransactionOptions m_options;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kv::fb
