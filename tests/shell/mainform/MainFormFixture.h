#pragma once
// A fresh test database with the policy catalogue and helpers for accounts and grants.
#include "data/rights/Policy.h"
#include "data/rights/PolicyCatalogue.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace kvtest {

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
        kv::fb::Transaction tx(*db);
        kv::fb::Statement st(tx, QStringLiteral("insert into t_lms_account (acc_name, acc_pw, acc_typ, acc_active, acc_profil) "
                                                "values (?, ?, ?, ?, ?) returning nr"));
        st.setParam(0, name);
        st.setParam(1, pw);
        st.setParam(2, typ);
        st.setParam(3, active);
        st.setParam(4, profil.isEmpty() ? QVariant() : QVariant(profil));
        st.execute();
        const int nr = int(st.asInt64(0));
        tx.commit();
        return nr;
    }
    void member(int group, int child) { exec("insert into t_lms_member (acc_master, acc_child) values (?, ?)", {group, child}); }
    void grant(int accountNr, const QString& id)
    {
        exec("insert into t_lms_policy (id, caption) values (?, ?)", {id, id});
        exec("insert into t_lms_permission (account_nr, policy_nr) select ?, max(nr) from t_lms_policy where id=?",
             {accountNr, id});
    }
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

} // namespace kvtest
