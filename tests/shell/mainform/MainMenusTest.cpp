// The main window's menu bar without the window: which entry runs which command, the keys,
// which menus show before a login, with windows and after a login, and "Vertreterfilter".
#include "shell/mainform/MainMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace kv::mainform;

namespace {

// Each command adds its name to calls; commands that take a flag add it as 0 or 1.
struct Recorder {
    QStringList calls;
    TMenuCommands commands()
    {
        TMenuCommands c;
        // The name pointer comes from a string literal, so it stays valid for every later call.
        auto note = [this](const char* name) { return [this, name] { calls << QString::fromLatin1(name); }; };
        c.showLauncher = note("launcher");
        c.printScreen = note("printScreen");
        c.print = note("print");
        c.printTable = note("printTable");
        c.quit = note("quit");
        c.search = note("search");
        c.cascade = note("cascade");
        c.tile = note("tile");
        c.closeAll = note("closeAll");
        c.fontLarger = note("fontLarger");
        c.scalingChanged = note("scaling");
        c.moduleBar = [this](bool on) { calls << QStringLiteral("moduleBar %1").arg(on); };
        c.linkBar = note("linkBar");
        c.recordInfo = [this](bool on) { calls << QStringLiteral("recordInfo %1").arg(on); };
        c.showSql = [this](bool full) { calls << QStringLiteral("sql %1").arg(full); };
        c.coverage = note("coverage");
        c.help = note("help");
        c.documentation = note("documentation");
        c.programInfo = note("programInfo");
        c.remoteSupport = note("remoteSupport");
        c.vertreterFilter = [this](const QString& f) { calls << QStringLiteral("filter ") + f; };
        return c;
    }
};

// Matches the full title with its "&" marker; nullptr when no menu has the title.
QMenu* MenuTitled(QMenuBar& bar, const QString& title)
{
    for (QAction* a : bar.actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

// Matches the full entry text with its "&" marker; nullptr when the menu has no such entry.
QAction* Entry(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// With visibleOnly, a menu counts only while its menu action is visible.
QStringList Titles(const QMenuBar& bar, bool visibleOnly)
{
    QStringList out;
    for (QAction* a : bar.actions())
        if (!visibleOnly || a->isVisible())
            out << a->text();
    return out;
}

} // namespace

TEST(MainMenus, MenusComeInTheirOrderAndOnlyTheAlwaysUsedOnesShowBeforeALogin)
{
    QMenuBar bar;
    Recorder r;
    TMainMenus menus(bar, r.commands());
    EXPECT_EQ(Titles(bar, false), (QStringList{"&Datei", "&Bearbeiten", "&Datensatz", "&Tabelle", "&Fenster", "&Optionen",
                                               "Vertreterfilter", "&Admin", "&Hilfe"}));
    // Before any login the option, "Vertreterfilter" and admin menus are hidden, while the window
    // menus still show.
    EXPECT_EQ(Titles(bar, true),
              (QStringList{"&Datei", "&Bearbeiten", "&Datensatz", "&Tabelle", "&Fenster", "&Hilfe"}));
    // The fixed "Datei" entries are marked so the account's submenus leave them in place.
    for (QAction* a : menus.Datei()->actions())
        EXPECT_EQ(a->data().toInt(), 1) << a->text().toStdString();
}

TEST(MainMenus, EachEntryRunsItsCommandAndCarriesItsKey)
{
    struct Case {
        const char* menu;
        const char* entry;
        const char* call;
        QKeySequence key;
    };
    // "Modulleiste" starts checked, so triggering it unchecks it and the command gets false:
    // "moduleBar 0"; the two SQL entries call the same command with 0 and 1.
    const Case cases[] = {
        {"&Datei", "An&melden", "launcher", {}},
        {"&Datei", "Menü - F6", "launcher", QKeySequence(Qt::Key_F6)},
        {"&Datei", "&Bildschirm drucken", "printScreen", {}},
        {"&Datei", "&Drucken", "print", QKeySequence(Qt::Key_F8)},
        {"&Datei", "&Tabellendruck", "printTable", {}},
        {"&Datei", "&Beenden", "quit", {}},
        {"&Bearbeiten", "&Schnellsuche", "search", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"&Fenster", "&Überlappend", "cascade", {}},
        {"&Fenster", "&Nebeneinander", "tile", {}},
        {"&Fenster", "&Alle schließen", "closeAll", {}},
        {"&Optionen", "Font Groß", "fontLarger", {}},
        {"&Optionen", "Skalierung", "scaling", {}},
        {"&Optionen", "Modulleiste", "moduleBar 0", {}},
        {"&Optionen", "Linkbar", "linkBar", {}},
        {"&Optionen", "&Datensatz-Info", "recordInfo 0", {}},
        {"&Optionen", "&SQL-Text", "sql 0", {}},
        {"&Optionen", "SQL-Text vollst.", "sql 1", {}},
        {"&Optionen", "Coverage...", "coverage", {}},
        {"&Hilfe", "Hilfe", "help", QKeySequence(Qt::Key_F1)},
        {"&Hilfe", "Dokumentation", "documentation", {}},
        {"&Hilfe", "&Programminfo", "programInfo", {}},
        {"&Hilfe", "Remote-Support", "remoteSupport", {}},
    };
    QMenuBar bar;
    Recorder r;
    TMainMenus menus(bar, r.commands());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " / " + c.entry);
        QMenu* menu = MenuTitled(bar, QString::fromUtf8(c.menu));
        ASSERT_NE(menu, nullptr);
        QAction* a = Entry(menu, QString::fromUtf8(c.entry));
        ASSERT_NE(a, nullptr);
        // An entry listed without a key must have none, so no stray shortcut is accepted.
        EXPECT_EQ(a->shortcut(), c.key);
        // Cleared each time so that every trigger must give exactly one call.
        r.calls.clear();
        a->trigger();
        EXPECT_EQ(r.calls, QStringList{QString::fromUtf8(c.call)});
    }
}

TEST(MainMenus, SwitchesStartOnAndKeepTheNamesTheStoredStateUses)
{
    QMenuBar bar;
    Recorder r;
    TMainMenus menus(bar, r.commands());
    const std::pair<QAction*, const char*> switches[] = {{menus.Skalierung(), "Skalierung1"},
                                                          {menus.TabLayout(), "Act_TabellenLayout"},
                                                          {menus.Modulleiste(), "Act_Modulleiste"},
                                                          {menus.LinkbarSwitch(), "act_Linkbar"}};
    // Each switch keeps its object name, can be checked and starts checked.
    for (const auto& [action, name] : switches) {
        SCOPED_TRACE(name);
        EXPECT_EQ(action->objectName(), QString::fromLatin1(name));
        EXPECT_TRUE(action->isCheckable());
        EXPECT_TRUE(action->isChecked());
    }
    // Two spaces come between the caption and the key name.
    EXPECT_EQ(menus.LauncherAction()->toolTip(), QStringLiteral("KordaMenü  F6"));
}

TEST(MainMenus, WindowAndAccountMenusFollowWhatIsOpenAndWhoLoggedIn)
{
    struct Case {
        bool any, data, options, admin;
        QStringList shown;
    };
    // File and help always show; any open window adds edit and window, data windows add record and
    // table; options and admin follow the account; "Vertreterfilter" stays hidden because no
    // filter was built.
    const Case cases[] = {
        {false, false, false, false, {"&Datei", "&Hilfe"}},
        {true, false, false, false, {"&Datei", "&Bearbeiten", "&Fenster", "&Hilfe"}},
        {true, true, false, false, {"&Datei", "&Bearbeiten", "&Datensatz", "&Tabelle", "&Fenster", "&Hilfe"}},
        {false, false, true, false, {"&Datei", "&Optionen", "&Hilfe"}},
        {false, false, false, true, {"&Datei", "&Admin", "&Hilfe"}},
        {true, true, true, true,
         {"&Datei", "&Bearbeiten", "&Datensatz", "&Tabelle", "&Fenster", "&Optionen", "&Admin", "&Hilfe"}},
    };
    for (const Case& c : cases) {
        // A new bar for each case, so no visibility carries over.
        QMenuBar bar;
        Recorder r;
        TMainMenus menus(bar, r.commands());
        menus.ShowWindowMenus(c.any, c.data);
        menus.ShowAccountMenus(c.options, c.admin);
        EXPECT_EQ(Titles(bar, true), c.shown) << c.any << c.data << c.options << c.admin;
    }
}

TEST(MainMenus, VertreterfilterListsTheAccountsFiltersAndHandsOnTheChosenOne)
{
    struct Case {
        const char* all;
        QStringList captions;
    };
    // The list is split at commas, entries are trimmed and empty ones dropped, so " , ," gives no
    // entry.
    const Case cases[] = {
        {"", {}},
        {" , ,", {}},
        {"V01", {"V01"}},
        {"V01, V02,,V03", {"V01", "V02", "V03"}},
    };
    QMenuBar bar;
    Recorder r;
    TMainMenus menus(bar, r.commands());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.all);
        // A new list replaces the entries of the one before.
        menus.BuildVFilter(QString::fromLatin1(c.all));
        QStringList captions;
        for (QAction* a : menus.VFilter()->actions())
            captions << a->text();
        EXPECT_EQ(captions, c.captions);
        // The filter menu shows only while it has at least one entry.
        EXPECT_EQ(menus.VFilter()->menuAction()->isVisible(), !c.captions.isEmpty());
        const QList<QAction*> entries = menus.VFilter()->actions();
        for (int i = 0; i < entries.size(); ++i) {
            // Entries are named from 0 upward, and only the first starts checked.
            EXPECT_EQ(entries[i]->objectName(), QStringLiteral("menVFilter%1").arg(i));
            EXPECT_EQ(entries[i]->isChecked(), i == 0);
        }
        // The check can only move when there are two entries or more.
        if (entries.size() > 1) {
            r.calls.clear();
            // The chosen entry's caption goes to the filter command, and that entry takes over the
            // check.
            entries.last()->trigger();
            EXPECT_EQ(r.calls, QStringList{QStringLiteral("filter ") + c.captions.last()});
            // One choice at a time.
            EXPECT_TRUE(entries.last()->isChecked());
            EXPECT_FALSE(entries.first()->isChecked());
        }
    }
}
