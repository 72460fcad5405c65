#pragma once
// The main window's login without widgets: the typed login and the single sign-on on the
// shared connection, and the rights of the account. The window shows what it reports.
#include "shell/mainform/LoginFlow.h"
#include "shell/mainform/RightsMenu.h"

#include <functional>

namespace kv {
class TOBK_LMS;
class TShared_DM;
struct TAccSSO;
class TOBK_Profiles;
namespace rights { class TOBK_RightManager; }
} // namespace kv

namespace kv::mainform {

class TLoginController {
public:
    explicit TLoginController(TShared_DM& dm) : m_dm(dm) {}

    // Status texts while a step runs ("Verbindungsaufbau zur Datenbank...").
    std::function<void(const QString&)> onStatus;
    // Where refusals are logged with their step; the window's log unless a test replaces it.
    std::function<void(const QString&)> onLog;

    struct Result {
        bool loggedIn = false;
        QString error; // for the user; empty when the refusal was already shown by the check
        int step = 0;
        TLoginOutcome account;
        bool databaseHeld = false; // another program holds the database file alone
    };

    // The typed login: connects to `dbPath` as the schema owner with `adminPassword` (the
    // typed password when none is configured), checks the account, keeps its server login
    // and, on a server, reconnects as the account's user. A refusal leaves the shared
    // connection closed.
    Result TypedLogin(const TLoginInput& input, const QString& dbPath, QString adminPassword);

    // The single sign-on's connection for `userName`: on a server as that user (its server
    // login is made first when missing), on a local file as the schema owner. False with
    // the reason logged; the connection stays closed.
    bool ConnectSSO(const QString& dbPath, const QString& userName, const QString& adminPassword);

    // The account's grants and menus; throws kv::Error when the database refuses them (the
    // shared connection is closed then: no rights, no login).
    TRightsMenus LoadRights(int accountNr, const QString& userName, bool adminMode,
                            rights::TOBK_RightManager& rights, TOBK_Profiles& profiles);

private:
    void status(const QString& text);
    void log(const QString& text);

    TShared_DM& m_dm;
};

// The launcher takes the account of a typed login: number, name, database and filters.
void ApplyLogin(TOBK_LMS& lms, const TLoginOutcome& account, const QString& dbName);
// The launcher takes the single sign-on's account before it opens (it logs in by itself
// then); without one it asks for name and password, and what it holds stays.
void ApplySSO(TOBK_LMS& lms, const TAccSSO& sso);

} // namespace kv::mainform
