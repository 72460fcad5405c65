#pragma once
// The login check of the main window: the account, its password, the optional own password
// change and the server login that keeps every application user known to the server.
#include <QString>
#include <QStringList>

namespace kv::fb { class Connection; class Transaction; }

namespace kv::mainform {

struct TLoginInput {
    QString userName;
    QString password;      // typed
    QString newPassword;   // empty: no change
    QString newPassword2;  // repetition
    QString dbName;        // the chosen database entry
};

struct TLoginOutcome {
    bool loggedIn = false;
    int step = 0;          // the check that refused (0 when none)
    QString error;         // the refusal shown to the user
    QStringList messages;  // everything shown, in order (password change notes included)
    QString logLine;       // "message - step" for a refusal
    int accountNr = -1;
    QString userName;
    QString dbRealName;
    QString profileText;
    int werksFilter = 0;
    bool plant2Filter = false;
    QString vertreterFilter;
    bool passwordChanged = false;
    bool mustChangePassword = false;
};

// Steps 4-9 of the login on a connection already attached to the chosen database: the
// account (exact name, no group, active, password against the stored hash), its profile
// and filters, and the own password change, which may be refused while the login stands.
TLoginOutcome LMSCheckLogin(kv::fb::Transaction& tx, const TLoginInput& input);

// True when `name` may be used as a server login name in user management statements.
bool IsValidServerUserName(const QString& name);

// Keeps a server login for the application user: CREATE USER or ALTER USER on a server
// connection (as SYSDBA). The embedded engine has no server logins: true without work.
// Any failure (unusable name included) gives false.
bool CheckUserExists(kv::fb::Connection& adminConnection, const QString& userName, const QString& serverPassword);

// True for a connection path that goes through a server ("host:...", "host/port:...").
bool IsServerPath(const QString& database);

} // namespace kv::mainform
