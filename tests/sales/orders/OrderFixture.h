#pragma once
// The orders rules on a fresh database with the masters the rules read: shipping methods,
// a country with its VAT key, order types. The window transaction is made as a window makes it.
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "sales/orders/AuftragData.h"
#include "support/Builders.h"
#include "support/ScriptedPrompts.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace kvtest {

class OrderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = TestDatabase::fresh();
        db = TestDatabase::connect(path);
        exec(*db, "insert into t_versandart (nr, name, freihaus) values (1, 'Spedition unfrei', 0)");
        exec(*db, "insert into t_versandart (nr, name, freihaus, lkz) values (2, 'Frei Haus', 1, 'A-')");
        exec(*db, "insert into t_steuer (nr, name, wert, gueltig_von, gueltig_bis) values (1, 'MwSt 19%', 19, '01.01.2007', '31.12.2099')");
        exec(*db, "insert into t_steuer (nr, name, wert, gueltig_von, gueltig_bis) values (3, 'USt AT 20%', 20, '01.01.2020', '31.12.2099')");
        exec(*db, "insert into t_laendercode (nr, lkz_intern, lkz, name, steuerkz) values (1, 'D-', 'DE', 'Deutschland', 1)");
        exec(*db, "insert into t_laendercode (nr, lkz_intern, lkz, name, steuerkz, pec_text, pec_wrk2) "
                  "values (2, 'A-', 'AT', 'Österreich', 3, 'Ursprungszeugnis beilegen', 1)");
        for (int art = 0; art <= 8; ++art)
            exec(*db, "insert into t_auftragsart (nr, name) values (?, ?)", {art, QStringLiteral("Art %1").arg(art)});
        connection = std::make_unique<kv::TOBK_Connection>(*db);
        kv::fb::TransactionOptions o;
        o.autoCommit = true;
        o.wait = false;
        transaction = std::make_unique<kv::TOBK_Transaction>(*connection, o);
        rights = {QStringLiteral("001.001."), QStringLiteral("001.100.")};
    }
    void TearDown() override
    {
        data.reset();
        transaction.reset();
        connection.reset();
    }
    kv::sales::orders::TAuftragData& open(kv::sales::orders::OrderUser user = {})
    {
        if (user.userName.isEmpty())
            user.userName = QStringLiteral("DEMO");
        user.hasRight = [this](const QString& r) { return rights.contains(r); };
        data = std::make_unique<kv::sales::orders::TAuftragData>(*connection, *transaction, user);
        data->today = QDate(2026, 3, 11);
        data->Open();
        return *data;
    }
    kv::TOBK_Query& orders() { return data->Orders(); }
    kv::TOBK_Query& positions() { return data->Positions(); }
    bool at(int orderNr) { return orders().locate({QStringLiteral("NR")}, {orderNr}); }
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
    std::unique_ptr<kv::sales::orders::TAuftragData> data;
    QStringList rights;
};

} // namespace kvtest
