#pragma once
// What the main window's bars show for the active business window: the window menus, the
// shared data toolbar, the top panel's height, the print commands and whether the launcher
// comes back once the last window has closed.
namespace kv::mainform {

struct TActiveWindowParts {
    bool anyWindow = false;       // any business window open
    bool active = false;          // one of them is the active window
    bool hideDataToolbar = false; // it does without the shared data toolbar
    bool ownTools = false;        // it brings tool controls of its own
    int toolPanelHeight = 0;      // their height (0: the default)
    bool printButton = false;
    bool tablePrint = false;
    bool rightsLoaded = false;
};

struct TTopBarView {
    bool windowMenus = false; // "Fenster" and "Bearbeiten"
    bool dataToolbar = false; // the data panel, "Datensatz" and "Tabelle"
    int height = 0;           // of the top panel
    bool print = false;       // "Drucken"
    bool tablePrint = false;  // "Tabellendruck"
    bool launcherDue = false; // nothing open after a login: the launcher comes back
};

TTopBarView TopBarView(const TActiveWindowParts& parts);

} // namespace kv::mainform
