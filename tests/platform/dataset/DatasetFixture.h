/*
 * Each test gets its own file copy of a demo database, which is built once per process from the
 * schema template and the demo scripts; a database connection and a TOBK_Connection are opened on
 * the copy. query() creates datasets that the fixture owns and destroys in TearDown. committed()
 * and execCommitted() each open a separate connection, so they read or write only committed data.
 * That is how tests check what actually reached the database.
 */
#pragma once
// A copy of the schema template with the demo company loaded, one TOBK_Connection on it,
// and the prompts double that answers in order and records every text.
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/Script.h"
#include "platform/firebird/Statement.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class DatasetTest : public ::testing::Test {
protected:
    // The function-local static builds the demo base on the first call only. If a demo script
    // fails, the throw leaves the static uninitialised, so a later call tries the build again.
    static QString demoBase()
    {
        static const QString base = [] {
            const QString path = kvtest::TestDatabase::copyOf(kvtest::TestDatabase::templatePath());
            auto c = kvtest::TestDatabase::connect(path);
            kv::fb::ScriptFailure failure;
            if (!kv::fb::runScriptFolder(*c, kvtest::TestDatabase::schemaDir() + QStringLiteral("/demo"), &failure))
                throw kv::Error(QStringLiteral("demo data: %1 %2").arg(failure.file, failure.message));
            return path;
        }();
        return base;
    }

    void SetUp() override
    {
        // Every test works on a fresh copy of the built base, so its changes never reach another
        // test.
        path = kvtest::TestDatabase::copyOf(demoBase());
        db = kvtest::TestDatabase::connect(path);
        conn = std::make_unique<kv::TOBK_Connection>(*db);
    }

    // Order matters: datasets go before the TOBK_Connection they were built on, and that
    // connection goes before the database connection under it.
    void TearDown() override
    {
        queries.clear();
        conn.reset();
        db.reset();
    }

    // The dataset is held by a unique_ptr in queries, so the returned reference stays valid until
    // TearDown even as more queries are added.
    kv::TOBK_Query& query(const QString& sql, const QString& table = {}, kv::TOBK_Transaction* tr = nullptr)
    {
        queries.push_back(std::make_unique<kv::TOBK_Query>(*conn, tr));
        kv::TOBK_Query& q = *queries.back();
        q.setSql(sql);
        q.setTableName(table);
        return q;
    }

    // Reads through a connection of its own: sees committed data only.
    QVariant committed(const QString& sql)
    {
        auto other = kvtest::TestDatabase::connect(path);
        kv::fb::Transaction tr(*other);
        kv::fb::Statement st(tr, sql);
        st.execute();
        // With no row, the result is a null QVariant.
        return st.hasRow() ? st.value(0) : QVariant();
    }

    // The statement runs and commits in a transaction of its own, so the test's connection sees it
    // as another user's change.
    void execCommitted(const QString& sql)
    {
        auto other = kvtest::TestDatabase::connect(path);
        kv::fb::Transaction tr(*other);
        kv::fb::Statement(tr, sql).execute();
        tr.commit();
    }

    QString path;
    std::unique_ptr<kv::fb::Connection> db;
    std::unique_ptr<kv::TOBK_Connection> conn;
    std::vector<std::unique_ptr<kv::TOBK_Query>> queries;
    kvtest::ScriptedPrompts prompts;
    // For each question asked: whether it offered "Abbruch".
    QList<bool> askedWithCancel() const
    {
        QList<bool> out;
        for (const kvtest::ShownPrompt& p : prompts.shown())
            if (p.kind == kv::PromptKind::Confirmation)
                out << (p.buttons == kv::PromptButtons::YesNoCancel);
        return out;
    }
};
