#pragma once
// The "Datei" submenus of the logged-in account: one per group category and "Alle", with a
// separator, in front of the fixed entries after the first; each login replaces them.
#include "shell/mainform/RightsMenu.h"

#include <QList>

#include <functional>

class QAction;
class QMenu;

namespace kv::mainform {

class TModuleMenus {
public:
    explicit TModuleMenus(QMenu& datei) : m_datei(datei) {}

    // Said while a submenu is built ("Lade Berechtigung "<name>"").
    std::function<void(const QString& text)> onStatus;
    // An entry was chosen: the module number.
    std::function<void(int tag)> onOpen;

    // Replaces the account's submenus with those of `menus`.
    void Build(const TRightsMenus& menus);
    // Removes the account's submenus and shows every fixed entry again.
    void Clear();

private:
    void addGroup(const TMenuGroup& group, QAction* before);

    QMenu& m_datei;
    QList<QAction*> m_dynamic;
};

} // namespace kv::mainform
