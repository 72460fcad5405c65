#pragma once
// What the database benchmarks share: a database with the full schema, filled once by an
// execute block (set KV_BENCH_DB to keep and reuse the file), the connections to it, and the
// row reader that touches every value as a grid painting it would.
#include "platform/dataset/Connection.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Script.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Runner.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <stdexcept>

namespace kvbench {

inline QString SchemaDatabase(const QString& fileName, const QString& fill)
{
    // A smoke run never touches a kept database: its data are tiny.
    QString p = Smoke() ? QString() : qEnvironmentVariable("KV_BENCH_DB");
    static QTemporaryDir dir(QDir::tempPath() + "/kvbench-XXXXXX");
    if (p.isEmpty())
        p = dir.path() + u'/' + fileName;
    if (QFile::exists(p))
        return p;
    kv::fb::ConnectParams params;
    params.database = p;
    kv::fb::Connection::createDatabase(params);
    kv::fb::Connection c(params);
    kv::fb::ScriptFailure failure;
    if (!kv::fb::runScriptFolder(c, QStringLiteral(KV_SOURCE_DIR "/schema"), &failure))
        throw std::runtime_error(("schema: " + failure.file + " " + failure.message).toStdString());
    kv::fb::Transaction tr(c);
    kv::fb::Statement(tr, fill).execute();
    tr.commit();
    return p;
}

struct Db {
    explicit Db(const QString& path)
    {
        kv::fb::ConnectParams p;
        p.database = path;
        fb = std::make_unique<kv::fb::Connection>(p);
        conn = std::make_unique<kv::TOBK_Connection>(*fb);
    }
    std::unique_ptr<kv::fb::Connection> fb;
    std::unique_ptr<kv::TOBK_Connection> conn;
};

template <class F>
void readRow(int columns, F&& value)
{
    for (int c = 0; c < columns; ++c)
        benchmark::DoNotOptimize(value(c));
}

} // namespace kvbench
