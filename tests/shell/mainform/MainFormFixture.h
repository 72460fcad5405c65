#pragma once
// A fresh test database with the policy catalogue and helpers for accounts and grants.
#include "data/SharedDM.h"
#include "data/rights/Policy.h"
#include "data/rights/PolicyCatalogue.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/Builders.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace kvtest {

// The shared data module on free ports, so tests never talk to a real workstation's messages.
inline std::unique_ptr<kv::TShared_DM> QuietSharedDm()
{
    kv::WorkstationSettings udp;
    udp.listenPort = 0;
    udp.sendPort = 0;
    return std::make_unique<kv::TShared_DM>(udp);
}

class MainFormDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = TestDatabase::fresh();
        db = TestDatabase::connect(path);
        kv::rights::LoadCatalogue(catalogue);
    }
    void TearDown() override { db.reset(); }

    int account(const QString& name, int typ, const QVariant& pw = {}, int active = 1, const QString& profil = {})
    {
        return build::account(*db, {.name = name, .typ = typ, .password = pw, .active = active != 0, .profil = profil});
    }
    void member(int group, int child) { build::addMember(*db, group, child); }
    void grant(int accountNr, const QString& id) { build::grantPolicy(*db, accountNr, id); }
    void exec(const char* sql, const QVariantList& params) { kvtest::exec(*db, QString::fromUtf8(sql), params); }
    // Catalogue menu policies that are not granted to everybody.
    QStringList plainMenuIds(int count) const
    {
        QStringList ids;
        for (int i = 0; i < catalogue.Policies.Count() && ids.size() < count; ++i) {
            const auto& p = catalogue.Policies[i];
            if (p.IsMenuItem && !p.DefaultGrant && p.Tag > 0 && !ids.contains(p.ID))
                ids << p.ID;
        }
        return ids;
    }

    QString path;
    std::unique_ptr<kv::fb::Connection> db;
    kv::rights::TOBK_RightManager catalogue;
};

// The fresh database and the shared data module the main window logs in through.
class MainFormDmDb : public MainFormDb {
protected:
    void SetUp() override
    {
        MainFormDb::SetUp();
        dm = QuietSharedDm();
    }
    void TearDown() override
    {
        dm.reset();
        MainFormDb::TearDown();
    }
    std::unique_ptr<kv::TShared_DM> dm;
};

} // namespace kvtest
