#pragma once
// The customer article rules on a fresh database with two load carriers: one with fixed
// dimensions ("EURO", the builders' carrier) and one without ("GITTER").
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "sales/articles/SonderpreiseData.h"
#include "support/Builders.h"
#include "support/ScriptedPrompts.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace kvtest {

class ArticleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = TestDatabase::fresh();
        db = TestDatabase::connect(path);
        exec(*db,
             "insert into t_lademittel (nr, kurz, name, edi_abmessung) values (1, 'EURO', 'Europalette', "
             "'080012000144')");
        exec(*db,
             "insert into t_lademittel (nr, kurz, name, edi_abmessung) values (2, 'GITTER', 'Gitterbox', "
             "'000000000000')");
        connection = std::make_unique<kv::TOBK_Connection>(*db);
        kv::fb::TransactionOptions o;
        o.autoCommit = true;
        o.wait = false;
        transaction = std::make_unique<kv::TOBK_Transaction>(*connection, o);
        rights = {QStringLiteral("003.001.")};
    }
    void TearDown() override
    {
        data.reset();
        transaction.reset();
        connection.reset();
    }
    kv::sales::articles::TSonderpreiseData& open(kv::sales::articles::ArticleUser user = {})
    {
        if (user.userName.isEmpty())
            user.userName = QStringLiteral("DEMO");
        user.hasRight = [this](const QString& r) { return rights.contains(r); };
        data = std::make_unique<kv::sales::articles::TSonderpreiseData>(*connection, *transaction, user);
        data->today = QDate(2026, 3, 11);
        data->Open();
        data->initialised = true;
        return *data;
    }
    kv::TOBK_Query& articles() { return data->Articles(); }
    bool at(int nr) { return articles().locate({QStringLiteral("NR")}, {nr}); }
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
    std::unique_ptr<kv::sales::articles::TSonderpreiseData> data;
    QStringList rights;
};

} // namespace kvtest
