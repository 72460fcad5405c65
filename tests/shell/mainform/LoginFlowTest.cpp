/*
 * Runs the login check, the server user name and path checks and CheckUserExists without the main
 * window. LMSCheckLogin works inside a caller's transaction and returns an outcome with the login
 * result, messages, a log line and the account data; it can also store a new password, which lasts
 * only if the caller commits. CheckUserExists makes or changes a server user on a real server and
 * does nothing on the embedded engine.
 */
#include "MainFormFixture.h"

#include "data/rights/PasswordStore.h"
#include "base/Error.h"
#include "shell/mainform/LoginFlow.h"

using namespace kv::mainform;
using kvtest::MainFormDb;
using kv::rights::HashPassword;

TEST_F(MainFormDb, LoginCheckTable)
{
    // Only the first account can log in: the second has type 1 and the third is inactive.
    account(QStringLiteral("MEIER"), 0, HashPassword(QStringLiteral("Sommer24")), 1, QStringLiteral("[Mein]\nA=|001"));
    account(QStringLiteral("VERKAUF"), 1, HashPassword(QStringLiteral("Sommer24")));
    account(QStringLiteral("ALT"), 0, HashPassword(QStringLiteral("Sommer24")), 0);

    struct Case { const char* user; const char* pw; const char* newPw; const char* newPw2; bool loggedIn;
                  const char* firstMessage; bool changed; };
    // Passwords are compared case-sensitively; a new password shorter than 4 characters or with a
    // wrong repetition still logs in, but the first message says the change was not made.
    const Case cases[] = {
        {"NIEMAND", "Sommer24", "", "", false, "Benutzer nicht definiert!", false},
        {"VERKAUF", "Sommer24", "", "", false, "Benutzer nicht definiert!", false},
        {"ALT", "Sommer24", "", "", false, "Benutzer deaktiviert!", false},
        {"MEIER", "sommer24", "", "", false, "Passwort ungültig!", false},
        {"MEIER", "Sommer24", "", "", true, nullptr, false},
        {"MEIER", "Sommer24", "abc", "abc", true,
         "Das Passwort muss mindestens 4 Zeichen enthalten.\n\nDie Passwortänderung wurde NICHT durchgeführt!", false},
        {"MEIER", "Sommer24", "Winter25", "Winter26", true,
         "Die Passwortwiederholung ist nicht korrekt.\n\nDie Passwortänderung wurde NICHT durchgeführt!", false},
    };
    for (const Case& c : cases) {
        // Each case gets its own transaction and none of them commits.
        kv::fb::Transaction tx(*db);
        TLoginInput in{QString::fromUtf8(c.user), QString::fromUtf8(c.pw), QString::fromUtf8(c.newPw),
                       QString::fromUtf8(c.newPw2), QStringLiteral("Demo")};
        const TLoginOutcome out = LMSCheckLogin(tx, in);
        EXPECT_EQ(out.loggedIn, c.loggedIn) << c.user << "/" << c.newPw;
        EXPECT_EQ(out.passwordChanged, c.changed) << c.user;
        if (c.firstMessage)
            EXPECT_EQ(out.messages.value(0), QString::fromUtf8(c.firstMessage)) << c.user;
        else
            EXPECT_TRUE(out.messages.isEmpty()) << out.messages.join(u'|').toStdString();
        if (c.loggedIn) {
            EXPECT_GT(out.accountNr, 0);
            EXPECT_EQ(out.userName, QStringLiteral("MEIER"));
            EXPECT_EQ(out.dbRealName, QStringLiteral("Demo"));
            EXPECT_TRUE(out.profileText.contains(QStringLiteral("A=|001")));
        } else {
            // A refusal gives account number -1 and the log line "<first message> - 4".
            EXPECT_EQ(out.accountNr, -1);
            EXPECT_EQ(out.logLine, QString::fromUtf8(c.firstMessage) + QStringLiteral(" - 4"));
        }
    }
}

TEST_F(MainFormDb, PasswordChangeAtLoginIsStoredAndTheOldOneStopsWorking)
{
    account(QStringLiteral("MEIER"), 0, HashPassword(QStringLiteral("Sommer24")));
    {
        kv::fb::Transaction tx(*db);
        const TLoginOutcome out = LMSCheckLogin(tx, {QStringLiteral("MEIER"), QStringLiteral("Sommer24"),
                                                     QStringLiteral("Winter25"), QStringLiteral("Winter25"), {}});
        EXPECT_TRUE(out.loggedIn);
        EXPECT_TRUE(out.passwordChanged);
        EXPECT_EQ(out.messages.value(0), QStringLiteral("Passwort erfolgreich geändert!"));
        // Committed so the new password is what the next transaction sees.
        tx.commit();
    }
    kv::fb::Transaction tx(*db);
    // The old password no longer works and the new one does.
    EXPECT_FALSE(LMSCheckLogin(tx, {QStringLiteral("MEIER"), QStringLiteral("Sommer24"), {}, {}, {}}).loggedIn);
    EXPECT_TRUE(LMSCheckLogin(tx, {QStringLiteral("MEIER"), QStringLiteral("Winter25"), {}, {}, {}}).loggedIn);
}

TEST(ServerLogin, NamesThatCouldChangeTheStatementAreRefused)
{
    // Letters, digits and underscores pass; an empty name, a space, a quote, a semicolon or 32
    // characters fail.
    EXPECT_TRUE(IsValidServerUserName(QStringLiteral("MEIER")));
    EXPECT_TRUE(IsValidServerUserName(QStringLiteral("K_2")));
    EXPECT_FALSE(IsValidServerUserName(QStringLiteral("")));
    EXPECT_FALSE(IsValidServerUserName(QStringLiteral("X PASSWORD 'a'")));
    EXPECT_FALSE(IsValidServerUserName(QStringLiteral("A;DROP")));
    EXPECT_FALSE(IsValidServerUserName(QStringLiteral("\"SYSDBA\"")));
    EXPECT_FALSE(IsValidServerUserName(QString(32, u'A')));
    // Only the "host/port:path" form counts as a server path; a plain path and a drive-letter path
    // do not.
    EXPECT_TRUE(IsServerPath(QStringLiteral("127.0.0.1/3051:/data/k.fdb")));
    EXPECT_FALSE(IsServerPath(QStringLiteral("/data/k.fdb")));
    EXPECT_FALSE(IsServerPath(QStringLiteral("C:/data/k.fdb")));
}

// The embedded engine checks no logins: the login goes on without making or changing a user,
// even for a name or an empty password the server branch refuses.
TEST_F(MainFormDb, EmbeddedEngineNeedsNoServerLogin)
{
    // Lists the names of the server's security users, trimmed and sorted.
    auto users = [&] {
        QStringList names;
        kv::fb::Transaction tx(*db);
        kv::fb::Cursor c(tx, QStringLiteral("select sec$user_name from sec$users order by 1"));
        while (c.next())
            names << c.asString(0).trimmed();
        return names;
    };
    const QStringList before = users();
    const struct {
        const char* user;
        const char* password;
    } cases[] = {
        {"MEIER", "x"},
        {"MEIER", ""},
        {"X PASSWORD 'a'", "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // True every time, and the list of users stays as it was.
        EXPECT_TRUE(CheckUserExists(*db, QString::fromUtf8(c.user), QString::fromUtf8(c.password)));
        EXPECT_EQ(users(), before);
    }
}

TEST(ServerLogin, CreatesThenChangesTheServerUser)
{
    kvtest::TestServer server;
    const QString file = server.dataFolder() + QStringLiteral("/login.fdb");
    kv::fb::Connection::createDatabase(server.params(file));
    kv::fb::Connection admin(server.params(file));

    // True only when a connection with this user and password opens; a kv::Error counts as false.
    auto canConnect = [&](const QString& user, const QString& pw) {
        kv::fb::ConnectParams p = server.params(file);
        p.user = user;
        p.password = pw;
        try {
            kv::fb::Connection c(p);
            return c.isConnected();
        } catch (const kv::Error&) {
            return false;
        }
    };
    EXPECT_FALSE(canConnect(QStringLiteral("MEIER"), QStringLiteral("Erst'1")));
    // The lower-case name makes the user that then connects as "MEIER"; the quote inside the
    // password is accepted.
    ASSERT_TRUE(CheckUserExists(admin, QStringLiteral("meier"), QStringLiteral("Erst'1")));
    EXPECT_TRUE(canConnect(QStringLiteral("MEIER"), QStringLiteral("Erst'1")));
    // A second call for the same user changes its password instead of failing.
    ASSERT_TRUE(CheckUserExists(admin, QStringLiteral("MEIER"), QStringLiteral("Zweit2")));
    EXPECT_FALSE(canConnect(QStringLiteral("MEIER"), QStringLiteral("Erst'1")));
    EXPECT_TRUE(canConnect(QStringLiteral("MEIER"), QStringLiteral("Zweit2")));
    // A name the validity check refuses gives false.
    EXPECT_FALSE(CheckUserExists(admin, QStringLiteral("X PASSWORD 'a'"), QStringLiteral("b")));
}
