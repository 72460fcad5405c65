/*
 * Gives each test its own copy of one shared empty template database, opened with a connection and
 * a transaction, plus helpers for DDL, statements on that transaction and single-value queries.
 */
#pragma once
// A fresh empty database per test, with one connection and a read-committed transaction.
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

class FbTest : public ::testing::Test {
protected:
    static QString emptyBase()
    {
        // The template is built once per process, on first use; every test then copies it instead
        // of creating a database.
        static const QString base = kvtest::TestDatabase::empty();
        return base;
    }

    void SetUp() override
    {
        path = kvtest::TestDatabase::copyOf(emptyBase());
        conn = kvtest::TestDatabase::connect(path);
        tr = std::make_unique<kv::fb::Transaction>(*conn);
    }

    void TearDown() override
    {
        // The transaction is released before the connection it runs on.
        tr.reset();
        conn.reset();
    }

    // Runs on the connection, outside tr.
    void ddl(const QString& sql) { conn->executeImmediate(sql); }
    // Runs on tr, so the change stays uncommitted until the test commits tr.
    void exec(const QString& sql) { kv::fb::Statement(*tr, sql).execute(); }
    QVariant scalar(const QString& sql)
    {
        kv::fb::Statement st(*tr, sql);
        st.execute();
        // A query with no rows yields an invalid QVariant instead of throwing.
        return st.hasRow() ? st.value(0) : QVariant();
    }

    QString path;
    std::unique_ptr<kv::fb::Connection> conn;
    std::unique_ptr<kv::fb::Transaction> tr;
};
