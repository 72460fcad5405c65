// Parts of the main window without the window: kept settings, link bar, the account's module
// menus, the link queue, the admin commands, the single sign-on hand-over and help contexts.
#include "core/Config.h"
#include "core/IniFile.h"
#include "data/SSO.h"
#include "data/profiles/Profiles.h"
#include "data/rights/Policy.h"
#include "shell/launcher/Lms.h"
#include "shell/launcher/MenuForm.h"
#include "shell/mainform/ActiveWindow.h"
#include "shell/mainform/AdminMenu.h"
#include "shell/mainform/DeepLinks.h"
#include "shell/mainform/Documents.h"
#include "shell/mainform/LinkBar.h"
#include "shell/mainform/LoginController.h"
#include "shell/mainform/MainFormTexts.h"
#include "shell/mainform/ModuleMenus.h"
#include "shell/mainform/WindowState.h"
#include "support/TempDir.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kv::mainform;

namespace {

QAction* Switch(QObject* owner, const char* name, bool on)
{
    auto* a = new QAction(owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    a->setChecked(on);
    return a;
}

} // namespace

// Round trip through one INI file: SaveWindowState writes the geometry, launcher fields and the
// checked state of each action it is given, and RestoreWindowState reads them back. The restored
// actions start in the opposite checked state, so each passing check proves the value came from
// the file and not from a default.
TEST(WindowState, SettingsComeBackAsTheyWereLeft)
{
    kvtest::TempDir tmp;
    kv::IniFile ini(tmp.file(QStringLiteral("Kordavent.ini")));
    QObject owner;
    kv::TOBK_LMS saved;
    saved.LastProfileIndex = 2;
    saved.LastKategorieIndex = 3;
    saved.LastItemIndex = 17;
    saved.LastItemView = 1;
    saved.LastItemSort = 4;
    saved.ShortCutKategorieIndex = 5;
    saved.ShortCutProfileIndex = 6;
    saved.SetUserName(QStringLiteral("MEIER"));
    // The explicit length of 11 keeps every byte, including the trailing high byte.
    // RestoreWindowState must hand back exactly these bytes.
    const QByteArray geometry("\x01\x02geometry\xff", 11);
    SaveWindowState(ini, geometry, saved,
                    {Switch(&owner, "Act_Modulleiste", false), Switch(&owner, "Skalierung1", true)});

    // The file keeps the names other versions of the program read.
    QFile file(ini.path());
    // The file is read raw, not through IniFile, so the section name and the key spelling are
    // checked as they stand on disk.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const char* line : {"[HauptForm]", "LMS.LastItemIndex=17", "LMS.ShortCutProfileIndex=6", "LMS.UserName=MEIER",
                             "Act_Modulleiste.Checked=0", "Skalierung1.Checked=1"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();

    kv::TOBK_LMS restored;
    QAction* leiste = Switch(&owner, "Act_Modulleiste", true);
    QAction* skalierung = Switch(&owner, "Skalierung1", false);
    // This action was never passed to SaveWindowState, so the file holds no key for it.
    QAction* unknown = Switch(&owner, "act_Linkbar", true);
    // RestoreWindowState returns the geometry bytes and fills the launcher struct and the listed
    // actions in place.
    EXPECT_EQ(RestoreWindowState(ini, restored, {leiste, skalierung, unknown}), geometry);
    EXPECT_EQ(restored.LastProfileIndex, 2);
    EXPECT_EQ(restored.LastKategorieIndex, 3);
    EXPECT_EQ(restored.LastItemIndex, 17);
    EXPECT_EQ(restored.LastItemView, 1);
    EXPECT_EQ(restored.LastItemSort, 4);
    EXPECT_EQ(restored.ShortCutKategorieIndex, 5);
    EXPECT_EQ(restored.ShortCutProfileIndex, 6);
    EXPECT_EQ(restored.UserName(), QStringLiteral("MEIER"));
    EXPECT_FALSE(leiste->isChecked());
    EXPECT_TRUE(skalierung->isChecked());
    EXPECT_TRUE(unknown->isChecked()); // never stored: stays as it is
}

// With nothing written yet, restore returns empty geometry and touches nothing. The presets of -1
// and 9 show that missing keys leave a field as it was rather than resetting it to zero.
TEST(WindowState, AnEmptyFileKeepsTheDefaults)
{
    kvtest::TempDir tmp;
    kv::IniFile ini(tmp.file(QStringLiteral("Kordavent.ini")));
    QObject owner;
    kv::TOBK_LMS lms;
    lms.LastItemSort = -1;
    lms.ShortCutProfileIndex = -1;
    lms.LastItemIndex = 9;
    QAction* on = Switch(&owner, "Act_TabellenLayout", true);
    QAction* off = Switch(&owner, "act_Linkbar", false);
    EXPECT_TRUE(RestoreWindowState(ini, lms, {on, off}).isEmpty());
    EXPECT_EQ(lms.LastItemSort, -1);
    EXPECT_EQ(lms.ShortCutProfileIndex, -1);
    EXPECT_EQ(lms.LastItemIndex, 9);
    EXPECT_TRUE(lms.UserName().isEmpty());
    EXPECT_TRUE(on->isChecked());
    EXPECT_FALSE(off->isChecked());
}

TEST(LinkBar, LauncherCategoryAndGrantedModulesInOrder)
{
    kv::TOBK_Profiles profiles;
    // The profiles text uses CRLF line ends. The second section's second entry has spaces around
    // its value, which the expected "|012|010" shows are trimmed.
    profiles.LoadFromText(QStringLiteral("[Standard]\r\nAlle=|010|011\r\n[Verkauf]\r\nKunden=|010\r\nTäglich= |012|010 \r\n"));
    struct IdsCase {
        int profile;
        int category;
        const char* ids;
    };
    // Indexes are positional: profile 1 is the second section and category 1 its second key. Any
    // index past the end or below zero gives an empty string rather than an error.
    const IdsCase idsCases[] = {
        {0, 0, "|010|011"}, {1, 1, "|012|010"}, {1, 2, ""}, {2, 0, ""}, {-1, 0, ""}, {0, -1, ""},
    };
    for (const IdsCase& c : idsCases)
        EXPECT_EQ(LauncherLinkIds(profiles, c.profile, c.category), QString::fromUtf8(c.ids)) << c.profile << c.category;

    kv::rights::TOBK_RightManager rights;
    struct Row {
        const char* id;
        const char* caption;
        int tag;
        bool granted;
        int image;
    };
    // Row 013 is granted but has tag 0; the first case below shows that such a row never reaches
    // the bar.
    const Row rows[] = {
        {"010", "Kunden", 10, true, 4}, {"011", "Aufträge", 11, true, 5}, {"012", "Geheim", 12, false, 6},
        {"013", "Nur ein Recht", 0, true, -1},
    };
    for (const Row& r : rows) {
        auto& p = rights.Policies.Add();
        p.ID = QString::fromLatin1(r.id);
        p.Caption = QString::fromUtf8(r.caption);
        p.Tag = r.tag;
        p.Granted = r.granted;
        p.ImageIndex = r.image;
    }
    struct EntriesCase {
        const char* ids;
        const char* user;
        const char* captions;
    };
    // Entries follow the order of the ids in the string, not the policy order:
    // "|011|099|010|012|013" gives "Aufträge,Kunden". 099 has no policy and 012 is not granted.
    // The second case passes the admin name in lower case, so the name match ignores case.
    const EntriesCase cases[] = {
        {"|011|099|010|012|013", "MEIER", "Aufträge,Kunden"}, // unknown, not granted, pure right: left out
        {"|012|010", "sysdba", "Geheim,Kunden"},              // SYSDBA holds every right
        {" |010 ", "MEIER", "Kunden"},
        {"", "MEIER", ""},
    };
    for (const EntriesCase& c : cases) {
        QStringList captions;
        for (const TLinkBarEntry& e : LinkBarEntries(QString::fromLatin1(c.ids), rights, QString::fromLatin1(c.user)))
            captions << e.caption;
        EXPECT_EQ(captions.join(u','), QString::fromUtf8(c.captions)) << c.ids << c.user;
    }
    // Each entry carries the matched policy's tag and image index along with its caption.
    const auto entries = LinkBarEntries(QStringLiteral("|011"), rights, QStringLiteral("MEIER"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].tag, 11);
    EXPECT_EQ(entries[0].imageIndex, 5);
}

// Build puts one submenu per group and one for the "Alle" list, then a separator, right after the
// first fixed entry, and reports each submenu through onStatus. Building a second time replaces
// the first build's submenus instead of appending to them. Clear removes them and makes hidden
// fixed entries visible again.
TEST(ModuleMenus, EachLoginReplacesTheAccountsSubmenusInFrontOfTheFixedEntries)
{
    QMenu datei;
    datei.addAction(QStringLiteral("Anmelden"));
    datei.addAction(QStringLiteral("Menü - F6"));
    // This entry is hidden before any build, so the check after Clear shows that Clear makes it
    // visible.
    datei.addAction(QStringLiteral("Beenden"))->setVisible(false);
    TModuleMenus menus(datei);
    QStringList said;
    QList<int> opened;
    menus.onStatus = [&](const QString& text) { said << text; };
    menus.onOpen = [&](int tag) { opened << tag; };

    TRightsMenus rights;
    // The fields are caption, id, tag, shortcut as a combined key value, image index and a flag.
    // Only the second entry sets the flag, and the built submenu below shows a separator just
    // before that entry.
    rights.groups.push_back({QStringLiteral("Verkauf"), {{QStringLiteral("Kunden"), QStringLiteral("010"), 10, 0, -1, false},
                                                       {QStringLiteral("Aufträge"), QStringLiteral("011"), 11,
                                                        (Qt::CTRL | Qt::Key_A).toCombined(), -1, true}}});
    rights.alle = {QStringLiteral("Alle"), {{QStringLiteral("Kunden"), QStringLiteral("010"), 10, 0, -1, false}}};

    // Separators are written as "-" so the expected lists can show where they fall.
    auto texts = [&] {
        QStringList out;
        for (QAction* a : datei.actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    // Two builds in a row stand for two logins; the second must leave the same list, not doubled
    // submenus.
    for (int login = 0; login < 2; ++login) {
        menus.Build(rights);
        EXPECT_EQ(texts(), (QStringList{"Anmelden", "Verkauf", "Alle", "-", "Menü - F6", "Beenden"})) << login;
    }
    EXPECT_EQ(said, (QStringList{"Lade Berechtigung \"Verkauf\"", "Lade Berechtigung \"Alle\"",
                                 "Lade Berechtigung \"Verkauf\"", "Lade Berechtigung \"Alle\""}));

    // Index 1 is the first account submenu, placed right after "Anmelden".
    QMenu* verkauf = datei.actions().value(1)->menu();
    ASSERT_NE(verkauf, nullptr);
    QStringList entries;
    for (QAction* a : verkauf->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries, (QStringList{"Kunden", "-", "Aufträge"}));
    QAction* auftraege = verkauf->actions().last();
    EXPECT_EQ(auftraege->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(auftraege->data().toInt(), 11);
    // Triggering an entry passes its tag, kept in the action's data, to onOpen.
    auftraege->trigger();
    EXPECT_EQ(opened, QList<int>{11});

    // Logging out: the account's submenus go, hidden fixed entries come back.
    menus.Clear();
    EXPECT_EQ(texts(), (QStringList{"Anmelden", "Menü - F6", "Beenden"}));
    EXPECT_TRUE(datei.actions().last()->isVisible());
}

// AddCommandLine keeps only arguments with the link scheme, matched without regard to case, and
// drops options and plain file names. HandOver keeps the queue when the handler refuses or is
// null, empties it when the handler accepts, and never calls a handler for an empty queue.
TEST(LinkQueue, TheCommandLineQueuesOnlyLinksAndAHandOverEmptiesTheQueue)
{
    TLinkQueue queue;
    queue.AddCommandLine({QStringLiteral("--platform"), QStringLiteral("KORDAVENT://Kunden/7"), QStringLiteral("datei.txt"),
                          QStringLiteral("kordavent://Aufträge/12")});
    EXPECT_EQ(queue.Links(), (QStringList{"KORDAVENT://Kunden/7", "kordavent://Aufträge/12"}));

    int offered = 0;
    // The comma expression counts the offer and then refuses it.
    EXPECT_FALSE(queue.HandOver([&](const QStringList&) { return ++offered, false; })); // refused: kept
    EXPECT_EQ(queue.Links().size(), 2);
    EXPECT_FALSE(queue.HandOver(nullptr));
    QStringList taken;
    EXPECT_TRUE(queue.HandOver([&](const QStringList& links) {
        taken = links;
        return true;
    }));
    EXPECT_EQ(taken.size(), 2);
    EXPECT_TRUE(queue.Links().isEmpty());
    // The queue is empty, so this handler is never called and offered stays at the 1 from the
    // first refusal.
    EXPECT_FALSE(queue.HandOver([&](const QStringList&) { return ++offered, true; })); // nothing to hand over
    EXPECT_EQ(offered, 1);
}

TEST(AdminMenu, SystemPasswordIsDescribedNeverShown)
{
    const QString secret = QStringLiteral("Geheim123");
    struct Case {
        QString stored;
        QString text;
    };
    // The three stored states are: nothing stored, a value that cannot be decoded, and a scrambled
    // value. For the scrambled one the text gives only the length, 9, which is the length of the
    // secret. No case may let the plain secret through.
    const Case cases[] = {
        {QString(), QStringLiteral("Kein System-Passwort hinterlegt.")},
        {QStringLiteral("kein-zahlencode"), QStringLiteral("Das System-Passwort kann nicht entschlüsselt werden.")},
        {kv::ScramblePassword(secret), QStringLiteral("System-Passwort ist hinterlegt (9 Zeichen, verschlüsselt).")},
    };
    for (const Case& c : cases) {
        const QString text = SystemPasswordText(c.stored);
        EXPECT_EQ(text, c.text) << c.stored.toStdString();
        EXPECT_FALSE(text.contains(secret));
    }
}

TEST(AdminMenu, TerminalCommandsAsTheStationsReadThem)
{
    EXPECT_EQ(TerminalUpdateRequest(), QStringLiteral("PU  102\r\nDaten-Update durchgeführt!"));
    struct Case {
        const char* input;
        const char* request; // nullptr: nothing is sent
    };
    // TerminalShutdownRequest trims the address and puts it after a fixed, padded prefix with CRLF
    // at the end. An address that is blank after trimming yields no request at all.
    const Case cases[] = {
        {"10.0.0.7", "SD        10.0.0.7\r\n"},
        {"  10.0.0.8 ", "SD        10.0.0.8\r\n"},
        {"   ", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto request = TerminalShutdownRequest(QString::fromLatin1(c.input));
        ASSERT_EQ(request.has_value(), c.request != nullptr) << c.input;
        if (c.request) {
            EXPECT_EQ(*request, QString::fromLatin1(c.request));
        }
    }
}

TEST(RemoteSupport, TheNoticeNamesWorkstationLoginAndServer)
{
    TRemoteSupportInfo info;
    info.computer = QStringLiteral("PC-LAGER");
    info.windowsUser = QStringLiteral("meier");
    info.address = QStringLiteral("10.0.0.7");
    info.user = QStringLiteral("MEIER");
    info.release = QStringLiteral("R2026");
    info.database = QStringLiteral("server:/daten/kv.fdb");
    // Each label is padded with spaces and followed by a tab. The user line ends in "(KV-Login)"
    // unless sso is set.
    EXPECT_EQ(RemoteSupportText(info),
              QStringLiteral("Remote-Support aktiviert für ~~\nComputer   \tPC-LAGER\nWin-User   \tmeier\n"
                             "IP-Adresse \t10.0.0.7~~\nKV-User    \tMEIER (KV-Login)\nRelease    \tR2026\n"
                             "DB-Server  \tserver:/daten/kv.fdb"));
    info.sso = true;
    EXPECT_TRUE(RemoteSupportText(info).contains(QStringLiteral("KV-User    \tMEIER (SSO)\n")));
}

// An active SSO account marks the launcher data as SSO with automatic login and copies the
// account's name, password, filters, profile, start module, database and number. An inactive
// account only switches to the manual login path and keeps the name and number already held.
TEST(SingleSignOn, AnActiveAccountFillsTheLauncherAnInactiveOneKeepsWhatItHolds)
{
    kv::TAccSSO sso;
    sso.active = true;
    sso.userName = QStringLiteral("MEIER");
    sso.password = QStringLiteral("pw");
    sso.profile = QStringLiteral("[Standard]\r\n");
    sso.vertreterFilter = QStringLiteral("12");
    sso.vertreterFilterAll = {QStringLiteral("12"), QStringLiteral("12;14")};
    sso.startModule = QStringLiteral("605");
    sso.database = QStringLiteral("Demo");
    sso.accountNr = 42;
    sso.werksFilter = 2;

    kv::TOBK_LMS lms;
    ApplySSO(lms, sso);
    EXPECT_TRUE(lms.IsSSO);
    EXPECT_TRUE(lms.AutoLogin);
    EXPECT_FALSE(lms.SwitchLogin);
    EXPECT_EQ(lms.AccountNr, 42);
    EXPECT_EQ(lms.UserName(), QStringLiteral("MEIER"));
    EXPECT_EQ(lms.Password(), QStringLiteral("pw"));
    // The list is joined with commas, so {"12", "12;14"} becomes "12,12;14" and the semicolon
    // inside an element stays.
    EXPECT_EQ(lms.UserVFilterAll, QStringLiteral("12,12;14"));
    EXPECT_EQ(lms.UserVertreterFilter, QStringLiteral("12"));
    EXPECT_EQ(lms.UserWerksFilter, 2);
    EXPECT_EQ(lms.Profile, QStringLiteral("[Standard]\r\n"));
    EXPECT_EQ(lms.AutoModul, QStringLiteral("605"));
    EXPECT_EQ(lms.DBRealName, QStringLiteral("Demo"));

    kv::TOBK_LMS typed;
    typed.SetUserName(QStringLiteral("OTTO"));
    typed.AccountNr = 7;
    // active is left at its default, which the checks below treat as an inactive account even
    // though name and number are set.
    kv::TAccSSO none;
    none.userName = QStringLiteral("MEIER");
    none.accountNr = 42;
    ApplySSO(typed, none);
    EXPECT_FALSE(typed.IsSSO);
    EXPECT_FALSE(typed.AutoLogin);
    EXPECT_TRUE(typed.SwitchLogin);
    EXPECT_EQ(typed.UserName(), QStringLiteral("OTTO"));
    EXPECT_EQ(typed.AccountNr, 7);
}

// HelpContextOf walks up from the focused widget to the first ancestor with a usable HelpContext.
// Failing that it falls back to the active window's value, and with neither it returns 0. A focus
// outside any window with a context, and no active window, gives 0.
TEST(HelpContext, TheFocusedControlOrItsNearestParentWinsOverTheWindow)
{
    QWidget window;
    window.setProperty("HelpContext", 100);
    QWidget page(&window);
    QWidget box(&page);
    box.setProperty("HelpContext", 200);
    QWidget edit(&box);
    QWidget plain(&page);
    QWidget other;
    struct Case {
        const QWidget* focus;
        const QWidget* active;
        int context;
    };
    const Case cases[] = {
        {&edit, &window, 200}, {&box, &window, 200}, {&plain, &window, 100}, {nullptr, &window, 100},
        {&other, nullptr, 0},  {nullptr, nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpContextOf(c.focus, c.active), c.context);
    // A negative value does not count: from the edit box the result falls back to the window's
    // 100.
    box.setProperty("HelpContext", -5); // not a context: the window's counts
    EXPECT_EQ(HelpContextOf(&edit, &window), 100);
}

// TopBarView turns the active window's parts into bar settings. Window menus follow anyWindow,
// while the data toolbar and both print buttons need an active window. The height is 56 with the
// data toolbar and 28 without it. The one exception is own tools that hide the data toolbar and
// give a positive panel height, where that height is used. launcherDue holds only when no window
// is open and rights are loaded.
TEST(ActiveWindowView, BarsFollowTheActiveWindowsParts)
{
    struct Case {
        const char* what;
        TActiveWindowParts parts;
        bool windowMenus, dataToolbar;
        int height;
        bool print, tablePrint, launcherDue;
    };
    // The designated initialisers leave every member not named at its default, so each case states
    // only what differs.
    const Case cases[] = {
        {"nothing open before a login", {}, false, false, 28, false, false, false},
        {"nothing open after a login", {.rightsLoaded = true}, false, false, 28, false, false, true},
        {"a data window", {.anyWindow = true, .active = true, .rightsLoaded = true}, true, true, 56, false, false, false},
        // The data panel keeps its two rows even when the window's tools ask for less.
        {"a data window with own tools",
         {.anyWindow = true, .active = true, .ownTools = true, .toolPanelHeight = 40},
         true, true, 56, false, false, false},
        {"own tools without the data toolbar",
         {.anyWindow = true, .active = true, .hideDataToolbar = true, .ownTools = true, .toolPanelHeight = 40},
         true, false, 40, false, false, false},
        {"own tools of no height of their own",
         {.anyWindow = true, .active = true, .hideDataToolbar = true, .ownTools = true},
         true, false, 28, false, false, false},
        {"a height without own tools",
         {.anyWindow = true, .active = true, .hideDataToolbar = true, .toolPanelHeight = 40},
         true, false, 28, false, false, false},
        {"printing and table print",
         {.anyWindow = true, .active = true, .printButton = true, .tablePrint = true},
         true, true, 56, true, true, false},
        // Windows are open but none is active (e.g. all minimised): nothing to print.
        {"open but none active",
         {.anyWindow = true, .printButton = true, .tablePrint = true, .rightsLoaded = true},
         true, false, 28, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TTopBarView v = TopBarView(c.parts);
        EXPECT_EQ(v.windowMenus, c.windowMenus);
        EXPECT_EQ(v.dataToolbar, c.dataToolbar);
        EXPECT_EQ(v.height, c.height);
        EXPECT_EQ(v.print, c.print);
        EXPECT_EQ(v.tablePrint, c.tablePrint);
        EXPECT_EQ(v.launcherDue, c.launcherDue);
    }
}
