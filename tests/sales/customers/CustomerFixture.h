/*
 * Each test gets a fresh database file with the lookup rows that customers refer to, plus a helper
 * that adds a valid customer. open() builds the customer window's data layer on a connection,
 * dataset connection and transaction of its own, separate from the db that tests use for direct
 * SQL. SetUp must run before addCustomer or open, since both use path and db.
 */
#pragma once
// A fresh database with the master rows a customer refers to, the customer window's rules on a
// window transaction, and the prompts double.
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/Connection.h"
#include "sales/customers/KundenData.h"
#include "support/ScriptedPrompts.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace kvtest {

class CustomerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = TestDatabase::fresh();
        db = TestDatabase::connect(path);
        // addCustomer relies on these rows: country 'D-', representative 10, shipping method 1,
        // branch 1 and condition 1.
        for (const char* sql : {
                 "insert into t_laendercode (nr, lkz_intern, lkz, name) values (1, 'D-', 'DE', 'Deutschland')",
                 "insert into t_laendercode (nr, lkz_intern, lkz, name) values (2, 'F-', 'FR', 'Frankreich')",
                 "insert into t_vertreter (nr, name, vtmail) values (10, 'Berger', 'berger@example.org')",
                 "insert into t_vertreter (nr, name, vtmail) values (11, 'Huber', 'kein-mail')",
                 "insert into t_versandart (nr, name) values (1, 'Spedition')",
                 "insert into t_branche (nr, name) values (1, 'Automobil')",
                 "insert into t_konditionen (nr, kondition_text) values (1, '30 Tage netto')",
                 "insert into t_konditionen (nr, kondition_text) values (2, '14 Tage 2 % Skonto')",
                 "insert into t_spedition (nr, name) values (1, 'Schenker')",
                 "insert into t_konzern (nr, name) values (1, 'Konzern AG')",
                 "insert into t_auswahl (nr, id, name) values (1, 1, 'EUR')",
                 "insert into t_auswahl (nr, id, name) values (2, 1, 'DEM')",
             })
            exec(*db, QString::fromLatin1(sql));
    }

    // A customer every check accepts.
    void addCustomer(int nr, int fibu = 0, const QString& name = QStringLiteral("Autoteile Süd GmbH"))
    {
        exec(*db,
             QStringLiteral("insert into t_kunden (nr, name, strasse, plz, ort, lkz, vertreter1, versandart, branche,"
                            " kondition, fibu, telefon) values (?, ?, 'Industriestraße 40', '85055', 'Ingolstadt',"
                            " 'D-', 10, 1, 1, 1, ?, '0841 1234')"),
             {nr, name, fibu});
    }

    // The window's rules on a window transaction of their own connection.
    struct Window {
        // Members are declared so that each one is built from the one above, and unique_ptr
        // members are destroyed in reverse order, so data goes first and db last.
        std::unique_ptr<kv::fb::Connection> db;
        std::unique_ptr<kv::TOBK_Connection> connection;
        std::unique_ptr<kv::TOBK_Transaction> transaction;
        std::unique_ptr<kv::sales::customers::TKundenData> data;
        kv::TOBK_Query& customers() const { return data->Customers(); }
    };

    Window open(int view = 1)
    {
        Window w;
        w.db = TestDatabase::connect(path);
        w.connection = std::make_unique<kv::TOBK_Connection>(*w.db);
        // autoCommit is on, and with wait off a lock conflict is reported at once instead of
        // blocking.
        kv::fb::TransactionOptions o;
        o.autoCommit = true;
        o.wait = false;
        w.transaction = std::make_unique<kv::TOBK_Transaction>(*w.connection, o);
        kv::sales::customers::CustomerUser u = user;
        w.data = std::make_unique<kv::sales::customers::TKundenData>(*w.connection, *w.transaction, u);
        w.data->SetView(view);
        w.data->Open();
        return w;
    }

    kv::sales::customers::CustomerUser user{
        QStringLiteral("MEIER"), {}, false, false, [this](const QString& id) { return rights.contains(id); }};
    QStringList rights{QStringLiteral("002.001.")};
    ScriptedPrompts prompts;
    QString path;
    // Connection for the tests' direct statements, separate from the one each window opens.
    std::unique_ptr<kv::fb::Connection> db;
};

} // namespace kvtest
