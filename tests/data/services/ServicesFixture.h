#pragma once
// A fresh copy of the schema database per test with one connection and a read-committed
// transaction; fixture rows go in through exec().
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

class ServicesDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = kvtest::TestDatabase::fresh();
        conn = kvtest::TestDatabase::connect(path);
        tr = std::make_unique<kv::fb::Transaction>(*conn);
    }

    void TearDown() override
    {
        tr.reset();
        conn.reset();
    }

    // Runs one statement with positional parameters (":p" names in order).
    void exec(const QString& sql, std::initializer_list<QVariant> params = {})
    {
        kv::fb::Statement st(*tr, sql);
        int i = 0;
        for (const QVariant& p : params)
            st.setParam(i++, p);
        st.execute();
    }

    // Makes the fixture rows visible to other transactions of the connection.
    void commit() { tr->commitRetaining(); }

    QVariant scalar(const QString& sql)
    {
        kv::fb::Statement st(*tr, sql);
        st.execute();
        return st.hasRow() ? st.value(0) : QVariant();
    }

    QString path;
    std::unique_ptr<kv::fb::Connection> conn;
    std::unique_ptr<kv::fb::Transaction> tr;
};
