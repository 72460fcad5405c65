/*
 * Drives the rights-administration window TKordaAdmin end to end on the demo database. Each test
 * selects an account and an object page, acts through named child widgets or the window's public
 * methods, then checks the window's state against the database or a fresh rights computation.
 * Before every test the fixture adds clerk account 10 as a member of group 2 and runs the window's
 * catalogue copy. Dialogs answer from the fixture's scripted prompts, which are queued before the
 * action that needs them; pendingAnswers of zero confirms every queued answer was used.
 */
#include "shell/modules/Subsystem.h"
#include "AdminFixture.h"

#include "data/rights/LoadRights.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "data/rights/PasswordStore.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "shell/admin/KordaAdmin.h"
#include "shell/modules/ModuleTable.h"
#include "shell/admin/AdminModule.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using kv::admin::TKordaAdmin;
using kv::rights::ObjectPage;

class KordaAdminTest : public admintest::AdminDb {
protected:
    void SetUp() override
    {
        // The base SetUp must run first so that db, conn and catalogue exist before the inserts
        // and the window use them.
        AdminDb::SetUp();
        // A clerk of the demo's sales group (2); not an administrator.
        exec(QStringLiteral("insert into t_lms_account (nr, acc_name, acc_typ, acc_active) values (10, 'MUELLER', 0, 1)"));
        // acc_master is the group (2) and acc_child the member (10); this row is what places the
        // clerk in the sales group.
        exec(QStringLiteral("insert into t_lms_member (nr, acc_master, acc_child) values (10, 2, 10)"));
        // Held in a QPointer so a test that lets the window destroy itself leaves a null pointer,
        // which TearDown then deletes as a no-op.
        window = new TKordaAdmin(*conn, catalogue, {});
        window->show();
        // The catalogue goes into the database through the window's menu entry.
        window->CopyCatalogue();
    }
    void TearDown() override
    {
        // Must run before the base TearDown, because the window works on the connection that the
        // base releases.
        delete window.data();
        AdminDb::TearDown();
    }

    // The rights the login computes for the account.
    bool loginGrants(int account, const QString& user, const QString& id)
    {
        // A separate manager, loaded from the catalogue and then from committed account rights in
        // its own transaction, answers independently of anything the window holds in memory.
        kv::rights::TOBK_RightManager rights;
        kv::rights::LoadCatalogue(rights);
        kv::fb::Transaction tx(*db);
        kv::rights::LoadAccountRights(tx, account, user, rights);
        tx.commit();
        return rights.IsGranted(id);
    }
    bool selectModule(const QString& id)
    {
        // The page is switched before locating, and the boolean reports whether the policy's row
        // was found.
        window->SetPage(ObjectPage::Module);
        return window->LocateObject(policyNr(id));
    }
    // Looks up by objectName and returns null when no such child exists, which some tests assert
    // against.
    template <class T> T* child(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }

    QPointer<TKordaAdmin> window;
};

// Each page's query belongs to the table the rules class names for the page.
TEST_F(KordaAdminTest, ObjectQueriesUseTheRulesClassTables)
{
    // The page number is streamed into the failure message so a mismatch names the page.
    for (ObjectPage page : {ObjectPage::Module, ObjectPage::Reports, ObjectPage::News, ObjectPage::Wiki})
        EXPECT_EQ(window->ObjectQuery(page).TableName(), kv::rights::TKordaAdminData::ObjectTable(page)) << int(page);
}

TEST_F(KordaAdminTest, GrantButtonOnAModuleRowTogglesWhatTheLoginGrants)
{
    ASSERT_GT(policyNr(QStringLiteral("001")), 0);
    ASSERT_TRUE(window->LocateAccount(10));
    ASSERT_TRUE(selectModule(QStringLiteral("001")));
    // Baseline: before the click the clerk has no grant for "001" either directly or through a
    // group.
    EXPECT_FALSE(loginGrants(10, QStringLiteral("MUELLER"), QStringLiteral("001")));
    QPushButton* grant = child<QPushButton>("Einzelfreigabe");
    ASSERT_NE(grant, nullptr);

    // The first click creates the account's own grant; the second click further down removes it
    // again.
    QTest::mouseClick(grant, Qt::LeftButton);
    EXPECT_TRUE(loginGrants(10, QStringLiteral("MUELLER"), QStringLiteral("001")));
    // The page was read again, still on the object, and shows the account's own grant.
    EXPECT_EQ(window->CurrentObjectNr(), policyNr(QStringLiteral("001")));
    EXPECT_TRUE(window->CurrentObject().polAccount);
    // POL_ACCOUNT and ACC_LISTE come from the re-read query; ACC_LISTE carries the holder as a
    // prefixed label, here "USR_" plus the account name.
    EXPECT_EQ(window->ObjectQuery(ObjectPage::Module).value(QStringLiteral("POL_ACCOUNT")).toInt(), 1);
    EXPECT_EQ(window->ObjectQuery(ObjectPage::Module).value(QStringLiteral("ACC_LISTE")).toString(), "USR_MUELLER");
    EXPECT_TRUE(child<QPlainTextEdit>("ObjektText")->toPlainText().contains("Einzelfreigabe erteilt."));
    // The header joins the object's caption with the selected account's name.
    EXPECT_EQ(child<QLabel>("ObjektKopf")->text(), "VK: Auftrag - Setup für \"MUELLER\"");

    QTest::mouseClick(grant, Qt::LeftButton);
    EXPECT_FALSE(loginGrants(10, QStringLiteral("MUELLER"), QStringLiteral("001")));
    EXPECT_FALSE(window->CurrentObject().polAccount);
    EXPECT_TRUE(child<QPlainTextEdit>("ObjektText")->toPlainText().contains("Keine Freigabe erteilt."));
}

TEST_F(KordaAdminTest, TogglingLeavesTheGroupGrantAlone)
{
    // The grant is given to group 2 directly in the database, so the clerk holds it only through
    // membership.
    exec(QStringLiteral("insert into t_lms_permission (account_nr, policy_nr) values (2, ?)"), {policyNr("003")});
    ASSERT_TRUE(window->LocateAccount(10));
    ASSERT_TRUE(selectModule(QStringLiteral("003")));
    EXPECT_TRUE(window->CurrentObject().polMember);
    EXPECT_FALSE(window->CurrentObject().polAccount);
    EXPECT_TRUE(loginGrants(10, QStringLiteral("MUELLER"), QStringLiteral("003")));

    // Double click on the row gives the account its own grant; the button takes it back.
    auto* grid = window->ObjectGrid(ObjectPage::Module);
    // The window must be exposed before visualRect and the viewport geometry give real positions
    // to click at.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    const QModelIndex cell = grid->model()->index(window->ObjectQuery(ObjectPage::Module).currentRow(), 1);
    grid->scrollTo(cell);
    // Guards the clicks below: if the cell's centre were outside the viewport they would land on
    // another row.
    ASSERT_TRUE(grid->viewport()->rect().contains(grid->visualRect(cell).center()));
    // The first click focuses the grid, as a user's would.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    // Two rows: the group's grant and the account's new own grant.
    EXPECT_EQ(read(QStringLiteral("select count(*) from t_lms_permission where policy_nr=?"), {policyNr("003")}).toInt(), 2);
    EXPECT_TRUE(window->CurrentObject().polAccount);
    EXPECT_TRUE(child<QPlainTextEdit>("ObjektText")->toPlainText().contains(
        "Einzelfreigabe erteilt.\nZusätzlich ist eine Gruppenfreigabe erteilt."));
    QTest::mouseClick(child<QPushButton>("Einzelfreigabe"), Qt::LeftButton);
    // Back to one row: the button removed only the account's own grant and left the group's row in
    // place.
    EXPECT_EQ(read(QStringLiteral("select count(*) from t_lms_permission where policy_nr=?"), {policyNr("003")}).toInt(), 1);
    EXPECT_TRUE(window->CurrentObject().polMember);
    EXPECT_FALSE(window->CurrentObject().polAccount);
    EXPECT_TRUE(child<QPlainTextEdit>("ObjektText")->toPlainText().contains("Gruppenfreigabe erteilt."));
}

TEST_F(KordaAdminTest, ListButtonsAndClientFilterChooseTheRows)
{
    // One own grant for the clerk on "001" and one group grant on "002" give the list buttons
    // something to separate.
    exec(QStringLiteral("insert into t_lms_permission (account_nr, policy_nr) values (10, ?)"), {policyNr("001")});
    exec(QStringLiteral("insert into t_lms_permission (account_nr, policy_nr) values (2, ?)"), {policyNr("002")});
    ASSERT_TRUE(window->LocateAccount(10));
    window->SetPage(ObjectPage::Module);
    auto& q = window->ObjectQuery(ObjectPage::Module);
    // Before any list button changes, the page holds one row per catalogue policy.
    const int all = q.rowCount();
    EXPECT_EQ(all, catalogue.Policies.Count());

    // Only "EF": the one own grant; only "GF": the group's.
    struct Case { bool of, ef, gf; QStringList ids; };
    // Each case gives the wanted states of OF, EF and GF and the IDs expected to remain, in order.
    const Case cases[] = {
        {false, true, false, {"001"}},
        {false, false, true, {"002"}},
        {false, true, true, {"001", "002"}},
    };
    for (const Case& c : cases) {
        child<QToolButton>("OF")->setChecked(c.of);
        child<QToolButton>("EF")->setChecked(c.ef);
        // GF is set to the opposite of the wanted state so that the click below flips it to c.gf
        // and re-reads; for example c.gf true is first set false, then clicked to true.
        child<QToolButton>("GF")->setChecked(!c.gf);
        QTest::mouseClick(child<QToolButton>("GF"), Qt::LeftButton); // the click toggles and re-reads
        QStringList ids;
        for (int row = 0; row < q.rowCount(); ++row)
            ids << q.valueAt(row, q.fieldByName("ID").index()).toString();
        EXPECT_EQ(ids, c.ids);
    }
    for (const char* b : {"OF", "EF", "GF"})
        child<QToolButton>(b)->setChecked(true);
    // setChecked alone does not re-read, so the refresh is called explicitly to return to all
    // rows.
    window->RefreshObjects();
    ASSERT_EQ(q.rowCount(), all);

    // Area "Verkauf" (index 1 of the areas, after "Alle Bereiche anzeigen").
    child<QComboBox>("BereichFilter")->setCurrentIndex(2);
    int visible = 0;
    // The area filter hides rows in the view while rowCount stays the same, so visible rows are
    // counted through IsObjectRowHidden.
    for (int row = 0; row < q.rowCount(); ++row)
        visible += window->IsObjectRowHidden(row) ? 0 : 1;
    int verkauf = 0;
    for (int i = 0; i < catalogue.Policies.Count(); ++i)
        verkauf += catalogue.Policies[i].IndexBereich == 1 ? 1 : 0;
    EXPECT_EQ(visible, verkauf);
    // With the account filter as well only "001" stays.
    child<QLineEdit>("AccountFilter")->setText(QStringLiteral("usr_muel"));
    visible = 0;
    for (int row = 0; row < q.rowCount(); ++row)
        if (!window->IsObjectRowHidden(row)) {
            ++visible;
            EXPECT_EQ(q.valueAt(row, q.fieldByName("ID").index()).toString(), "001");
        }
    EXPECT_EQ(visible, 1);
    // Clearing the account filter and resetting the area to entry 0 must leave no row hidden.
    QTest::mouseClick(child<QToolButton>("AccountFilterLeeren"), Qt::LeftButton);
    child<QComboBox>("BereichFilter")->setCurrentIndex(0);
    for (int row = 0; row < q.rowCount(); ++row)
        EXPECT_FALSE(window->IsObjectRowHidden(row));
}

TEST_F(KordaAdminTest, HolderMenuMovesTheAccountList)
{
    // Both the group and the clerk hold "001", so the holder menu has two entries.
    exec(QStringLiteral("insert into t_lms_permission (account_nr, policy_nr) values (2, ?)"), {policyNr("001")});
    exec(QStringLiteral("insert into t_lms_permission (account_nr, policy_nr) values (10, ?)"), {policyNr("001")});
    ASSERT_TRUE(window->LocateAccount(10));
    ASSERT_TRUE(selectModule(QStringLiteral("001")));
    // The caller owns the returned menu; the unique_ptr frees it at the end of the test.
    std::unique_ptr<QMenu> menu(window->HolderMenu());
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (QAction* a : menu->actions())
        names << a->text() + (a->isChecked() ? "*" : "");
    EXPECT_EQ(names, (QStringList{"VERKAUF", "MUELLER*"})); // sorted as GRP_/USR_ labels
    // VERKAUF is a group: the list shows groups to reach it.
    menu->actions().at(0)->trigger();
    // Triggering the group entry selects the group's account, nr 2.
    EXPECT_EQ(window->CurrentAccountNr(), 2);
}

TEST_F(KordaAdminTest, MembershipAddedThroughTheLookupCountsAsGroupGrant)
{
    // acc_typ 1 creates group LAGER (nr 11), which is given policy "032" so that the new
    // membership can be seen in the login rights.
    exec(QStringLiteral("insert into t_lms_account (nr, acc_name, acc_typ, acc_active) values (11, 'LAGER', 1, 1)"));
    exec(QStringLiteral("insert into t_lms_permission (account_nr, policy_nr) values (11, ?)"), {policyNr("032")});
    ASSERT_TRUE(window->LocateAccount(10));
    // The choice answer is queued before the button that opens the choice dialog.
    alerts.Pick("GRP_LAGER");
    QTest::mouseClick(child<QToolButton>("ReferenzZuNeu"), Qt::LeftButton);
    ASSERT_EQ(alerts.captions(kv::PromptKind::Choice), QStringList{"Gleichgestellt zu"});
    // The choices of the first Choice prompt are read as a newline-joined list.
    const QStringList offered = alerts.offered(kv::PromptKind::Choice).first().split(u'\n');
    // Not offered: the account itself and the group it already belongs to.
    EXPECT_FALSE(offered.contains("USR_MUELLER"));
    EXPECT_FALSE(offered.contains("GRP_VERKAUF"));
    EXPECT_TRUE(offered.contains("GRP_LAGER"));
    // The pick wrote a membership row with LAGER as master and the clerk as child.
    EXPECT_EQ(read(QStringLiteral("select count(*) from t_lms_member where acc_master=11 and acc_child=10")).toInt(), 1);
    auto& zu = window->ReferenzZuQuery();
    // All rows are fetched first so that rowCount covers the whole list.
    zu.fetchAll();
    QStringList groups;
    for (int row = 0; row < zu.rowCount(); ++row)
        groups << zu.valueAt(row, zu.fieldByName("ACC_NAME").index()).toString();
    EXPECT_EQ(groups, (QStringList{"LAGER", "VERKAUF"}));
    // The login now grants "032" through the new group, with no own grant involved.
    EXPECT_TRUE(loginGrants(10, QStringLiteral("MUELLER"), QStringLiteral("032")));
}

TEST_F(KordaAdminTest, ClosingWithPendingPrivilegesAndCancelKeepsTheWindowOpen)
{
    // A new user account posted through the account list makes the privileges pending.
    auto& accounts = window->AccountQuery();
    accounts.append();
    // The name is entered in lower case; the check below finds it as 'NEU'.
    accounts.setValue(QStringLiteral("ACC_NAME"), QStringLiteral("neu"));
    // The text answer is queued before post, which consumes it.
    alerts.Text(QStringLiteral("start123"));
    accounts.post();
    // acc_typ 0 marks the new row as a user account, not a group.
    EXPECT_EQ(read(QStringLiteral("select acc_typ from t_lms_account where acc_name='NEU'")).toInt(), 0);
    ASSERT_TRUE(window->Data().PrivilegesPending());

    // Cancel answers the question asked on close, so close returns false and the window stays.
    alerts.Cancel();
    EXPECT_FALSE(window->close());
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(alerts.texts().last(),
              "Es müssen noch Berechtigungen aktiviert werden! Soll die Aktion jetzt durchgeführt werden?");

    // No: the reminder, and the window closes.
    alerts.No();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(alerts.texts().last(), "Bitte holen Sie diese Aktion bald nach.");
    // The window is destroyed by deferred deletion; dispatching DeferredDelete events here makes
    // the QPointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(alerts.pendingAnswers(), 0);
}

TEST_F(KordaAdminTest, ClosingWithoutPendingPrivilegesAsksNothing)
{
    EXPECT_TRUE(window->close());
    // With nothing pending the close shows no prompt at all.
    EXPECT_TRUE(alerts.texts().isEmpty());
}

TEST_F(KordaAdminTest, PasswordDialogProposesNeverShowsAndStoresAHash)
{
    const QString old = QStringLiteral("Alt-Geheim-42");
    {
        kv::fb::Transaction tx(*db);
        // A known password is stored first, so the tests can check that it is replaced and never
        // shown.
        ASSERT_TRUE(kv::rights::SetAccountPassword(tx, 10, old, false));
        tx.commit();
    }
    const QString oldHash = read(QStringLiteral("select acc_pw from t_lms_account where nr=10")).toString();
    ASSERT_TRUE(window->LocateAccount(10));

    // Too short: refused, nothing stored.
    alerts.Text(QStringLiteral("abc"));
    window->ChangePassword();
    EXPECT_EQ(alerts.texts().last(), "Das Passwort muss mindestens 4 Zeichen enthalten.");
    EXPECT_EQ(read(QStringLiteral("select acc_pw from t_lms_account where nr=10")).toString(), oldHash);

    // The box offers a fresh proposal of eight characters from "0".."Y", lower-cased.
    const kvtest::ShownPrompt& box = alerts.shown().at(alerts.shown().size() - 2);
    EXPECT_EQ(box.kind, kv::PromptKind::Input);
    EXPECT_EQ(box.text, "NEUES Passwort akzeptieren oder überschreiben:");
    EXPECT_EQ(box.caption, "Passwort für 'MUELLER' umstellen.");
    ASSERT_EQ(box.defaultText.size(), 8);
    for (QChar ch : box.defaultText)
        EXPECT_TRUE(QStringLiteral("0123456789:;<=>?@abcdefghijklmnopqrstuvwxy").contains(ch)) << int(ch.unicode());

    // An overwritten proposal is stored as a hash of exactly that text.
    alerts.Text(QStringLiteral("Neu-Pass-7"));
    window->ChangePassword();
    const QString stored = read(QStringLiteral("select acc_pw from t_lms_account where nr=10")).toString();
    // The stored value is a hash that verifies against the typed text and no longer against the
    // old password.
    EXPECT_TRUE(kv::rights::IsPasswordHash(stored));
    EXPECT_TRUE(kv::rights::VerifyPassword(stored, QStringLiteral("Neu-Pass-7")));
    EXPECT_FALSE(kv::rights::VerifyPassword(stored, old));

    // The current password never appears in any box, neither in clear nor as its hash.
    for (const kvtest::ShownPrompt& a : alerts.shown())
        for (const QString& t : {a.caption, a.text, a.defaultText}) {
            EXPECT_FALSE(t.contains(old)) << t.toStdString();
            EXPECT_FALSE(t.contains(QStringLiteral("Neu-Pass-7"))) << t.toStdString();
            EXPECT_FALSE(t.contains(QStringLiteral("$argon2"))) << t.toStdString();
        }

    // Groups have no password.
    ASSERT_TRUE(window->LocateAccount(2));
    // Account 2 is a group, so the refusal comes without any input prompt and no queued answer is
    // left.
    window->ChangePassword();
    EXPECT_EQ(alerts.texts().last(), "Gruppen benötigen kein Passwort.");
    EXPECT_EQ(alerts.pendingAnswers(), 0);
}

TEST_F(KordaAdminTest, PrintButtonAndMenuRunTheStoredReports)
{
    QStringList called;
    // The report call is replaced by a recorder, so report IDs are captured instead of run.
    window->CallKordaReport = [&](const QString& id) { called << id; };
    auto* print = child<QToolButton>("Drucken");
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(window->HasPrintButton());
    // Clicking at x 4 hits the main part of the button rather than its menu arrow, which runs
    // "901"; the four menu actions then add 901 to 904.
    QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(4, print->height() / 2));
    for (QAction* a : print->menu()->actions())
        a->trigger();
    EXPECT_EQ(called, (QStringList{"901", "901", "902", "903", "904"}));

    // Without a main window the message says the report centre is missing; nothing is faked.
    window->CallKordaReport = nullptr;
    // Print with no report call installed falls back to the message below.
    window->Print(902);
    EXPECT_EQ(alerts.texts().last(), "Modul KordaReport ist in dieser Version noch nicht verfügbar.");
}

TEST_F(KordaAdminTest, PreviewAndAccountSearch)
{
    window->SetPage(ObjectPage::Module);
    window->Preview();
    // On the module page the preview is refused; on the news page it is reported as not
    // implemented.
    EXPECT_EQ(alerts.texts().last(), "Funktionalität der Vorschau ist deaktiviert wegen SSO.");
    window->SetPage(ObjectPage::News);
    window->Preview();
    EXPECT_EQ(alerts.texts().last(), "Noch nicht implementiert.");

    // The reports page shows the report centre as the selected account would see it.
    struct Centre final : kv::services::IReportCalls {
        QStringList calls;
        void CallKordaReport(const QString&, const QVariantMap&) override {}
        void CustomPreview(const QString&) override {}
        void SetCustomReport(kv::report::PreparedReport) override {}
        void PreviewCentreAs(const QString& name, int nr, const QString& vf, int werk) override
        {
            calls << QStringLiteral("%1 %2 [%3] %4").arg(name).arg(nr).arg(vf).arg(werk);
        }
    };
    window->SetPage(ObjectPage::Reports);
    ASSERT_TRUE(window->LocateAccount(10));
    // Any registered report service is saved here and restored at the end, so the test leaves the
    // registry as it found it.
    const auto previous = kv::services::Find<kv::services::IReportCalls>();
    // With no service registered, the preview takes the missing-module message path.
    kv::services::Withdraw<kv::services::IReportCalls>();
    window->Preview();
    EXPECT_EQ(alerts.texts().last(), "Modul KordaReport ist in dieser Version noch nicht verfügbar.");
    auto centre = std::make_shared<Centre>();
    kv::services::Provide<kv::services::IReportCalls>(centre);
    window->Preview();
    // The clerk is previewed with name MUELLER, nr 10, an empty representative filter and plant 0.
    EXPECT_EQ(centre->calls, QStringList({"MUELLER 10 [] 0"}));
    kv::services::Withdraw<kv::services::IReportCalls>();
    if (previous)
        kv::services::Provide<kv::services::IReportCalls>(previous);

    auto* search = child<QLineEdit>("AccountSuche");
    // "mue" followed by Return selects MUELLER, so the search ignores case and matches a prefix.
    QTest::keyClicks(search, QStringLiteral("mue"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(window->CurrentAccountName(), "MUELLER");
    // A text that matches no account keeps the current selection and selects the search text for
    // retyping.
    search->setText(QStringLiteral("gibtsnicht"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(window->CurrentAccountName(), "MUELLER");
    EXPECT_EQ(search->selectedText(), "gibtsnicht");
}

TEST_F(KordaAdminTest, AccountNoteIsEditedInTheTextEditorAndPosted)
{
    ASSERT_TRUE(window->LocateAccount(10));
    // Cancel answers the first text editor and the note text answers the second, in that order.
    alerts.Cancel().Text(QStringLiteral("SSO=mueller\nZeile 2"));
    auto* grid = window->AccountGrid();
    ASSERT_TRUE(grid->EditLinks.contains("NOTIZ"));
    ASSERT_TRUE(grid->EditLinks.contains("ASS_PERSNR")); // the employee lookup
    // The cancelled editor leaves the account query out of edit state.
    grid->OnEditButton(*grid, QStringLiteral("ACC_VERTRETERFILTER")); // cancelled: nothing changes
    EXPECT_FALSE(window->AccountQuery().isEditing());
    grid->OnEditButton(*grid, QStringLiteral("NOTIZ"));
    EXPECT_EQ(alerts.captions(kv::PromptKind::Text), (QStringList{"Vertreterfilter", "Notiz"}));
    // Both editors were offered empty text, since neither field held a value.
    EXPECT_EQ(alerts.offered(kv::PromptKind::Text), (QStringList{"", ""}));
    ASSERT_TRUE(window->AccountQuery().isEditing());
    // Posting writes the note typed in the editor, line break included.
    window->AccountQuery().post();
    EXPECT_EQ(read(QStringLiteral("select notiz from t_lms_account where nr=10")).toString(), "SSO=mueller\nZeile 2");
    EXPECT_EQ(window->CurrentAccountNr(), 10);
}

TEST_F(KordaAdminTest, FactoryIsRegisteredForTheModuleTable)
{
    // The factory is removed first, so that finding it afterwards shows it was Register that added
    // it.
    kv::UnregisterModuleFactory(QStringLiteral("TKordaAdmin"));
    EXPECT_FALSE(kv::ModuleFactoryOf(QStringLiteral("TKordaAdmin")));
    kv::Subsystem registry;
    kv::admin::Register(registry);
    EXPECT_TRUE(kv::ModuleFactoryOf(QStringLiteral("TKordaAdmin")));
    // Module number 110 in the module table must name this class.
    const kv::ModuleLine* line = kv::ModuleLineOf(110);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->className, "TKordaAdmin");
}

} // namespace
