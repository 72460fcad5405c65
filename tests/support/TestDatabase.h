#pragma once
// The test database: a template built once per test process from schema/*.sql with the
// embedded engine in a temporary folder, copied for each test that writes.
#include "platform/firebird/Connection.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kvtest {

class TestDatabase {
public:
    // Folder of the schema scripts: $KORDAVENT_SCHEMA_DIR or the source tree's schema/.
    static QString schemaDir();
    // The template file; built on first call. Throws kv::Error when a script fails.
    static QString templatePath();
    // A new copy of the template for one test; removed when the process ends.
    static QString fresh();
    // A copy of any closed database file, in the same temporary folder.
    static QString copyOf(const QString& path);
    // A new empty dialect-1 ISO8859_1 database without schema.
    static QString empty();

    static kv::fb::ConnectParams params(const QString& path);
    static std::unique_ptr<kv::fb::Connection> connect(const QString& path);
    // The folder all test databases of this process live in.
    static QString folder();
};

// A private Firebird server on loopback for tests that need a real server: its own root
// folder and security database (SYSDBA with a password made up per run), a free port.
// Stopped when the object goes.
class TestServer {
public:
    TestServer(); // throws kv::Error when the server does not come up
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const { return m_port; }
    // Connection parameters for a database file the server opens: "127.0.0.1/port:file".
    kv::fb::ConnectParams params(const QString& localFile) const;
    // A folder the server may create databases in.
    QString dataFolder() const;

private:
    QTemporaryDir m_root;
    QProcess m_server;
    int m_port = 0;
    QString m_password;
};

} // namespace kvtest
