#pragma once
// Single sign-on: the account of the workstation's user, found through the
// "Host", "Name" and "AutoModul" lines of the accounts' notes.
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

namespace fb { class Connection; }

struct TAccSSO {
    bool active = false;
    QString userName;
    QString password;
    QString profile;
    QString vertreterFilter;          // the first of all filters
    QStringList vertreterFilterAll;
    QString startModule;              // "AutoModul"
    QString database;                 // section name of the database
    int accountNr = 0;
    int werksFilter = 0;
    int persNr = 0;
};

struct SsoCandidate {
    int nr = 0;
    QString accName;
    QString profile;
    QString vertreterFilter;
    int werksFilter = 0;
    int persNr = 0;
    QString notiz;  // name=value lines
};

// Index of the first account matching the computer and user, or -1. Without a user
// name nothing matches; "Host" empty or starting with "*" matches every computer.
int MatchSsoAccount(const QList<SsoCandidate>& accounts, const QString& computer, const QString& user);

// The workstation's computer name and its user name (empty when unknown).
QString WorkstationComputerName();
QString WorkstationUserName();
// Replaces the workstation's user name (tests); empty restores the real one.
void SetWorkstationUserName(const QString& name);

// Steps after the administrator connection: reads the active user accounts with notes
// and fills the record of the first match. `database` is the first "Datenbanken" entry.
TAccSSO SSOAccountFrom(fb::Connection& connection, const QString& adminPassword, const QString& database,
                       const QString& computer, const QString& user);

} // namespace kv
