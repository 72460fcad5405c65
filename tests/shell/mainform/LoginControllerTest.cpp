/*
 * Runs TLoginController's typed login and rights loading on a quiet shared data module, with no
 * window involved. The controller reports progress through its onStatus and onLog callbacks, and
 * TypedLogin returns a result holding whether the login worked, the step it reached, an error text
 * and the account data. Each refusal is logged once as "error - step". LoadRights depends on a
 * connection that a successful TypedLogin left open, and a database failure while loading closes
 * that connection again.
 */
#include "MainFormFixture.h"

#include "base/Error.h"
#include "data/SharedDM.h"
#include "data/rights/PasswordStore.h"
#include "shell/mainform/LoginController.h"

#include "data/profiles/Profiles.h"

using kv::mainform::TLoginController;
using kv::rights::HashPassword;
using kvtest::MainFormDb;

// The typed login on the shared connection, without any window: what it reports, logs and
// leaves connected.
TEST_F(MainFormDb, ControllerTypedLoginReportsLogsAndConnects)
{
    // An active account with a hashed password and a profile text, which a successful login must
    // hand back unchanged.
    const int meier = account(QStringLiteral("MEIER"), 0, HashPassword(QStringLiteral("Sommer24")), 1,
                              QStringLiteral("[Mein]\nA=|001"));
    auto dm = kvtest::QuietSharedDm();
    TLoginController login(*dm);
    QStringList status, logs;
    login.onStatus = [&](const QString& t) { status << t; };
    login.onLog = [&](const QString& t) { logs << t; };

    // Step 5 means logged in, 4 an account refusal and 3 a database file that cannot be opened; an
    // empty error prefix checks only that some error was set.
    const struct {
        const char* user;
        const char* password;
        const char* adminPassword;
        QString databasePath;
        bool loggedIn;
        const char* error; // start of the refusal
        int step;
    } cases[] = {
        {"MEIER", "Sommer24", "masterkey", path, true, "", 5},
        // Without a configured administrator password the typed one opens the file.
        {"MEIER", "Sommer24", "", path, true, "", 5},
        {"MEIER", "falsch", "masterkey", path, false, "Passwort ungültig!", 4},
        {"NIEMAND", "Sommer24", "masterkey", path, false, "Benutzer nicht definiert!", 4},
        {"MEIER", "Sommer24", "masterkey", path + QStringLiteral(".fehlt"), false, "", 3},
        {"MEIER", "Sommer24", "", path + QStringLiteral(".fehlt"), false, "Master-PW konnte nicht gelesen werden. ", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password + "/" + c.databasePath.toStdString());
        status.clear();
        logs.clear();
        const TLoginController::Result r =
            login.TypedLogin({QString::fromUtf8(c.user), QString::fromUtf8(c.password), {}, {}, QStringLiteral("Demo")},
                             c.databasePath, QString::fromUtf8(c.adminPassword));
        EXPECT_EQ(r.loggedIn, c.loggedIn);
        EXPECT_EQ(dm->Connected(), c.loggedIn);
        EXPECT_EQ(r.step, c.step);
        // The connecting status always comes first, whether the login later fails or not.
        EXPECT_EQ(status.value(0), QStringLiteral("Verbindungsaufbau zur Datenbank..."));
        if (c.loggedIn) {
            EXPECT_EQ(r.account.accountNr, meier);
            EXPECT_EQ(r.account.userName, QStringLiteral("MEIER"));
            EXPECT_EQ(r.account.profileText, QStringLiteral("[Mein]\nA=|001"));
            EXPECT_TRUE(logs.isEmpty()) << logs.join(u'|').toStdString();
        } else {
            EXPECT_FALSE(r.error.isEmpty());
            EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(c.error))) << r.error.toStdString();
            // Exactly one log line, for example "Passwort ungültig! - 4".
            EXPECT_EQ(logs, QStringList{QStringLiteral("%1 - %2").arg(r.error).arg(c.step)});
            EXPECT_EQ(status.last(), r.error);
        }
        // Each case starts from a disconnected module.
        dm->Disconnect();
    }
}

// Rights that the database refuses end the login: the error comes up and the shared
// connection is closed.
TEST_F(MainFormDb, ControllerRightsRefusedCloseTheConnection)
{
    const int meier = account(QStringLiteral("MEIER"), 0, HashPassword(QStringLiteral("Sommer24")));
    auto dm = kvtest::QuietSharedDm();
    TLoginController login(*dm);
    QStringList logs;
    login.onLog = [&](const QString& t) { logs << t; };
    ASSERT_TRUE(login.TypedLogin({QStringLiteral("MEIER"), QStringLiteral("Sommer24"), {}, {}, QStringLiteral("Demo")},
                                 path, QStringLiteral("masterkey"))
                    .loggedIn);
    kv::TOBK_Profiles profiles;
    // Loads with an open connection; the "alle" menus hold the policies granted to everybody.
    const auto menus = login.LoadRights(meier, QStringLiteral("MEIER"), false, catalogue, profiles);
    EXPECT_TRUE(dm->Connected());
    EXPECT_FALSE(menus.alle.entries.empty()); // the policies granted to everybody

    // With the permission table gone, the next load fails in the database.
    exec("drop table t_lms_permission", {});
    EXPECT_THROW(login.LoadRights(meier, QStringLiteral("MEIER"), false, catalogue, profiles), kv::Error);
    EXPECT_FALSE(dm->Connected());
    // The refusal is logged once.
    EXPECT_EQ(logs.size(), 1);
}
