/*
 * Runs the main window's login steps in order and calls the window's optional TLoginSteps
 * callbacks. TypedLogin and SSOLogin both connect through a TLoginController, load the profile and
 * then call LoadRights, which builds the menus, sets m_rightsLoaded and signals loginDone.
 * BeforeLauncher fills the launcher from the single sign-on account while no connection is open.
 * Logout closes the windows and the connection and resets the flag, so a new login can load rights
 * again.
 */
#include "shell/mainform/LoginSequence.h"

#include "base/Error.h"
#include "core/Config.h"
#include "core/CrashMonitor.h"
#include "core/Log.h"
#include "core/helpers/Alerts.h"
#include "data/SSO.h"
#include "data/SharedDM.h"
#include "data/profiles/Profiles.h"
#include "shell/launcher/Lms.h"
#include "shell/launcher/MenuForm.h"
#include "shell/mainform/Footer.h"

#include <QApplication>

namespace kv::mainform {

namespace {
// The login's log lines keep the main window's name: support reads them as its lines.
const QString kLogSender = QStringLiteral("TMainForm");

// A step the window does not hand in is left out.
template <class F, class... Args>
void run(const F& f, Args&&... args)
{
    // An empty std::function is skipped, so a window may leave any step unset.
    if (f)
        f(std::forward<Args>(args)...);
}
} // namespace

TLoginSequence::TLoginSequence(TOBK_LMS& lms, TOBK_Profiles& profiles, rights::TOBK_RightManager& rights,
                               TLoginSteps steps, QWidget* parent)
    : m_lms(lms), m_profiles(profiles), m_rights(rights), m_steps(std::move(steps)), m_parent(parent)
{
}

QString TLoginSequence::AdminPassword()
{
    const IConfigPtr cfg = FindConfig();
    return cfg ? cfg->SystemPassword() : QString();
}

void TLoginSequence::status(const QString& text)
{
    run(m_steps.status, text);
}

TLoginController TLoginSequence::controller(TShared_DM& dm)
{
    TLoginController login(dm);
    login.onStatus = [this](const QString& text) { status(text); };
    login.onLog = [](const QString& text) { WriteLogAs(kLogSender, text, LogKind::Warning); };
    return login;
}

bool TLoginSequence::TypedLogin(TShared_DM* dm, const TLoginInput& input, const QString& dbPath)
{
    if (!dm) {
        status(QStringLiteral("Keine Datenbankverbindung vorhanden."));
        return false;
    }
    TLoginController login = controller(*dm);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TLoginController::Result r = login.TypedLogin(input, dbPath, AdminPassword());
    QApplication::restoreOverrideCursor();
    if (!r.loggedIn) {
        m_lms.AccountNr = -1;
        QString error = r.error;
        // Links are offered to the other copy only when the database file is held by another
        // program.
        if (r.databaseHeld && m_steps.handOverLinks && m_steps.handOverLinks())
            error += QStringLiteral("\n\nDer Link wurde an das bereits laufende Kordavent übergeben.");
        // An empty error means the check already showed its refusal, so no second message box
        // appears.
        if (!error.isEmpty())
            MessageAbort(error, m_parent);
        return false;
    }
    ApplyLogin(m_lms, r.account, input.dbName);
    run(m_steps.showDatabase, DatabaseText(input.dbName, dbPath));
    m_profiles.LoadFromText(r.account.profileText);
    m_plant2 = r.account.plant2Filter;
    // Each message the check collected, including notes on a password change, is shown in order
    // before the rights load.
    for (const QString& m : r.account.messages)
        MessageOk(m, m_parent);
    status(QStringLiteral(" "));
    status(QStringLiteral("Lade Profile..."));
    run(m_steps.clearMenus);
    try {
        LoadRights(dm);
    } catch (const Error& e) {
        // No rights, no login: e.g. a server database that grants nothing to the account's user.
        m_lms.AccountNr = -1;
        status(e.message());
        MessageAbort(e.message(), m_parent);
        return false;
    }
    run(m_steps.afterLogin);
    return true;
}

void TLoginSequence::BeforeLauncher(TShared_DM* dm)
{
    // The check runs only before any connection exists; once connected, the launcher keeps what it
    // holds.
    if (!dm || dm->Connected())
        return;
    Breadcrumb(QStringLiteral("KordaMenu"));
    WriteLogAs(kLogSender, QStringLiteral("SSO Check..."));
    const TAccSSO sso = dm->SSOAccount(AdminPassword());
    ApplySSO(m_lms, sso);
    // m_plant2 changes only for an active sign-on and otherwise keeps the value of an earlier
    // login.
    if (sso.active)
        m_plant2 = sso.werksFilter == 2;
    WriteLogAs(kLogSender, sso.active ? QStringLiteral("SSO active") : QStringLiteral("SSO not active."));
    run(m_steps.vfilterChanged);
}

void TLoginSequence::SSOLogin(TShared_DM* dm)
{
    // Once rights are loaded the sign-on is not repeated; Logout clears the flag.
    if (m_rightsLoaded || !dm)
        return;
    const IConfigPtr cfg = FindConfig();
    // Without a configuration the path is empty and ConnectSSO fails, so only loginDone runs.
    const QString path = cfg ? cfg->DatabasePath(m_lms.DBRealName) : QString();
    if (!controller(*dm).ConnectSSO(path, m_lms.UserName(), AdminPassword())) {
        run(m_steps.loginDone);
        return;
    }
    m_profiles.LoadFromText(m_lms.Profile);
    run(m_steps.showDatabase, DatabaseText(m_lms.DBRealName, path));
    try {
        LoadRights(dm);
    } catch (const Error& e) {
        // No rights, no login: the launcher stays in its login mode.
        run(m_steps.loginDone);
        MessageAbort(e.message(), m_parent);
        return;
    }
    m_lms.SetLoggedIn(true);
    run(m_steps.afterLogin);
}

void TLoginSequence::LoadRights(TShared_DM* dm)
{
    // Without an open connection nothing loads, m_rightsLoaded stays false and loginDone is not
    // called.
    if (!dm || !dm->Connected())
        return;
    const bool admin = m_steps.adminMode && m_steps.adminMode();
    const TRightsMenus menus = controller(*dm).LoadRights(m_lms.AccountNr, m_lms.UserName(), admin, m_rights, m_profiles);
    run(m_steps.buildMenus, menus);
    // The flag is set before loginDone, so a loginDone handler that calls SSOLogin returns at
    // once.
    m_rightsLoaded = true;
    run(m_steps.loginDone);
}

void TLoginSequence::Logout(TShared_DM* dm)
{
    Disconnect(dm);
    m_rightsLoaded = false;
    m_lms.SetLoggedIn(false);
    run(m_steps.clearMenus);
    run(m_steps.showLauncher);
}

void TLoginSequence::Disconnect(TShared_DM* dm)
{
    // The windows close before the connection drops, so they still have a database while they shut
    // down.
    run(m_steps.closeWindows);
    if (dm)
        dm->Disconnect();
}

} // namespace kv::mainform
