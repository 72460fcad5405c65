/*
 * Runs each launcher scenario against a TOBK_LMS that is wired to the fixture data, with callbacks
 * that record what the form does: login checks, termination codes and executed policy indexes. A
 * test opens the form through Execute, drives its widgets with QTest key and mouse events, then
 * checks widget state and the recorded calls. The login check accepts only acceptedPassword and
 * sets AccountNr to match. ScriptedPrompts captures message boxes and answers them in queued
 * order. The last test runs the application event loop itself and then clears the terminating
 * flag, because later tests share the same application.
 */
#include "shell/launcher/Lms.h"
#include "shell/launcher/MenuForm.h"
#include "shell/launcher/MenuFormOptions.h"

#include "core/helpers/GuiHelpers.h"
#include "support/ScriptedPrompts.h"
#include "LauncherFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QAction>
#include <QPointer>
#include <QToolButton>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// The fields hold the string arguments of OnCheckLogin, so a test can check which database and
// which passwords the form passed on.
struct LoginCall {
    QString user, newPassword2, newPassword, dbName, dbPath, password;
};

class MenuFormTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for every test, so profile edits made by one test never reach the
    // next. The data member is declared before lms, so lms is destroyed first while its pointers
    // into data are still valid.
    test::LauncherData data;
    TOBK_LMS lms;
    QList<LoginCall> calls;
    QList<int> terminated;
    QList<int> executed;
    QString acceptedPassword = QStringLiteral("geheim");

    void SetUp() override
    {
        lms.OBK_RightManager = &data.rights;
        lms.OBK_Profiles = &data.profiles;
        lms.LargeImages = data.large;
        lms.SmallImages = data.small;
        // Records codes instead of quitting, so a test can go on after the third failed login.
        lms.OnTerminate = [this](int code) { terminated << code; };
        lms.OnItemExecute = [this](int index) { executed << index; };
        // Two databases are returned, and a detail-line count of 3 makes each entry show name,
        // description and path on separate lines, as the first test expects.
        lms.OnGetDBNames = [](TMenuForm1*, QList<TDatabaseEntry>& entries, int& detailLines) {
            entries << TDatabaseEntry{"Produktion", "Kordavent Produktion", "srv01/3050:/data/kordavent.fdb"}
                    << TDatabaseEntry{"Test", "Kordavent Testsystem", "/tmp/test.fdb"};
            detailLines = 3;
        };
        lms.OnBeforeLogin = [](TOBK_LMS& c) { c.SetUserName("mueller"); };
        lms.OnCheckLogin = [this](TMenuForm1*, const QString& user, bool& loggedIn, const QString& np2,
                                  const QString& np, const QString& dbName, const QString& dbPath,
                                  const QString& password) {
            calls << LoginCall{user, np2, np, dbName, dbPath, password};
            // Only acceptedPassword logs in. AccountNr is set to 7 on success and to -1 otherwise.
            loggedIn = password == acceptedPassword;
            lms.AccountNr = loggedIn ? 7 : -1;
        };
    }

    // Returns the form that Execute created or reused. Tests that use the pointer assert first
    // that it is not null.
    TMenuForm1* open()
    {
        lms.Execute();
        return lms.Form();
    }

    // Return in the password edit is what starts the login in these tests.
    void typePassword(TMenuForm1* form, const QString& password)
    {
        form->PasswordEdit()->setText(password);
        QTest::keyClick(form->PasswordEdit(), Qt::Key_Return);
    }

    // Collects every row's text, including group header rows when grouping is on.
    static QStringList itemTexts(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
};

} // namespace

TEST_F(MenuFormTest, LoginModeShowsTheDatabasesOfTheEventWithDetailLines)
{
    TMenuForm1* form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "KordaMenü");
    EXPECT_TRUE(form->InLoginMode());
    EXPECT_EQ(form->HeaderLabel()->text(), "Anmeldung");
    EXPECT_EQ(itemTexts(form->ItemList()),
              (QStringList{"Produktion\nKordavent Produktion\nsrv01/3050:/data/kordavent.fdb",
                           "Test\nKordavent Testsystem\n/tmp/test.fdb"}));
    // At first only the first database is checked.
    EXPECT_EQ(form->ItemList()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form->ItemList()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form->CategoryList()->count(), 0);
    EXPECT_FALSE(form->PasswordPanel()->isHidden());
    EXPECT_TRUE(form->FilterPanel()->isHidden());
    EXPECT_FALSE(form->ProfileBox()->isEnabled());
    EXPECT_FALSE(form->CustomiseButton()->isEnabled());
    EXPECT_TRUE(form->LoginButton()->isChecked());
    EXPECT_TRUE(form->OpenButton()->isEnabled());
    EXPECT_EQ(form->UserEdit()->text(), "mueller"); // preset by OnBeforeLogin
    // The focus check is skipped if the window is not active, for example when no window manager
    // is present.
    EXPECT_EQ(QApplication::focusWidget() == form->PasswordEdit() || !form->isActiveWindow(), true);

    // The screenshot is saved only when the environment variable is set. It has no effect on the
    // assertions.
    if (const QByteArray dir = qgetenv("KV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        form->resize(520, 640);
        form->grab().save(QString::fromLocal8Bit(dir) + "/launcher-login.png");
    }

    // A click on an entry checks it alone; the login hands over the checked database.
    QTest::mouseClick(form->ItemList()->viewport(), Qt::LeftButton, {},
                      form->ItemList()->visualItemRect(form->ItemList()->item(1)).center());
    EXPECT_EQ(form->ItemList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form->ItemList()->item(1)->checkState(), Qt::Checked);
    // Change mode is switched on so that the two new passwords are passed to the login check.
    form->ChangeButton()->click();
    form->NewPasswordEdit()->setText("neu1");
    form->NewPassword2Edit()->setText("neu2");
    typePassword(form, "geheim");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].user, "mueller");
    EXPECT_EQ(calls[0].password, "geheim");
    EXPECT_EQ(calls[0].newPassword, "neu1");
    EXPECT_EQ(calls[0].newPassword2, "neu2");
    // The database that was checked last, entry 1, is the one handed over, not entry 0.
    EXPECT_EQ(calls[0].dbName, "Test");
    EXPECT_EQ(calls[0].dbPath, "/tmp/test.fdb");
    EXPECT_EQ(lms.DBRealName, "Test");
    EXPECT_TRUE(form->LoggedIn());
    // A successful login switches change mode off again.
    EXPECT_FALSE(form->ChangeButton()->isChecked());
}

TEST_F(MenuFormTest, TypingANewPasswordPushesAendern)
{
    TMenuForm1* form = open();
    EXPECT_FALSE(form->ChangeButton()->isChecked());
    QTest::keyClicks(form->NewPasswordEdit(), "abcd");
    // Typing into the new-password edit switches on change mode by itself.
    EXPECT_TRUE(form->ChangeButton()->isChecked());
}

TEST_F(MenuFormTest, ThirdWrongPasswordEndsTheProgram)
{
    TMenuForm1* form = open();
    kvtest::ScriptedPrompts alerts;
    typePassword(form, "falsch");
    // The attempts left count down from 3. The third failure shows an error and ends the program
    // with a non-zero code, and the check callback is still called on every attempt.
    EXPECT_EQ(form->StatusLabel()->text(), "  Sie haben noch 2 Versuche für die Anmeldung!");
    typePassword(form, "falsch");
    EXPECT_EQ(form->StatusLabel()->text(), "  Sie haben noch 1 Versuche für die Anmeldung!");
    EXPECT_TRUE(terminated.isEmpty());
    EXPECT_TRUE(form->InLoginMode());
    typePassword(form, "falsch");
    ASSERT_EQ(terminated.size(), 1);
    EXPECT_NE(terminated[0], 0);
    EXPECT_EQ(alerts.texts(PromptKind::Error), QStringList{"Die Anwendung wird beendet!"});
    EXPECT_EQ(calls.size(), 3);
}

TEST_F(MenuFormTest, SuccessfulLoginResetsTheFailureCounter)
{
    TMenuForm1* form = open();
    typePassword(form, "falsch");
    typePassword(form, "falsch");
    EXPECT_EQ(form->FailedLogins(), 2);
    typePassword(form, "geheim");
    EXPECT_TRUE(form->LoggedIn());
    EXPECT_EQ(form->FailedLogins(), 0);
    EXPECT_TRUE(terminated.isEmpty());
    // Back to the login ("Anmelden") and two more failures do not end the program.
    lms.SwitchLogin = true;
    form->LoginMode();
    typePassword(form, "falsch");
    typePassword(form, "falsch");
    EXPECT_TRUE(terminated.isEmpty());
}

TEST_F(MenuFormTest, WithoutLoginCheckNobodyGetsIn)
{
    // With no check callback, nobody can log in, even with a plausible password, and the attempt
    // counts as a failure.
    lms.OnCheckLogin = nullptr;
    TMenuForm1* form = open();
    form->UserEdit()->setText("mueller");
    typePassword(form, "mueller");
    EXPECT_FALSE(form->LoggedIn());
    EXPECT_EQ(form->FailedLogins(), 1);
}

TEST_F(MenuFormTest, ExceptionOfTheLoginCheckCountsAsFailure)
{
    // The exception does not leave the form. It counts as one failed login.
    lms.OnCheckLogin = [](TMenuForm1*, const QString&, bool&, const QString&, const QString&, const QString&,
                          const QString&, const QString&) { throw std::runtime_error("Verbindung fehlgeschlagen"); };
    TMenuForm1* form = open();
    typePassword(form, "geheim");
    EXPECT_FALSE(form->LoggedIn());
    EXPECT_EQ(form->FailedLogins(), 1);
}

TEST_F(MenuFormTest, AfterLoginProfilesCategoriesAndEntriesAreShownAndOpened)
{
    // The profile is restored from LastProfileIndex after login, so "Mein Profil" is shown first.
    lms.LastProfileIndex = 1;
    TMenuForm1* form = open();
    typePassword(form, "geheim");
    ASSERT_TRUE(form->LoggedIn());
    EXPECT_FALSE(form->InLoginMode());
    EXPECT_TRUE(form->PasswordPanel()->isHidden());
    EXPECT_FALSE(form->FilterPanel()->isHidden());
    EXPECT_EQ(form->ProfileBox()->count(), 2);
    EXPECT_EQ(form->ProfileBox()->currentText(), "Mein Profil");
    EXPECT_EQ(itemTexts(form->CategoryList()), (QStringList{"Verkauf", "Leer"}));
    EXPECT_EQ(form->HeaderLabel()->text(), "Verkauf");
    EXPECT_EQ(itemTexts(form->ItemList()),
              (QStringList{"VK: Auftrag\nModul VK: Auftrag öffnen", "VK: Kunde\nModul VK: Kunde öffnen"}));

    // Profile 0 and its category; then open the third entry with Enter.
    form->ProfileBox()->setCurrentIndex(0);
    // "Alle" lists four of its seven ids: the test leaves out 060, 070 and 999.
    EXPECT_EQ(form->HeaderLabel()->text(), "Alle");
    EXPECT_EQ(form->ItemList()->count(), 4);
    if (const QByteArray dir = qgetenv("KV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        form->SetGrouping(kGroupBereich);
        form->resize(520, 640);
        form->grab().save(QString::fromLocal8Bit(dir) + "/launcher.png");
        form->SetView(int(TItemView::Symbole));
        form->grab().save(QString::fromLocal8Bit(dir) + "/launcher-symbole.png");
        form->SetGrouping(kGroupNone);
    }
    form->SetView(int(TItemView::Symbole));
    // Entry 2 of "Alle" is "041", which is also policy index 2. Enter executes it and stores the
    // profile, category, item and view as the last places.
    form->SelectEntry(2);
    QTest::keyClick(form->ItemList(), Qt::Key_Return);
    EXPECT_EQ(executed, QList<int>{2}); // policy index of "041"
    EXPECT_EQ(lms.SelectedIndex, 2);
    EXPECT_EQ(lms.LastProfileIndex, 0);
    EXPECT_EQ(lms.LastKategorieIndex, 0);
    EXPECT_EQ(lms.LastItemIndex, 2);
    EXPECT_EQ(lms.LastItemView, int(TItemView::Symbole));
}

TEST_F(MenuFormTest, KeyInTheEntryListStartsTheQuickFilter)
{
    TMenuForm1* form = open();
    typePassword(form, "geheim");
    form->ItemList()->setFocus();
    // A letter key in the list moves into the filter edit in lower case. The filter matches
    // without regard to case, so "uND" matches "Kunde" and "Kundenartikel", and the first match
    // becomes current.
    QTest::keyClick(form->ItemList(), Qt::Key_U);
    EXPECT_EQ(form->FilterEdit()->text(), "u");
    EXPECT_EQ(form->ItemList()->count(), 3);
    QTest::keyClicks(form->FilterEdit(), "ND");
    EXPECT_EQ(itemTexts(form->ItemList()),
              (QStringList{"VK: Kunde\nModul VK: Kunde öffnen", "Kundenartikel\nModul Kundenartikel öffnen"}));
    EXPECT_EQ(form->ItemList()->currentItem()->text(), "VK: Kunde\nModul VK: Kunde öffnen");
    // Enter in the filter moves to the list; Enter there opens the selected entry.
    QTest::keyClick(form->FilterEdit(), Qt::Key_Return);
    QTest::keyClick(form->ItemList(), Qt::Key_Return);
    EXPECT_EQ(executed, QList<int>{1});
}

TEST_F(MenuFormTest, GroupingAndDetailViewShowGroupHeaders)
{
    TMenuForm1* form = open();
    typePassword(form, "geheim");
    form->SetGrouping(kGroupBereich);
    QStringList headers;
    for (int i = 0; i < form->ItemList()->count(); ++i)
        if (form->ItemList()->item(i)->flags() == Qt::NoItemFlags)
            headers << form->ItemList()->item(i)->text();
    // "050" has area 7, past the area list, so it falls under "Ohne Bereich".
    EXPECT_EQ(headers, (QStringList{"Verkauf", "Versand", "Ohne Bereich"}));
    form->SetView(int(TItemView::Detailliste));
    ASSERT_EQ(form->DetailList()->topLevelItemCount(), 3);
    EXPECT_EQ(form->DetailList()->topLevelItem(0)->text(0), "Verkauf");
    EXPECT_EQ(form->DetailList()->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(form->DetailList()->topLevelItem(0)->child(1)->text(1), "Modul VK: Kunde öffnen");
    // Column 2 shows the category name that IndexKategorie selects, here index 2, "Stammdaten".
    EXPECT_EQ(form->DetailList()->topLevelItem(0)->child(1)->text(2), "Stammdaten");
    EXPECT_TRUE(form->DetailList()->isColumnHidden(4));
    EXPECT_EQ(form->DetailList()->headerItem()->text(0), "Titel ");
    EXPECT_EQ(form->SelectedEntryId(), "001");
}

TEST_F(MenuFormTest, CustomisingTheFixedProfileIsRefusedThroughTheButtons)
{
    TMenuForm1* form = open();
    typePassword(form, "geheim");
    ASSERT_EQ(form->Model().ProfileIndex(), 0);
    form->CustomiseButton()->click();
    EXPECT_TRUE(form->Model().Customising());
    EXPECT_TRUE(form->AddButton()->isVisibleTo(form));
    // Deleting is disabled because profile 0 has FixedLayout set.
    EXPECT_FALSE(form->DeleteButton()->isEnabled()); // fixed profile
    kvtest::ScriptedPrompts alerts;
    // The focused list decides what gets added: compare the profile-box focus in the next test,
    // which adds a profile.
    form->CategoryList()->setFocus();
    form->OpenButton()->click(); // "Öffnen" adds an entry while customising
    EXPECT_EQ(alerts.texts(PromptKind::Information).size(), 1);
    EXPECT_TRUE(alerts.texts(PromptKind::Information).value(0).startsWith("Das Profil 'Standard' kann nicht"));
    form->CustomiseButton()->click();
    EXPECT_FALSE(form->Model().Customising());
    EXPECT_FALSE(form->AddButton()->isVisibleTo(form));
}

TEST_F(MenuFormTest, ConfirmedProfileChangesFireOnChangeLayout)
{
    int stored = 0;
    lms.OnChangeLayout = [&] { ++stored; };
    TMenuForm1* form = open();
    typePassword(form, "geheim");
    form->CustomiseButton()->click();
    kvtest::ScriptedPrompts alerts;
    // The queued answers give the new profile its name and then confirm saving when customising
    // ends, which fires OnChangeLayout exactly once.
    alerts.Text("Versand").Yes();
    form->ProfileBox()->setFocus();
    form->AddButton()->click();
    EXPECT_EQ(form->ProfileBox()->count(), 3);
    EXPECT_EQ(form->ProfileBox()->currentText(), "Versand");
    form->CustomiseButton()->click();
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(alerts.texts().last(), "Änderungen speichern?");
}

TEST_F(MenuFormTest, AutoLoginOpensTheStartModule)
{
    lms.AutoLogin = true;
    lms.SetUserName("mueller");
    lms.SetPassword("geheim");
    // AutoModul is matched against policy tags, so "41" starts "041", policy index 2. It is
    // cleared after use, and exactly one login check takes place.
    lms.AutoModul = "41";
    lms.OnBeforeLogin = nullptr;
    lms.Execute();
    EXPECT_EQ(executed, QList<int>{2});
    EXPECT_TRUE(lms.AutoModul.isEmpty());
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(MenuFormTest, ComponentAnswersSysdbaAndModuleGrants)
{
    // The sysdba check ignores case. Module grants are looked up by tag: tag 60 is not granted,
    // and an unknown tag counts as not granted.
    lms.SetUserName("SysDba");
    EXPECT_TRUE(lms.IsSysdba());
    lms.SetUserName("mueller");
    EXPECT_FALSE(lms.IsSysdba());
    EXPECT_TRUE(lms.IsModuleGranted(41));
    EXPECT_FALSE(lms.IsModuleGranted(60));
    EXPECT_FALSE(lms.IsModuleGranted(12345));
}

TEST_F(MenuFormTest, ClosedWindowIsFreedKeepsItsBoundsAndReopensLoggedInAtTheLastPlace)
{
    int closed = 0;
    lms.OnMenuWindowClose = [&] { ++closed; };
    TMenuForm1* form = open();
    typePassword(form, "geheim");
    form->ProfileBox()->setCurrentIndex(1);
    form->CategoryList()->setCurrentRow(0);
    form->SetGrouping(kGroupKategorie);
    form->setGeometry(40, 50, 500, 600);
    QPointer<TMenuForm1> first = form;
    // On a non-static form, opening an entry closes the window, fires OnMenuWindowClose and saves
    // its bounds.
    QTest::keyClick(form->ItemList(), Qt::Key_Return);
    EXPECT_EQ(executed, QList<int>{0});
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(lms.LastBounds.size(), QSize(500, 600));
    // The form is freed through a deferred delete, so pending DeferredDelete events have to be
    // flushed before the guard can go null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()); // not static: freed

    // Reopening restores the profile, category, grouping and size, and the user stays logged in
    // without a new check.
    lms.Execute();
    TMenuForm1* again = lms.Form();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->InLoginMode());
    EXPECT_EQ(again->ProfileBox()->currentText(), "Mein Profil");
    EXPECT_EQ(again->HeaderLabel()->text(), "Verkauf");
    EXPECT_EQ(again->Model().Grouping, kGroupKategorie);
    EXPECT_EQ(again->size(), QSize(500, 600));
    EXPECT_EQ(calls.size(), 1); // no second login
}

TEST_F(MenuFormTest, StaticWindowHidesAndLoginWindowStaysOpen)
{
    lms.StaticForm = true;
    TMenuForm1* form = open();
    // Before login, a static form refuses both close and Escape. After login, Escape hides it but
    // does not free it.
    EXPECT_FALSE(form->close()); // no login yet: stays
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    typePassword(form, "geheim");
    QPointer<TMenuForm1> guard = form;
    QTest::keyClick(form->ItemList(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard.isNull()); // static: kept
    EXPECT_TRUE(executed.isEmpty());
}

TEST_F(MenuFormTest, ExecuteOnAVisibleWindowOnlyRaisesItUnlessAskedAgain)
{
    int before = 0;
    lms.OnBeforeExecute = [&](TMenuForm1*) { ++before; };
    TMenuForm1* form = open();
    EXPECT_EQ(before, 1);
    // While the form is visible, Execute without an argument does not run OnBeforeExecute again.
    // Execute(true) runs it again and returns the form to login mode.
    lms.Execute();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(lms.Form(), form);
    lms.Execute(true);
    EXPECT_EQ(before, 2);
    EXPECT_TRUE(form->InLoginMode());
}

TEST_F(MenuFormTest, SingleSignOnHandsTheOpeningToOnSSO)
{
    int sso = 0;
    // With IsSSO set, OnSSO takes the place of the login: the check is never called and the form
    // opens past login mode.
    lms.IsSSO = true;
    lms.OnSSO = [&] { ++sso; };
    TMenuForm1* form = open();
    EXPECT_EQ(sso, 1);
    EXPECT_FALSE(form->InLoginMode());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(MenuFormTest, OptionsPopupLinkBarAndHeaderButton)
{
    QStringList shortcuts;
    lms.OnSetShortCut = [&](const QString& text) { shortcuts << text; };
    TMenuForm1* form = open();
    typePassword(form, "geheim");

    form->Options()->Popup(form, 0, kGroupNone);
    QListWidget* views = form->Options()->Views();
    // Row 4 of the views popup selects Detailliste, and row 1 of the groupings selects
    // kGroupBereich.
    QTest::mouseClick(views->viewport(), Qt::LeftButton, {}, views->visualItemRect(views->item(4)).center());
    EXPECT_EQ(form->Model().View, TItemView::Detailliste);
    QListWidget* groupings = form->Options()->Groupings();
    QTest::mouseClick(groupings->viewport(), Qt::LeftButton, {},
                      groupings->visualItemRect(groupings->item(1)).center());
    EXPECT_EQ(form->Model().Grouping, kGroupBereich);
    EXPECT_EQ(form->DetailList()->topLevelItem(0)->text(0), "Verkauf");
    form->Options()->hide();

    kvtest::ScriptedPrompts alerts;
    // After the confirmation, the current category's id string is passed to OnSetShortCut, the
    // header is marked, and the profile and category indexes are stored as the shortcut place.
    alerts.Yes();
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == "Symbolleiste")
            b->click();
    EXPECT_EQ(shortcuts, QStringList{"|001|002|041|050|060|070|999"});
    EXPECT_EQ(form->HeaderLabel()->text(), "Alle (Symbolleiste)");
    EXPECT_EQ(lms.ShortCutProfileIndex, 0);
    EXPECT_EQ(lms.ShortCutKategorieIndex, 0);
}

TEST_F(MenuFormTest, EnterInTheNameEditMovesToAnEmptyPasswordElseLogsIn)
{
    TMenuForm1* form = open();
    form->activateWindow();
    form->PasswordEdit()->clear();
    form->UserEdit()->setFocus();
    // Enter in the name edit does not start a login while the password is empty. Once a password
    // is set, the same key logs in.
    QTest::keyClick(form->UserEdit(), Qt::Key_Return);
    EXPECT_TRUE(calls.isEmpty());
    form->PasswordEdit()->setText("geheim");
    QTest::keyClick(form->UserEdit(), Qt::Key_Return);
    EXPECT_EQ(calls.size(), 1);
    EXPECT_TRUE(form->LoggedIn());
}

TEST_F(MenuFormTest, FilterButtonSwitchesToTheAllListAndKeepsTheText)
{
    lms.LastProfileIndex = 1;
    TMenuForm1* form = open();
    typePassword(form, "geheim");
    ASSERT_EQ(form->ProfileBox()->currentText(), "Mein Profil");
    form->FilterEdit()->setText("liefer");
    EXPECT_EQ(form->ItemList()->count(), 0); // not in "Verkauf"
    // The last action of the filter edit switches to profile 0's "Alle" list and keeps the filter
    // text, so "liefer" now finds "Lieferschein".
    const auto actions = form->FilterEdit()->actions();
    ASSERT_FALSE(actions.isEmpty());
    actions.last()->trigger();
    EXPECT_EQ(form->ProfileBox()->currentText(), "Standard");
    EXPECT_EQ(form->HeaderLabel()->text(), "Alle");
    EXPECT_EQ(form->FilterEdit()->text(), "liefer");
    EXPECT_EQ(itemTexts(form->ItemList()), QStringList{"Lieferschein\nModul Lieferschein öffnen"});
}

TEST_F(MenuFormTest, DroppingMovesTheLineAndReloadsWithTheMovedEntrySelected)
{
    lms.LastProfileIndex = 1;
    TMenuForm1* form = open();
    typePassword(form, "geheim");
    // Dropping only works while customising. It rewrites the profile line in data and reloads the
    // list later, so the test waits for the moved entry to come first.
    EXPECT_FALSE(form->DropEntry("002", "001")); // only while customising
    form->CustomiseButton()->click();
    EXPECT_EQ(form->ItemList()->dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_TRUE(form->DropEntry("002", "001"));
    EXPECT_EQ(data.profiles[1].Lines[0], "Verkauf=|002|001");
    QListWidget* list = form->ItemList();
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->count() == 2 && list->item(0)->data(Qt::UserRole) == "002"; }));
    EXPECT_EQ(form->SelectedEntryId(), "002");
    EXPECT_TRUE(form->DropCategory(0, 1));
    // Moving category 0 to row 1 also reloads later, and the moved category stays current.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->CategoryList()->item(0)->text() == "Leer"; }));
    EXPECT_EQ(form->CategoryList()->currentRow(), 1);
    kvtest::ScriptedPrompts alerts;
    alerts.Yes();
    form->CustomiseButton()->click();
    EXPECT_EQ(alerts.texts(), QStringList{"Änderungen speichern?"});
    // Leaving customising asks to save and switches drag and drop off again.
    EXPECT_EQ(form->ItemList()->dragDropMode(), QAbstractItemView::NoDragDrop);
}

TEST_F(MenuFormTest, HeaderButtonTogglesTheHeaderHeight)
{
    TMenuForm1* form = open();
    QToolButton* dots = nullptr;
    for (QToolButton* b : form->findChildren<QToolButton*>())
        if (b->text() == "...")
            dots = b;
    ASSERT_NE(dots, nullptr);
    QWidget* header = dots->parentWidget();
    // Each click on the "..." button switches the header between 64 and 32 pixels high.
    EXPECT_EQ(header->height(), 64);
    dots->click();
    EXPECT_EQ(header->height(), 32);
    dots->click();
    EXPECT_EQ(header->height(), 64);
}

TEST_F(MenuFormTest, WithoutTerminateHandlerTheEventLoopEndsWithANonZeroCode)
{
    lms.OnTerminate = nullptr;
    TMenuForm1* form = open();
    kvtest::ScriptedPrompts alerts;
    // The zero-delay timer makes the three failures happen inside exec. Without OnTerminate, the
    // third failure ends the event loop with code 1.
    QTimer::singleShot(0, form, [&] {
        for (int i = 0; i < 3; ++i)
            typePassword(form, "falsch");
    });
    const int code = QCoreApplication::exec();
    SetApplicationTerminating(false); // the following tests go on with the same application
    EXPECT_EQ(code, 1);
    EXPECT_EQ(alerts.texts(PromptKind::Error), QStringList{"Die Anwendung wird beendet!"});
}
