/*
 * Gives each test a newly created database loaded with the demo data, a TOBK_Connection built on
 * it and a rights catalogue filled by LoadCatalogue. SetUp builds these in order of need:
 * database, demo load, connection, catalogue. TearDown releases the connection before the database
 * it was built on.
 */
#pragma once
// The demo company's database with the catalogue copied in, the shared connection on it
// and dialogs that answer from a script.
#include "app/dbtool/DemoData.h"
#include "support/ScriptedPrompts.h"
#include "data/rights/Policy.h"
#include "data/rights/PolicyCatalogue.h"
#include "platform/dataset/Connection.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <memory>

namespace admintest {

class AdminDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = kvtest::TestDatabase::connect(kvtest::TestDatabase::fresh());
        kv::dbtool::loadDemo(*db, kvtest::TestDatabase::schemaDir());
        conn = std::make_unique<kv::TOBK_Connection>(*db);
        kv::rights::LoadCatalogue(catalogue);
    }
    void TearDown() override
    {
        conn.reset();
        db.reset();
    }

    void exec(const QString& sql, const QVariantList& params = {}) { kvtest::exec(*db, sql, params); }
    QVariant read(const QString& sql, const QVariantList& params = {}) { return kvtest::scalar(*db, sql, params); }
    // The tests assert the result is above zero before relying on it as a policy number.
    int policyNr(const QString& id)
    {
        return read(QStringLiteral("select nr from t_lms_policy where id=?"), {id}).toInt();
    }

    std::unique_ptr<kv::fb::Connection> db;
    std::unique_ptr<kv::TOBK_Connection> conn;
    kv::rights::TOBK_RightManager catalogue;
    // Tests queue answers here before the action that shows a dialog.
    kvtest::ScriptedPrompts alerts;
};

} // namespace admintest
