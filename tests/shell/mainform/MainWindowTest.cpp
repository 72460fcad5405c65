/*
 * Drives a whole kv::TMainForm through the login against the fixture database and checks what the
 * login leaves behind. Each test first sets up accounts, group memberships, grants and group
 * profiles with the fixture helpers, then calls LMSCheckLogin. After that it inspects rights,
 * menus, footer lights, deep links, the link bar and the stored profile. Alerts go to a
 * ScriptedPrompts recorder, so a test can assert the exact texts and print them when a login
 * fails. The first test also closes the form and reads t_kv_coverage to see the usage rows written
 * for what it used.
 */
#include "MainFormFixture.h"

#include "support/ScriptedPrompts.h"
#include "data/SharedDM.h"
#include "data/rights/PasswordStore.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "shell/mainform/MainForm.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>


namespace {

// Returns the submenu of the first action whose text equals title. Actions without a menu are
// skipped, and nullptr comes back when nothing matches.
QMenu* SubMenu(QMenu* menu, const QString& title)
{
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return nullptr;
}

} // namespace

class MainWindowDb : public kvtest::MainFormDmDb {};

TEST_F(MainWindowDb, LoginBuildsTheMenusAndEachLoginReplacesThem)
{
    kvtest::ScriptedPrompts alerts;
    const QStringList ids = plainMenuIds(2);
    // The group's profile text holds one category, Verkauf, listing ids[0]. The login turns it
    // into the Verkauf submenu counted below.
    const int verkauf = account(QStringLiteral("VERKAUF"), 1, {}, 1, QStringLiteral("[Verkauf]\r\nVerkauf=|%1\r\n").arg(ids[0]));
    const int user = account(QStringLiteral("MEIER"), 0, kv::rights::HashPassword(QStringLiteral("Sommer24")));
    member(verkauf, user);
    // Only ids[0] is granted, and only through the group membership, so ids[1] must stay without
    // right.
    grant(verkauf, ids[0]);

    kv::TMainForm form;
    int done = 0;
    form.OnLoginDone = [&] { ++done; };
    // A wrong password fails before anything is connected. It raises one alert, leaves AccountNr
    // at -1 and keeps the shared data module disconnected.
    EXPECT_FALSE(form.LMSCheckLogin(QStringLiteral("MEIER"), {}, {}, QStringLiteral("Demo"), path, QStringLiteral("falsch")));
    EXPECT_EQ(alerts.texts().value(0), QStringLiteral("Passwort ungültig!"));
    EXPECT_EQ(form.LMS.AccountNr, -1);
    EXPECT_FALSE(dm->Connected());

    // Two successful logins on the same form prove that the second one replaces the Alle and
    // Verkauf submenus instead of adding a copy. The counts must stay 1 in both rounds.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(form.LMSCheckLogin(QStringLiteral("MEIER"), {}, {}, QStringLiteral("Demo"), path, QStringLiteral("Sommer24")))
            << alerts.texts().join(u'|').toStdString();
        EXPECT_EQ(form.LMS.UserName(), QStringLiteral("MEIER"));
        EXPECT_TRUE(form.RightsLoaded());
        EXPECT_TRUE(form.HasRight(ids[0]));
        EXPECT_FALSE(form.HasRight(ids[1]));
        int alle = 0, gruppe = 0;
        for (QAction* a : form.DateiMenu()->actions()) {
            alle += a->menu() && a->text() == QStringLiteral("Alle");
            gruppe += a->menu() && a->text() == QStringLiteral("Verkauf");
        }
        EXPECT_EQ(alle, 1);
        EXPECT_EQ(gruppe, 1);
    }
    // Three login attempts were made, one failed and two succeeded, yet the callback ran only
    // once.
    EXPECT_EQ(done, 1); // the splash goes once
    QMenu* alleMenu = SubMenu(form.DateiMenu(), QStringLiteral("Alle"));
    ASSERT_NE(alleMenu, nullptr);
    bool found = false;
    for (QAction* a : alleMenu->actions())
        found = found || a->text() == catalogue.PolicyOfID(ids[0])->Caption;
    EXPECT_TRUE(found);

    // Status buttons and usage statistics at close.
    form.Footer().Lights.Set(0, QStringLiteral("2 EDI-Dateien"));
    // A text on light 0 becomes the EDI button's tooltip and turns it orange. Clearing the light
    // brings back the default tooltip.
    EXPECT_EQ(form.Footer().Button(kv::mainform::TStatusType::Edi)->toolTip(), QStringLiteral("2 EDI-Dateien"));
    EXPECT_TRUE(form.Footer().Button(kv::mainform::TStatusType::Edi)->styleSheet().contains(QStringLiteral("#ff8040")));
    form.Footer().Lights.Set(0, {});
    EXPECT_EQ(form.Footer().Button(kv::mainform::TStatusType::Edi)->toolTip(), QStringLiteral("Keine EDI-Daten."));

    // Deep links: a granted module is opened, another one is not.
    QList<int> opened;
    form.ModuleOpener = [&](int tag, const QStringList&) { opened << tag; };
    const auto* granted = catalogue.PolicyOfID(ids[0]);
    const auto* refused = catalogue.PolicyOfID(ids[1]);
    // The refused link is queued first, so the check also shows that it is dropped without
    // blocking the granted link behind it. OpenPendingLinks returns only the tags it opened.
    form.Links().Add(QStringLiteral("kordavent://%1/7").arg(refused->Caption));
    form.Links().Add(QStringLiteral("kordavent://%1/7").arg(granted->Caption));
    EXPECT_EQ(form.OpenPendingLinks(), QList<int>{form.RightManager.PolicyOfID(ids[0])->Tag});
    EXPECT_EQ(opened.size(), 1);

    // A report without the report subsystem says so, and still counts as used.
    form.ModuleOpener = nullptr;
    // Precondition: no IReportCalls service is registered, so CallKordaReport can only fall back
    // to the alert.
    ASSERT_EQ(kv::services::Find<kv::services::IReportCalls>(), nullptr);
    form.CallKordaReport(QStringLiteral("42"));
    EXPECT_EQ(alerts.texts().last(), QStringLiteral("Modul KordaReport ist in dieser Version noch nicht verfügbar."));

    form.resize(1100, 700);
    form.show();
    QApplication::processEvents();
    // The screenshot is only written to the build folder and is not compared with anything.
    form.grab().save(QStringLiteral(KV_BINARY_DIR "/mainwindow.png"));
    form.close();
    // After close, the coverage rows must come in this order: type 0 with the tag of the module
    // opened by the link, type 1 with report 42, then a row 9/-11.
    kv::fb::Transaction tx(*db);
    kv::fb::Cursor c(tx, QStringLiteral("select cov_typ, cov_nr from t_kv_coverage order by nr"));
    QStringList rows;
    while (c.next())
        rows << QStringLiteral("%1/%2").arg(c.asInt64(0)).arg(c.asInt64(1));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("0/%1").arg(granted->Tag), QStringLiteral("1/42"), QStringLiteral("9/-11")}));
}

TEST_F(MainWindowDb, LinkBarShowsTheGrantedModulesOfTheChosenCategory)
{
    kvtest::ScriptedPrompts alerts;
    const QStringList ids = plainMenuIds(2);
    const int user = account(QStringLiteral("LINK"), 0, kv::rights::HashPassword(QStringLiteral("Linkbar1")));
    grant(user, ids[0]);
    kv::TMainForm form;
    ASSERT_TRUE(form.LMSCheckLogin(QStringLiteral("LINK"), {}, {}, QStringLiteral("Demo"), path, QStringLiteral("Linkbar1")))
        << alerts.texts().join(u'|').toStdString();
    QList<int> opened;
    form.ModuleOpener = [&](int tag, const QStringList&) { opened << tag; };

    // The launcher hands over the IDs of the category; a module without the right is left out.
    form.LMS.OnSetShortCut(QStringLiteral("|%1|%2").arg(ids[1], ids[0]));
    ASSERT_EQ(form.LinkBar()->actions().size(), 1);
    QAction* link = form.LinkBar()->actions().first();
    EXPECT_EQ(link->text(), catalogue.PolicyOfID(ids[0])->Caption);
    EXPECT_FALSE(form.LinkBar()->isHidden());
    link->trigger();
    EXPECT_EQ(opened, QList<int>{catalogue.PolicyOfID(ids[0])->Tag});

    // Switched off in the options, or no category: no bar.
    form.findChild<QAction*>(QStringLiteral("act_Linkbar"))->setChecked(false);
    EXPECT_TRUE(form.LinkBar()->isHidden());
    form.findChild<QAction*>(QStringLiteral("act_Linkbar"))->setChecked(true);
    EXPECT_FALSE(form.LinkBar()->isHidden());
    form.LMS.OnSetShortCut(QString());
    EXPECT_TRUE(form.LinkBar()->isHidden());
}

TEST_F(MainWindowDb, ConfirmedProfileChangesAreStoredWithTheAccount)
{
    kvtest::ScriptedPrompts alerts;
    const QStringList ids = plainMenuIds(1);
    const int user = account(QStringLiteral("PROFIL"), 0, kv::rights::HashPassword(QStringLiteral("Profil12")));
    kv::TMainForm form;
    ASSERT_TRUE(form.LMSCheckLogin(QStringLiteral("PROFIL"), {}, {}, QStringLiteral("Demo"), path, QStringLiteral("Profil12")))
        << alerts.texts().join(u'|').toStdString();
    kv::TOBK_ProfileItem& own = form.Profiles.Add(QStringLiteral("Mein Profil"));
    own.Lines << QStringLiteral("Täglich=|%1").arg(ids[0]);
    // OnChangeLayout writes the form's profiles into the account's acc_profil column. The test
    // parses that text back and compares the last profile.
    form.LMS.OnChangeLayout();

    kv::fb::Transaction tx(*db);
    kv::fb::Cursor c(tx, QStringLiteral("select acc_profil from t_lms_account where nr=%1").arg(user));
    ASSERT_TRUE(c.next());
    kv::TOBK_Profiles stored;
    stored.LoadFromText(c.asString(0));
    ASSERT_EQ(stored.Count(), form.Profiles.Count());
    EXPECT_EQ(stored[stored.Count() - 1].Caption, QStringLiteral("Mein Profil"));
    EXPECT_EQ(stored[stored.Count() - 1].Lines, QStringList{QStringLiteral("Täglich=|%1").arg(ids[0])});
    EXPECT_TRUE(alerts.texts().isEmpty()) << alerts.texts().join(u'|').toStdString();
}
