// The login's order of steps without the main window: what the window is asked to do, in
// which order, and what the launcher holds afterwards.
#include "MainFormFixture.h"

#include "data/SharedDM.h"
#include "data/profiles/Profiles.h"
#include "data/rights/PasswordStore.h"
#include "shell/launcher/Lms.h"
#include "shell/launcher/MenuForm.h"
#include "shell/mainform/LoginSequence.h"
#include "support/ScriptedPrompts.h"

using kv::mainform::TLoginSequence;
using kv::mainform::TLoginSteps;
using kv::rights::HashPassword;

namespace {

class LoginSequenceDb : public kvtest::MainFormDmDb {
protected:
    // Every step the window is asked for, in order; status texts as "status <text>".
    TLoginSteps recorder()
    {
        // Each callback adds one event; the two that answer questions always answer false.
        TLoginSteps s;
        s.status = [this](const QString& t) { events << QStringLiteral("status ") + t; };
        s.showDatabase = [this](const QString& t) { events << QStringLiteral("database ") + t; };
        s.clearMenus = [this] { events << QStringLiteral("clearMenus"); };
        s.buildMenus = [this](const kv::mainform::TRightsMenus&) { events << QStringLiteral("buildMenus"); };
        s.handOverLinks = [this] {
            events << QStringLiteral("handOver");
            return false;
        };
        s.adminMode = [] { return false; };
        s.loginDone = [this] { events << QStringLiteral("loginDone"); };
        s.afterLogin = [this] { events << QStringLiteral("afterLogin"); };
        s.vfilterChanged = [this] { events << QStringLiteral("vfilter"); };
        s.closeWindows = [this] { events << QStringLiteral("closeWindows"); };
        s.showLauncher = [this] { events << QStringLiteral("showLauncher"); };
        return s;
    }
    // The window's steps without the status texts.
    QStringList windowSteps() const
    {
        // Keeps only the first word of each event, so "database <path>" counts as "database".
        QStringList out;
        for (const QString& e : events)
            if (!e.startsWith(QStringLiteral("status ")))
                out << e.section(u' ', 0, 0);
        return out;
    }

    // Shared by every callback of the recorder; each test clears it before the call it checks.
    QStringList events;
};

} // namespace

TEST_F(LoginSequenceDb, TypedLoginTakesItsStepsInOrderOrStopsAtTheRefusal)
{
    // One menu policy that is not granted to everybody, listed in the account's profile and
    // granted to it.
    const QStringList ids = plainMenuIds(1);
    const int meier = account(QStringLiteral("MEIER"), 0, HashPassword(QStringLiteral("Sommer24")), 1,
                              QStringLiteral("[Mein]\r\nMein=|%1\r\n").arg(ids[0]));
    grant(meier, ids[0]);

    // A refusal calls no window step and shows one prompt; without a database only a status is
    // set; a login takes all five steps in the order listed.
    const struct {
        const char* user;
        const char* password;
        bool withDatabase;
        bool loggedIn;
        QStringList steps;
        QStringList messages;
    } cases[] = {
        {"MEIER", "falsch", true, false, {}, {"Passwort ungültig!"}},
        {"NIEMAND", "Sommer24", true, false, {}, {"Benutzer nicht definiert!"}},
        {"MEIER", "Sommer24", false, false, {}, {}},
        {"MEIER", "Sommer24", true, true, {"database", "clearMenus", "buildMenus", "loginDone", "afterLogin"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password + (c.withDatabase ? "" : " without database"));
        kvtest::ScriptedPrompts alerts;
        kv::TOBK_LMS lms;
        // Preset to a value the login never sets, to see whether the check ran at all.
        lms.AccountNr = 99;
        kv::TOBK_Profiles profiles;
        kv::rights::TOBK_RightManager rights;
        kv::rights::LoadCatalogue(rights);
        TLoginSequence login(lms, profiles, rights, recorder());
        events.clear();

        // Passing no data module is the "no connection" case.
        const bool ok = login.TypedLogin(c.withDatabase ? dm.get() : nullptr,
                                         {QString::fromUtf8(c.user), QString::fromUtf8(c.password), {}, {}, QStringLiteral("Demo")},
                                         path);
        EXPECT_EQ(ok, c.loggedIn) << events.join(u'|').toStdString();
        EXPECT_EQ(windowSteps(), c.steps) << events.join(u'|').toStdString();
        EXPECT_EQ(alerts.texts(), c.messages);
        EXPECT_EQ(login.RightsLoaded(), c.loggedIn);
        if (!c.withDatabase) {
            EXPECT_EQ(events, QStringList{QStringLiteral("status Keine Datenbankverbindung vorhanden.")});
            EXPECT_EQ(lms.AccountNr, 99); // nothing was checked
            continue;
        }
        // A refused check sets the account number to -1.
        EXPECT_EQ(lms.AccountNr, c.loggedIn ? meier : -1);
        EXPECT_EQ(dm->Connected(), c.loggedIn);
        if (c.loggedIn) {
            EXPECT_EQ(lms.UserName(), QStringLiteral("MEIER"));
            // The profiles are the account's and are loaded before the menus are replaced.
            const qsizetype clear = events.indexOf(QStringLiteral("clearMenus"));
            ASSERT_GE(clear, 2);
            EXPECT_EQ(events.mid(clear - 2, 2),
                      (QStringList{QStringLiteral("status  "), QStringLiteral("status Lade Profile...")}));
            EXPECT_TRUE(events.value(0).startsWith(QStringLiteral("status ")));
            EXPECT_TRUE(events.filter(QStringLiteral("database ")).value(0).contains(path));
            EXPECT_TRUE(profiles.SaveToText().contains(ids[0])) << profiles.SaveToText().toStdString();
            EXPECT_TRUE(kv::rights::HasRight(rights, lms.UserName(), ids[0]));

            // Once the rights stand, the single sign-on has nothing left to do.
            events.clear();
            // No event at all: the single sign-on leaves a finished login alone.
            login.SSOLogin(dm.get());
            EXPECT_EQ(events, QStringList{});
        }
        // Each case starts from a disconnected module.
        dm->Disconnect();
    }
}

TEST_F(LoginSequenceDb, LogoutAndDisconnectCloseTheWindowsAndTheConnection)
{
    const QStringList ids = plainMenuIds(1);
    const int meier = account(QStringLiteral("MEIER"), 0, HashPassword(QStringLiteral("Sommer24")));
    grant(meier, ids[0]);
    const struct {
        bool logout;
        QStringList steps;
        bool rightsAfter;
        bool loggedInAfter;
    } cases[] = {
        // Logging in anew: the next login builds its own menus, and the launcher asks for it.
        {true, {"closeWindows", "clearMenus", "showLauncher"}, false, false},
        // Disconnecting keeps the account: its menus and rights stay.
        {false, {"closeWindows"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logout ? "logout" : "disconnect");
        kvtest::ScriptedPrompts alerts;
        kv::TOBK_LMS lms;
        kv::TOBK_Profiles profiles;
        kv::rights::TOBK_RightManager rights;
        kv::rights::LoadCatalogue(rights);
        TLoginSequence login(lms, profiles, rights, recorder());
        ASSERT_TRUE(login.TypedLogin(dm.get(), {QStringLiteral("MEIER"), QStringLiteral("Sommer24"), {}, {}, QStringLiteral("Demo")},
                                     path))
            << alerts.texts().join(u'|').toStdString();
        lms.SetLoggedIn(true); // as the launcher does after a typed login
        ASSERT_TRUE(dm->Connected());

        events.clear();
        if (c.logout)
            login.Logout(dm.get());
        else
            login.Disconnect(dm.get());
        EXPECT_EQ(events, c.steps);
        EXPECT_FALSE(dm->Connected());
        EXPECT_EQ(login.RightsLoaded(), c.rightsAfter);
        EXPECT_EQ(lms.LoggedIn(), c.loggedInAfter);
        // Neither path shows a prompt.
        EXPECT_EQ(alerts.texts(), QStringList{});
    }
}
