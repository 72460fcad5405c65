#pragma once
// The main window's login in its order of steps: the typed login and the single sign-on, the
// account's profiles and rights, and the hand-over to the window once they stand. Without
// widgets: the window hands in what it shows; questions and messages go to `parent`.
#include "shell/mainform/LoginController.h"

#include <functional>

class QWidget;

namespace kv {
class TOBK_LMS;
class TOBK_Profiles;
class TShared_DM;
namespace rights { class TOBK_RightManager; }
} // namespace kv

namespace kv::mainform {

// What the window does at the steps of a login.
struct TLoginSteps {
    std::function<void(const QString&)> status;       // launcher and footer
    std::function<void(const QString&)> showDatabase; // the footer's database text
    std::function<void()> clearMenus;                 // the account's "Datei" submenus go
    std::function<void(const TRightsMenus&)> buildMenus;
    std::function<bool()> handOverLinks;              // to the copy holding the database
    std::function<bool()> adminMode;
    std::function<void()> loginDone;                  // once, when the rights stand (or SSO fails)
    std::function<void()> afterLogin;                 // welcome, menus, start links
    std::function<void()> vfilterChanged;             // the account's "Vertreterfilter" list
    std::function<void()> closeWindows;               // every business window closes
    std::function<void()> showLauncher;               // the launcher asks for the next login
};

class TLoginSequence {
public:
    TLoginSequence(TOBK_LMS& lms, TOBK_Profiles& profiles, rights::TOBK_RightManager& rights, TLoginSteps steps,
                   QWidget* parent = nullptr);

    // The launcher's login check; false with the refusal shown.
    bool TypedLogin(TShared_DM* dm, const TLoginInput& input, const QString& dbPath);
    // Before the launcher opens: the single sign-on account of the workstation's user.
    void BeforeLauncher(TShared_DM* dm);
    // The single sign-on's login without the login window (once rights stand, nothing).
    void SSOLogin(TShared_DM* dm);
    // Grants and menus of the logged-in account; throws kv::Error when the database refuses.
    void LoadRights(TShared_DM* dm);

    // Logging in anew (module 1): the windows close, the connection and the account's rights and menus go,
    // the launcher asks for the next login.
    void Logout(TShared_DM* dm);
    // Disconnecting (module 2): the windows close and the connection goes; the rights stay.
    void Disconnect(TShared_DM* dm);

    bool RightsLoaded() const { return m_rightsLoaded; }
    bool Plant2() const { return m_plant2; }

    // The configured system password of the schema owner (empty without configuration).
    static QString AdminPassword();

private:
    TLoginController controller(TShared_DM& dm);
    void status(const QString& text);

    TOBK_LMS& m_lms;
    TOBK_Profiles& m_profiles;
    rights::TOBK_RightManager& m_rights;
    TLoginSteps m_steps;
    QWidget* m_parent;
    bool m_rightsLoaded = false;
    bool m_plant2 = false;
};

} // namespace kv::mainform
