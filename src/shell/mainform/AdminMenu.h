#pragma once
// The "Admin" menu of system administrators: the Sysdba switch (the administrator mode), the
// system password check, the error simulation and the commands to the terminal stations.
#include <QString>

#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace kv::mainform {

// What "System-PW" tells about the stored connection password (the "Info" / "GP1" text);
// never the password itself.
QString SystemPasswordText(const QString& stored);

// The workstation broadcast that forces the terminal stations' program update.
QString TerminalUpdateRequest();
// The broadcast that shuts down the terminal at `address`; nothing for a blank address.
std::optional<QString> TerminalShutdownRequest(const QString& address);

class TAdminMenu {
public:
    // Adds the menu's actions; `parent` owns the questions and messages.
    TAdminMenu(QMenu& menu, QWidget* parent);

    // "Sysdba" is checked: rights and status lights act for the administrator.
    bool AdminMode() const;

private:
    QAction* m_sysdba = nullptr;
};

} // namespace kv::mainform
