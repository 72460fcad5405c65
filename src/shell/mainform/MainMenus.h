#pragma once
// The main window's menu bar: "Datei", "Bearbeiten", "Datensatz", "Tabelle", "Fenster",
// "Optionen", "Vertreterfilter", "Admin" and "Hilfe" with their fixed entries. The window
// hands in what each entry does; which menus show follows the login and the active window.
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;

namespace kv::mainform {

struct TMenuCommands {
    std::function<void()> showLauncher;     // "Anmelden", "Menü - F6"
    std::function<void()> printScreen;      // "Bildschirm drucken"
    std::function<void()> print;            // "Drucken" (F8)
    std::function<void()> printTable;       // "Tabellendruck"
    std::function<void()> quit;             // "Beenden"
    std::function<void()> search;           // "Schnellsuche" (Ctrl+F)
    std::function<void()> cascade;          // "Fenster"
    std::function<void()> tile;
    std::function<void()> closeAll;
    std::function<void()> fontLarger;       // "Optionen"
    std::function<void()> scalingChanged;
    std::function<void(bool)> moduleBar;
    std::function<void()> linkBar;
    std::function<void(bool)> recordInfo;
    std::function<void(bool full)> showSql;
    std::function<void()> coverage;
    std::function<void()> help;             // "Hilfe" (F1)
    std::function<void()> documentation;
    std::function<void()> programInfo;
    std::function<void()> remoteSupport;
    std::function<void(const QString&)> vertreterFilter; // an entry of "Vertreterfilter"
};

class TMainMenus {
public:
    // Adds the menus to `bar` in their order; "Optionen", "Vertreterfilter" and "Admin" stay
    // hidden until a login shows them.
    TMainMenus(QMenuBar& bar, TMenuCommands commands);

    // "Fenster" and "Bearbeiten" with any open window; "Datensatz" and "Tabelle" while the
    // active window uses the data toolbar.
    void ShowWindowMenus(bool anyWindow, bool dataToolbar);
    // After a login: "Optionen" with its right, "Admin" for system administrators.
    void ShowAccountMenus(bool options, bool admin);
    // "Vertreterfilter" from the account's comma list; the first entry is checked, the menu
    // hides without entries.
    void BuildVFilter(const QString& all);

    QMenu* Datei() const { return m_datei; }
    QMenu* Bearbeiten() const { return m_bearbeiten; }
    QMenu* Datensatz() const { return m_datensatz; }
    QMenu* Tabelle() const { return m_tabelle; }
    QMenu* Fenster() const { return m_fenster; }
    QMenu* Optionen() const { return m_optionen; }
    QMenu* VFilter() const { return m_vfilter; }
    QMenu* Admin() const { return m_admin; }
    // "Menü - F6", also on the tool bar.
    QAction* LauncherAction() const { return m_launcher; }
    QAction* Drucken() const { return m_drucken; }
    QAction* Tabellendruck() const { return m_tabellendruck; }
    // The switches kept with the window's state.
    QAction* Skalierung() const { return m_skalierung; }
    QAction* TabLayout() const { return m_tabLayout; }
    QAction* Modulleiste() const { return m_modulleiste; }
    QAction* LinkbarSwitch() const { return m_linkbar; }

private:
    TMenuCommands m_do;
    QMenu* m_datei = nullptr;
    QMenu* m_bearbeiten = nullptr;
    QMenu* m_datensatz = nullptr;
    QMenu* m_tabelle = nullptr;
    QMenu* m_fenster = nullptr;
    QMenu* m_optionen = nullptr;
    QMenu* m_vfilter = nullptr;
    QMenu* m_admin = nullptr;
    QAction* m_launcher = nullptr;
    QAction* m_drucken = nullptr;
    QAction* m_tabellendruck = nullptr;
    QAction* m_skalierung = nullptr;
    QAction* m_tabLayout = nullptr;
    QAction* m_modulleiste = nullptr;
    QAction* m_linkbar = nullptr;
};

} // namespace kv::mainform
