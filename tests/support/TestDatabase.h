#pragma once
// The test database: a template built once per test process from schema/*.sql with the
// embedded engine in a temporary folder, copied for each test that writes.
#include "platform/firebird/Connection.h"

#include <QString>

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

} // namespace kvtest
