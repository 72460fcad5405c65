#pragma once
// A rules class (the data part of a business window) on a fresh database: the window
// transaction made as a window makes it, the user's rights as a list, and a second connection
// to read what was committed. Subclasses seed their masters and name the default rights.
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "support/ScriptedPrompts.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>

namespace kvtest {

template <class Data, class User>
class RulesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = TestDatabase::fresh();
        db = TestDatabase::connect(path);
        seed();
        connection = std::make_unique<kv::TOBK_Connection>(*db);
        kv::fb::TransactionOptions o;
        o.autoCommit = true;
        o.wait = false;
        transaction = std::make_unique<kv::TOBK_Transaction>(*connection, o);
    }
    void TearDown() override
    {
        data.reset();
        transaction.reset();
        connection.reset();
    }
    virtual void seed() {}
    // The rules opened for `user` ("DEMO" when unnamed) on the pinned day 11.03.2026.
    Data& open(User user = {})
    {
        if (user.userName.isEmpty())
            user.userName = QStringLiteral("DEMO");
        user.hasRight = [this](const QString& r) { return rights.contains(r); };
        data = std::make_unique<Data>(*connection, *transaction, user);
        data->today = QDate(2026, 3, 11);
        data->Open();
        return *data;
    }
    QString committed(const QString& sql, const QVariantList& params = {})
    {
        auto other = TestDatabase::connect(path);
        return scalarText(*other, sql, params);
    }

    ScriptedPrompts prompts;
    QString path;
    std::unique_ptr<kv::fb::Connection> db;
    std::unique_ptr<kv::TOBK_Connection> connection;
    std::unique_ptr<kv::TOBK_Transaction> transaction;
    std::unique_ptr<Data> data;
    QStringList rights;
};

} // namespace kvtest
