// The login over a Firebird server: a database made by kordavent-db create + demo, the typed
// login and single sign-on, each ending on a connection of the account's own server user.
#include "MainFormFixture.h"

#include "core/Config.h"
#include "base/Error.h"
#include "support/ScriptedPrompts.h"
#include "data/SSO.h"
#include "data/SharedDM.h"
#include "data/rights/Policy.h"
#include "data/rights/PasswordStore.h"
#include "data/rights/PolicyCatalogue.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "shell/mainform/MainForm.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString kDemoPassword = QStringLiteral("Server-Test1");

// Runs kordavent-db on a local file (embedded engine); the server opens the file afterwards.
// Empty when it worked, else what went wrong.
QString RunTool(const QString& command, const QString& file)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORDAVENT_SCHEMA_DIR"), kvtest::TestDatabase::schemaDir());
    env.insert(QStringLiteral("KORDAVENT_DEMO_PASSWORD"), kDemoPassword);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KV_BINARY_DIR "/bin/kordavent-db"), {command, file});
    if (!p.waitForFinished(600000))
        return command + QStringLiteral(": did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return command + QStringLiteral(": ") + QString::fromUtf8(p.readAllStandardError());
    return {};
}

QString CurrentUser(kv::fb::Connection& c)
{
    kv::fb::Transaction tx(c);
    kv::fb::Cursor cur(tx, QStringLiteral("select current_user from rdb$database"));
    const QString user = cur.next() ? cur.asString(0).trimmed() : QString();
    tx.commit();
    return user;
}

} // namespace

class ServerLoginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        try {
            server = new kvtest::TestServer;
        } catch (const kv::Error& e) {
            setupError = e.message();
            return;
        }
        file = server->dataFolder() + QStringLiteral("kordavent.fdb");
        setupError = RunTool(QStringLiteral("create"), file);
        if (setupError.isEmpty())
            setupError = RunTool(QStringLiteral("demo"), file);
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(setupError.isEmpty()) << setupError.toStdString();
        path = server->params(file).database;
        // The database entry points at the server; GP1 holds the server's SYSDBA password.
        tmp.write(QStringLiteral("prog/Kordavent.cfg"),
                  QStringLiteral("[Info]\nDatenbanken=Haupt\nGP1=%1\n[Haupt]\nName=Hauptdatenbank\nDataBaseName=%2\n")
                      .arg(kv::ScramblePassword(server->params(file).password), path)
                      .toUtf8());
        kv::AppPaths::setProgramFile(tmp.file(QStringLiteral("prog/kordavent")));
        dm = kvtest::QuietSharedDm();
    }
    void TearDown() override
    {
        dm.reset();
        kv::SetWorkstationUserName({});
        kv::AppPaths::setProgramFile({});
    }
    // One statement as SYSDBA through the server.
    void adminExec(const QString& sql, const QVariantList& params = {})
    {
        kv::fb::Connection admin(server->params(file));
        kv::fb::Transaction tx(admin);
        kv::fb::Statement st(tx, sql);
        for (int i = 0; i < params.size(); ++i)
            st.setParam(i, params[i]);
        st.execute();
        tx.commit();
    }
    // Two catalogue menu policies nobody holds by default.
    static QStringList plainIds()
    {
        kv::rights::TOBK_RightManager catalogue;
        kv::rights::LoadCatalogue(catalogue);
        QStringList ids;
        for (int i = 0; i < catalogue.Policies.Count() && ids.size() < 2; ++i) {
            const auto& p = catalogue.Policies[i];
            if (p.IsMenuItem && !p.DefaultGrant && p.Tag > 0 && !ids.contains(p.ID))
                ids << p.ID;
        }
        return ids;
    }

    static kvtest::TestServer* server;
    static QString file;
    static QString setupError;
    QString path;
    kvtest::TempDir tmp;
    kvtest::ScriptedPrompts alerts;
    std::unique_ptr<kv::TShared_DM> dm;
};

kvtest::TestServer* ServerLoginTest::server = nullptr;
QString ServerLoginTest::file;
QString ServerLoginTest::setupError;

TEST_F(ServerLoginTest, DemoUserLogsInAndLoadsRightsAsItsOwnServerUser)
{
    const QStringList ids = plainIds();
    ASSERT_EQ(ids.size(), 2);
    kv::TMainForm form;

    EXPECT_FALSE(form.LMSCheckLogin(QStringLiteral("DEMO"), {}, {}, QStringLiteral("Haupt"), path, QStringLiteral("falsch")));
    EXPECT_EQ(alerts.texts().value(0), QStringLiteral("Passwort ungültig!"));
    EXPECT_EQ(form.LMS.AccountNr, -1);
    EXPECT_FALSE(form.RightsLoaded());
    EXPECT_FALSE(dm->Connected());

    ASSERT_TRUE(form.LMSCheckLogin(QStringLiteral("DEMO"), {}, {}, QStringLiteral("Haupt"), path, kDemoPassword))
        << alerts.texts().join(u'|').toStdString();
    EXPECT_EQ(alerts.texts().size(), 1) << alerts.texts().join(u'|').toStdString();
    ASSERT_TRUE(dm->Connected());
    EXPECT_EQ(dm->database().params().database, path);
    EXPECT_EQ(CurrentUser(dm->database()), QStringLiteral("DEMO"));
    EXPECT_EQ(form.LMS.UserName(), QStringLiteral("DEMO"));
    EXPECT_EQ(form.LMS.AccountNr, 3);
    EXPECT_TRUE(form.RightsLoaded());
    // DEMO is a member of the group ADMIN: every policy, also those nobody holds by default.
    EXPECT_TRUE(form.HasRight(ids[0]));
    EXPECT_TRUE(form.HasRight(ids[1]));

    // The account's server user reads and writes the business tables itself.
    kv::fb::Transaction tx(dm->database());
    {
        kv::fb::Cursor kunden(tx, QStringLiteral("select count(*) from t_kunden"));
        ASSERT_TRUE(kunden.next());
        EXPECT_GT(kunden.asInt64(0), 0);
    }
    // Its key comes from a generator in the trigger; the rounding is a PSQL function.
    EXPECT_NO_THROW(kv::fb::Statement(tx, QStringLiteral("insert into t_warengruppe (bezeichnung) values ('Serverprobe')")).execute());
    {
        kv::fb::Cursor rounded(tx, QStringLiteral("select f_roundpropper(2.345) from rdb$database"));
        ASSERT_TRUE(rounded.next());
        EXPECT_NEAR(rounded.value(0).toDouble(), 2.35, 1e-9);
    }
    tx.rollback();
}

TEST_F(ServerLoginTest, SingleSignOnReconnectsAsTheAccountsServerUser)
{
    const QStringList ids = plainIds();
    ASSERT_EQ(ids.size(), 2);
    // A user of the group VERKAUF with one grant of its own; its sso entry names "kvserver".
    adminExec(QStringLiteral("insert into t_lms_account (nr, acc_name, acc_typ, acc_active, notiz, acc_profil) "
                             "values (40, 'KVSSO', 0, 1, ?, '[Standard]')"),
              {QStringLiteral("Host=*\nName=kvserver")});
    adminExec(QStringLiteral("insert into t_lms_member (acc_master, acc_child) values (2, 40)"));
    adminExec(QStringLiteral("insert into t_lms_policy (id, caption) values (?, ?)"), {ids[0], ids[0]});
    adminExec(QStringLiteral("insert into t_lms_permission (account_nr, policy_nr) "
                             "select 40, max(nr) from t_lms_policy where id=?"), {ids[0]});

    kv::SetWorkstationUserName(QStringLiteral("kvserver"));
    kv::TMainForm form;
    int done = 0;
    form.OnLoginDone = [&] { ++done; };
    form.LMSBeforeExecute();
    ASSERT_TRUE(form.LMS.IsSSO);
    EXPECT_EQ(form.LMS.UserName(), QStringLiteral("KVSSO"));
    EXPECT_EQ(CurrentUser(dm->database()), QStringLiteral("SYSDBA")); // the account lookup

    // No server user KVSSO exists yet: the first connect fails, the login creates it.
    form.SSOLogin();
    EXPECT_TRUE(form.RightsLoaded()) << alerts.texts().join(u'|').toStdString();
    EXPECT_TRUE(form.LMS.LoggedIn());
    EXPECT_EQ(done, 1);
    ASSERT_TRUE(dm->Connected());
    EXPECT_EQ(dm->database().params().database, path);
    EXPECT_EQ(CurrentUser(dm->database()), QStringLiteral("KVSSO"));
    EXPECT_TRUE(form.HasRight(ids[0]));
    EXPECT_FALSE(form.HasRight(ids[1]));
    EXPECT_TRUE(alerts.texts().isEmpty()) << alerts.texts().join(u'|').toStdString();
}

TEST_F(ServerLoginTest, DatabaseWithoutPrivilegesRefusesTheLoginWithItsReason)
{
    // Built from the scripts alone, as before kordavent-db granted anything: only SYSDBA may
    // read the tables, the account's own server user may not.
    const QString bare = kvtest::TestDatabase::fresh();
    {
        auto db = kvtest::TestDatabase::connect(bare);
        kv::fb::Transaction tx(*db);
        kv::fb::Statement st(tx, QStringLiteral("insert into t_lms_account (acc_name, acc_pw, acc_typ, acc_active) "
                                                "values ('KVOHNE', ?, 0, 1)"));
        st.setParam(0, kv::rights::HashPassword(QStringLiteral("Ohne-Recht1")));
        st.execute();
        tx.commit();
    }
    const QString barePath = server->params(bare).database;
    kv::TMainForm form;
    int done = 0;
    form.OnLoginDone = [&] { ++done; };
    EXPECT_FALSE(form.LMSCheckLogin(QStringLiteral("KVOHNE"), {}, {}, QStringLiteral("Haupt"), barePath,
                                    QStringLiteral("Ohne-Recht1")));
    ASSERT_EQ(alerts.texts().size(), 1);
    EXPECT_TRUE(alerts.texts()[0].contains(QStringLiteral("T_LMS_ACCOUNT"))) << alerts.texts()[0].toStdString();
    EXPECT_FALSE(form.RightsLoaded());
    EXPECT_EQ(form.LMS.AccountNr, -1);
    EXPECT_FALSE(dm->Connected());
    EXPECT_EQ(done, 0);
}
