#pragma once
// A connection to one Firebird database: embedded file path or "host/port:path".
#include <QString>

#include <memory>

namespace kv::fb {

namespace detail { struct ConnectionImpl; }

struct ConnectParams {
    QString database;          // "/path/file.fdb" (embedded) or "host/port:/path/file.fdb"
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString role;
    QString charset = QStringLiteral("UTF8");
    int dialect = 1;
};

class Connection {
public:
    Connection();
    explicit Connection(const ConnectParams& params); // attaches
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void attach(const ConnectParams& params); // throws FbError
    void detach();                            // never throws
    bool isConnected() const;
    const ConnectParams& params() const;

    // A new, separately attached connection with the same parameters (one per thread).
    std::unique_ptr<Connection> clone() const;

    // Creates a dialect-1 database with default character set ISO8859_1. A local path uses
    // the embedded engine. Throws FbError; an existing file is an error of the server.
    // forcedWrites off trades crash safety for speed (test and scratch databases only).
    static void createDatabase(const ConnectParams& params, int pageSize = 8192, bool forcedWrites = true);

    // Switches synchronous writes of a database on or off (needs owner or SYSDBA rights).
    static void setForcedWrites(const ConnectParams& params, bool on);

    // Executes one statement without parameters in its own committed transaction
    // (DDL, SET GENERATOR and the like).
    void executeImmediate(const QString& sql);

    detail::ConnectionImpl* impl() const { return m_impl.get(); }

private:
    std::unique_ptr<detail::ConnectionImpl> m_impl;
};

} // namespace kv::fb
