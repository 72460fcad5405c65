#pragma once
// A fresh database with the authorisation text stored (as a hash), the prompts double and
// the variant's rules built on it.
#include "data/rights/PasswordStore.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Transaction.h"
#include "sales/replace/ReplaceData.h"
#include "support/Builders.h"
#include "support/ScriptedPrompts.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace kvtest {

inline const QString kAuthorisation = QStringLiteral("Ersetzen 2026!");

class ReplaceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = TestDatabase::fresh();
        db = TestDatabase::connect(path);
        kv::fb::Transaction tx(*db);
        kv::rights::SetReplacePricesText(tx, kAuthorisation);
        tx.commit();
    }

    // The rules of a variant, unlocked, with the given columns ticked and their values typed.
    struct Typed {
        kv::sales::replace::List list;
        QString column;
        QString value;
    };
    std::unique_ptr<kv::sales::replace::TReplaceData> rules(kv::sales::replace::Variant variant,
                                                            const QList<Typed>& typed, bool unlock = true)
    {
        auto data = std::make_unique<kv::sales::replace::TReplaceData>(*db, variant);
        for (const Typed& t : typed) {
            const int i = data->IndexOf(t.list, t.column);
            EXPECT_GE(i, 0) << t.column.toStdString();
            if (i < 0)
                continue;
            data->SetTicked(t.list, i, true);
            data->SetValue(t.list, i, t.value);
        }
        if (unlock)
            EXPECT_TRUE(data->SetLegitimation(kAuthorisation));
        return data;
    }

    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        auto other = TestDatabase::connect(path);
        return scalar(*other, sql, params);
    }

    ScriptedPrompts prompts;
    QString path;
    std::unique_ptr<kv::fb::Connection> db;
};

} // namespace kvtest
