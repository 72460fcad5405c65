/*
 * Gives rights tests a fresh database per test with one connection, the full policy catalogue
 * loaded into a TOBK_RightManager, and prompts that answer from a script. SetUp creates and
 * connects the database before loading the catalogue, and TearDown drops the connection. The
 * helpers run a committed statement, read one integer, create accounts and add group members
 * through the shared builders.
 */
#pragma once
// A fresh database with the catalogue loaded, and prompts that answer from a script.
#include "base/Error.h"
#include "data/rights/Policy.h"
#include "data/rights/PolicyCatalogue.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/Builders.h"
#include "support/ScriptedPrompts.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <memory>

namespace rightstest {

class RightsDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = kvtest::TestDatabase::fresh();
        db = kvtest::TestDatabase::connect(path);
        kv::rights::LoadCatalogue(catalogue);
    }
    void TearDown() override
    {
        db.reset();
    }

    // Runs one statement and commits it.
    void exec(const QString& sql, const QVariantList& params = {}) { kvtest::exec(*db, sql, params); }
    // Reads the first column of the first row in its own transaction. A missing row gives -1,
    // which cannot be told apart from a real value of -1.
    qint64 scalar(const QString& sql, const QVariantList& params = {})
    {
        kv::fb::Transaction tx(*db);
        kv::fb::Cursor c(tx, sql, params);
        return c.next() ? c.asInt64(0) : -1;
    }
    // An empty password is stored as NULL rather than as an empty string, and any nonzero active
    // value counts as active. Returns what the builder returns for the new account.
    int account(const QString& name, int typ, const QString& pw = {}, int active = 1)
    {
        return kvtest::build::account(
            *db, {.name = name, .typ = typ, .password = pw.isEmpty() ? QVariant() : QVariant(pw), .active = active != 0});
    }
    void member(int group, int child) { kvtest::build::addMember(*db, group, child); }

    QString path;
    std::unique_ptr<kv::fb::Connection> db;
    kv::rights::TOBK_RightManager catalogue;
    kvtest::ScriptedPrompts prompts;
};

} // namespace rightstest
