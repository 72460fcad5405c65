// Single sign-on from the workstation's user name to a logged-in main window.
#include "MainFormFixture.h"

#include "core/Config.h"
#include "support/ScriptedPrompts.h"
#include "data/SSO.h"
#include "data/SharedDM.h"
#include "shell/mainform/MainForm.h"
#include "support/TempDir.h"

#include <QMenu>

using kvtest::MainFormDb;

// Checks that the main window signs a user in from the workstation user name alone, against
// accounts stored in t_lms_account. SetUp writes a configuration next to the program path that
// names one database, Haupt, with the fixture's path and a scrambled password, and points AppPaths
// at that program path. TearDown clears the workstation user name and the program path before the
// base teardown, so no later test inherits them. Each test sets the workstation user, builds a
// TShared_DM with both ports at 0 and then a TMainForm, and inspects the form's LMS state.
class SsoLoginTest : public MainFormDb {
protected:
    void SetUp() override
    {
        MainFormDb::SetUp();
        // The configured DataBaseName is the fixture's path, so a form that signs in can be
        // checked for having connected to exactly that file.
        tmp.write(QStringLiteral("prog/Kordavent.cfg"),
                  QStringLiteral("[Info]\nDatenbanken=Haupt\nGP1=%1\n[Haupt]\nName=Hauptdatenbank\nDataBaseName=%2\n")
                      .arg(kv::ScramblePassword(QStringLiteral("masterkey")), path)
                      .toUtf8());
        kv::AppPaths::setProgramFile(tmp.file(QStringLiteral("prog/kordavent")));
    }
    void TearDown() override
    {
        kv::SetWorkstationUserName({});
        kv::AppPaths::setProgramFile({});
        MainFormDb::TearDown();
    }
    kvtest::TempDir tmp;
    kvtest::ScriptedPrompts alerts;
};

// Without a remembered name the login window offers the workstation user, the same name the
// account lookup compares (it once read the environment with its own precedence).
TEST_F(SsoLoginTest, LoginOffersTheWorkstationUserTheLookupUses)
{
    kv::SetWorkstationUserName(QStringLiteral("kvbuero"));
    kv::WorkstationSettings udp;
    udp.listenPort = 0;
    udp.sendPort = 0;
    kv::TShared_DM dm(udp);
    kv::TMainForm form;
    ASSERT_TRUE(form.LMS.OnBeforeLogin);
    // An empty name is what makes OnBeforeLogin fill in the workstation user; a name already
    // present is kept, as the second call shows.
    form.LMS.SetUserName({});
    form.LMS.OnBeforeLogin(form.LMS);
    EXPECT_EQ(form.LMS.UserName(), QStringLiteral("kvbuero"));
    form.LMS.SetUserName(QStringLiteral("MEIER")); // a remembered name stays
    form.LMS.OnBeforeLogin(form.LMS);
    EXPECT_EQ(form.LMS.UserName(), QStringLiteral("MEIER"));
}

TEST_F(SsoLoginTest, OnlyAnActiveUserAccountNamingTheWorkstationUserLogsIn)
{
    const QStringList ids = plainMenuIds(1);
    // Only this account gets a start menu entry and, below, the right for it, so a successful
    // login can be seen in HasRight.
    const int active = account(QStringLiteral("SSO_AKTIV"), 0, {}, 1, QStringLiteral("[Eigen]\r\nMeine=|%1\r\n").arg(ids[0]));
    // Notes hold Host and Name lines: Host=* allows any computer, and Name carries a comma list of
    // workstation users, here kvsso and weitere. The representative filter 12,14 and plant filter
    // 2 are checked after the lookup.
    exec("update t_lms_account set notiz=?, acc_vertreterfilter=?, acc_werksfilter=2 where nr=?",
         {QStringLiteral("Host=*\nName=kvsso,weitere"), QStringLiteral("12,14"), active});
    grant(active, ids[0]);
    // Each remaining account names its own workstation user in its notes but fails one condition:
    // deactivated, a group account, or bound to a computer that does not exist.
    const int off = account(QStringLiteral("SSO_AUS"), 0, {}, 0);
    exec("update t_lms_account set notiz=? where nr=?", {QStringLiteral("Name=kvaus"), off});
    const int group = account(QStringLiteral("SSO_GRUPPE"), 1);
    exec("update t_lms_account set notiz=? where nr=?", {QStringLiteral("Name=kvgruppe"), group});
    const int otherHost = account(QStringLiteral("SSO_ANDERER_PC"), 0);
    exec("update t_lms_account set notiz=? where nr=?", {QStringLiteral("Host=kein-solcher-rechner\nName=kvfremd"), otherHost});

    struct Case {
        const char* workstationUser;
        bool loggedIn;
    };
    const Case cases[] = {
        {"kvsso", true},
        {"KVSSO", true},     // user names compare without case
        {"weitere", true},   // any name of the list
        {"kvaus", false},    // deactivated account
        {"kvgruppe", false}, // a group account is no login
        {"kvfremd", false},  // only on the named computer
        {"kvunbekannt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workstationUser);
        kv::SetWorkstationUserName(QString::fromLatin1(c.workstationUser));
        kv::WorkstationSettings udp;
        udp.listenPort = 0;
        udp.sendPort = 0;
        kv::TShared_DM dm(udp);
        kv::TMainForm form;
        int done = 0;
        form.OnLoginDone = [&] { ++done; };

        // LMSBeforeExecute does the lookup. On a match it sets IsSSO and AutoLogin and clears
        // SwitchLogin, and on no match it does the reverse, with no rights loaded either way.
        form.LMSBeforeExecute();
        EXPECT_EQ(form.LMS.IsSSO, c.loggedIn);
        EXPECT_EQ(form.LMS.AutoLogin, c.loggedIn);
        EXPECT_EQ(form.LMS.SwitchLogin, !c.loggedIn);
        if (!c.loggedIn) {
            EXPECT_FALSE(form.RightsLoaded());
            // A non-matching lookup must not leave the name of a deactivated or group account in
            // the login window.
            EXPECT_TRUE(form.LMS.UserName() != QStringLiteral("SSO_AUS") &&
                        form.LMS.UserName() != QStringLiteral("SSO_GRUPPE"));
            continue;
        }
        EXPECT_EQ(form.LMS.UserName(), QStringLiteral("SSO_AKTIV"));
        EXPECT_EQ(form.LMS.AccountNr, active);
        // From the stored filter 12,14 only the first entry, 12, ends up in UserVertreterFilter.
        EXPECT_EQ(form.LMS.UserVertreterFilter, QStringLiteral("12"));
        EXPECT_TRUE(form.Plant2Filter());

        // The launcher fires the single sign-on login: no password is typed.
        form.SSOLogin();
        EXPECT_TRUE(form.RightsLoaded());
        EXPECT_TRUE(form.LMS.LoggedIn());
        EXPECT_TRUE(dm.Connected());
        EXPECT_EQ(dm.database().params().database, path);
        EXPECT_TRUE(form.HasRight(ids[0]));
        EXPECT_EQ(done, 1);
        // The representative filter menu is shown once rights are loaded for this account.
        EXPECT_TRUE(form.VFilterMenu()->menuAction()->isVisible());
        // Rights are loaded once: a second call changes nothing.
        form.SSOLogin();
        EXPECT_EQ(done, 1);
        // ScriptedPrompts collects every message box, and a clean single sign-on shows none.
        EXPECT_TRUE(alerts.texts().isEmpty()) << alerts.texts().join(u'|').toStdString();
    }
}
