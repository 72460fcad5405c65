/*
 * Inserts the account's per-category submenus into the shared Datei menu, just before its second
 * action, and records every inserted action in m_dynamic so Clear can remove exactly those. Build
 * always clears first, so a new login replaces the submenus instead of adding to them. Choices and
 * progress text go out through onOpen and onStatus, and each is skipped when unset.
 */
#include "shell/mainform/ModuleMenus.h"

#include <QAction>
#include <QMenu>

namespace kv::mainform {

void TModuleMenus::Build(const TRightsMenus& menus)
{
    Clear();
    // This runs after Clear, so index 1 is a fixed entry such as "Menü - F6", and the submenus
    // land after "Anmelden". With fewer than two actions value gives nullptr, and insertAction
    // then appends at the end.
    QAction* before = m_datei.actions().value(1);
    for (const TMenuGroup& g : menus.groups)
        addGroup(g, before);
    // The "Alle" group always comes after the category groups, followed by one separator.
    addGroup(menus.alle, before);
    auto* sep = new QAction(&m_datei);
    sep->setSeparator(true);
    sep->setData(-1);
    m_datei.insertAction(before, sep);
    m_dynamic << sep;
}

void TModuleMenus::addGroup(const TMenuGroup& group, QAction* before)
{
    if (onStatus)
        onStatus(QStringLiteral("Lade Berechtigung \"%1\"").arg(group.name));
    auto* sub = new QMenu(group.name, &m_datei);
    for (const TMenuEntry& e : group.entries) {
        if (e.separatorBefore)
            sub->addSeparator();
        QAction* a = sub->addAction(e.caption, sub, [this, tag = e.tag] {
            if (onOpen)
                onOpen(tag);
        });
        a->setData(e.tag);
        if (e.shortCut)
            a->setShortcut(QKeySequence(e.shortCut));
    }
    QAction* action = sub->menuAction();
    action->setData(-1);
    m_datei.insertAction(before, action);
    m_dynamic << action;
}

void TModuleMenus::Clear()
{
    // Every action in Datei is made visible again, fixed entries included.
    for (QAction* a : m_datei.actions())
        a->setVisible(true);
    for (QAction* a : std::as_const(m_dynamic)) {
        // Deletion is deferred with deleteLater, so the actions and submenus stay alive until
        // control returns to the event loop.
        m_datei.removeAction(a);
        if (QMenu* m = a->menu())
            m->deleteLater();
        a->deleteLater();
    }
    m_dynamic.clear();
}

} // namespace kv::mainform
