/*
 * Runs the login against the shared data module and reports progress through the onStatus and
 * onLog callbacks. TypedLogin connects as SYSDBA, checks the account in one transaction, makes
 * sure the server login exists and, on a server path, reconnects as the account's user. ConnectSSO
 * tries the direct connection and, on a server, creates the missing login through a separate admin
 * connection before it retries. LoadRights reads grants and menus and closes the connection when
 * that fails. ApplyLogin and ApplySSO copy the results into the launcher.
 */
#include "shell/mainform/LoginController.h"

#include "base/Error.h"
#include "data/SSO.h"
#include "data/SharedDM.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Transaction.h"
#include "shell/launcher/Lms.h"
#include "shell/launcher/MenuForm.h"

namespace kv::mainform {

void TLoginController::status(const QString& text)
{
    if (onStatus)
        onStatus(text);
}

void TLoginController::log(const QString& text)
{
    if (onLog)
        onLog(text);
}

TLoginController::Result TLoginController::TypedLogin(const TLoginInput& input, const QString& dbPath,
                                                      QString adminPassword)
{
    Result r;
    status(QStringLiteral("Verbindungsaufbau zur Datenbank..."));
    m_dm.Disconnect();
    status(QStringLiteral("Verbindungsaufbau zur Datenbank erfolgt."));
    // Without a configured administrator password the typed one is tried.
    QString error;
    // The preset error becomes the prefix of any later failure text, e.g. "Master-PW konnte nicht
    // gelesen werden. <engine message>". After a successful login it is not shown.
    if (adminPassword.isEmpty()) {
        error = QStringLiteral("Master-PW konnte nicht gelesen werden.");
        adminPassword = input.password;
    }
    // The step records how far the login got, so the log line of a refusal shows where it stopped:
    // 3 connecting, 4 account, 5 server login, 7 reconnect. An account refusal reports its own
    // step instead.
    r.step = 3;
    try {
        status(QStringLiteral("Überprüfe Berechtigungen für ") + input.userName);
        fb::ConnectParams params;
        params.database = dbPath;
        params.user = QStringLiteral("SYSDBA");
        params.password = adminPassword;
        m_dm.Connect(params);
        status(input.userName + QStringLiteral(" - User ist berechtigt."));
        r.step = 4;
        {
            // The inner scope commits and ends the account transaction before CheckUserExists
            // opens its own transactions on the same connection.
            fb::Transaction tx(m_dm.database());
            r.account = LMSCheckLogin(tx, input);
            tx.commit();
        }
        if (!r.account.loggedIn) {
            error = r.account.error;
            r.step = r.account.step;
        } else {
            r.step = 5;
            // The server login receives the admin password, which is also the password the
            // reconnect below uses for the account's user.
            if (!CheckUserExists(m_dm.database(), r.account.userName, adminPassword)) {
                error = QStringLiteral("Account konnte nicht in der zentralen Datenbank angelegt werden!");
                r.account.loggedIn = false;
            }
        }
        if (r.account.loggedIn && IsServerPath(dbPath)) {
            r.step = 7;
            status(QStringLiteral("  Lade Profil für ") + r.account.userName);
            // The server login is reconnected as the account's user with the same database
            // parameters; on a local file the SYSDBA connection stays.
            fb::ConnectParams user = m_dm.database().params();
            user.user = r.account.userName;
            user.password = adminPassword;
            m_dm.Disconnect();
            m_dm.Connect(user);
        }
    } catch (const Error& e) {
        const auto* engineError = dynamic_cast<const fb::FbError*>(&e);
        // Only the engine's already-opened code sets databaseHeld, which lets the caller hand
        // queued links to the copy that holds the file.
        r.databaseHeld = engineError && engineError->hasCode(fb::isc::already_opened);
        error = error.isEmpty() ? e.message() : error + QStringLiteral(" ") + e.message();
        r.account.loggedIn = false;
    }
    r.loggedIn = r.account.loggedIn;
    if (!r.loggedIn) {
        r.error = error;
        log(QStringLiteral("%1 - %2").arg(error).arg(r.step));
        // Every refusal, including one caught as an exception, ends with the shared connection
        // closed.
        m_dm.Disconnect();
        status(error);
    }
    return r;
}

bool TLoginController::ConnectSSO(const QString& dbPath, const QString& userName, const QString& adminPassword)
{
    fb::ConnectParams params;
    params.database = dbPath;
    // As with the typed login: server logins exist per user; a local file is opened by the
    // owner of the schema, whose grants the program needs.
    params.user = IsServerPath(dbPath) ? userName : QStringLiteral("SYSDBA");
    params.password = adminPassword;
    auto connect = [&] {
        try {
            m_dm.Disconnect();
            m_dm.Connect(params);
            return true;
        } catch (const Error& e) {
            log(e.message());
            return false;
        }
    };
    bool ok = connect();
    // A local file gets no retry: the engine checks no logins there, so a second attempt would
    // fail the same way.
    if (!ok && IsServerPath(dbPath)) {
        try {
            fb::ConnectParams admin = params;
            admin.user = QStringLiteral("SYSDBA");
            // The admin connection is separate from the shared one and is closed when this scope
            // ends. The retry only runs once the server login has been created or updated with the
            // same password.
            fb::Connection adminConnection(admin);
            ok = CheckUserExists(adminConnection, params.user, params.password) && connect();
        } catch (const Error& e) {
            log(e.message());
        }
    }
    return ok;
}

TRightsMenus TLoginController::LoadRights(int accountNr, const QString& userName, bool adminMode,
                                          rights::TOBK_RightManager& rights, TOBK_Profiles& profiles)
{
    try {
        fb::Transaction tx(m_dm.database());
        TRightsMenus menus = mainform::LoadRights(tx, accountNr, userName, adminMode, rights, profiles);
        tx.commit();
        return menus;
    } catch (const Error& e) {
        log(e.message());
        // The connection is closed before the rethrow, so callers that catch the error find no
        // half-logged-in session.
        m_dm.Disconnect();
        throw;
    }
}

void ApplyLogin(TOBK_LMS& lms, const TLoginOutcome& account, const QString& dbName)
{
    lms.AccountNr = account.accountNr;
    lms.SetUserName(account.userName);
    lms.DBRealName = dbName;
    lms.UserWerksFilter = account.werksFilter;
    lms.UserVertreterFilter = account.vertreterFilter;
}

void ApplySSO(TOBK_LMS& lms, const TAccSSO& sso)
{
    lms.IsSSO = sso.active;
    lms.AutoLogin = sso.active;
    lms.SwitchLogin = !sso.active;
    // The three flags are always set; without an active sign-on the launcher's account fields keep
    // their values.
    if (!sso.active)
        return;
    lms.AccountNr = sso.accountNr;
    lms.UserVertreterFilter = sso.vertreterFilter;
    lms.UserVFilterAll = sso.vertreterFilterAll.join(u',');
    lms.UserWerksFilter = sso.werksFilter;
    lms.SetUserName(sso.userName);
    lms.SetPassword(sso.password);
    lms.Profile = sso.profile;
    lms.AutoModul = sso.startModule;
    lms.DBRealName = sso.database;
}

} // namespace kv::mainform
