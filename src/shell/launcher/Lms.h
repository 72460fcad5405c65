#pragma once
// TOBK_LMS: the launcher component the main window owns. It keeps the login data and the
// launcher's last position, creates the window TMenuForm1 on demand and hands the window's
// requests (database list, login check, profile save, module opening) to the main window
// through its events.
#include "data/profiles/Profiles.h"
#include "data/rights/Policy.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

namespace kv {

class TMenuForm1;

// One database entry of the login: caption, detail 1 (name), detail 2 (path).
struct TDatabaseEntry {
    QString Caption;
    QString Detail1;
    QString Detail2;
    bool Checked = false;
};

class TOBK_LMS : public QObject {
    Q_OBJECT
public:
    explicit TOBK_LMS(QObject* parent = nullptr);
    ~TOBK_LMS() override;

    // Policy list and profiles; the component falls back to lists of its own while none are set.
    rights::TOBK_RightManager* OBK_RightManager = nullptr;
    TOBK_Profiles* OBK_Profiles = nullptr;
    rights::TOBK_RightManager& Rights();
    TOBK_Profiles& Profiles();
    // Module pictures by ImageIndex (48 and 24 pixels).
    QList<QPixmap> LargeImages;
    QList<QPixmap> SmallImages;

    // Setting them also fills the window's edits.
    QString UserName() const { return m_userName; }
    void SetUserName(const QString& name);
    QString Password() const { return m_password; }
    void SetPassword(const QString& password);

    int AccountNr = 0;            // -1 after a failed check
    int UserWerksFilter = 0;
    QString UserVertreterFilter;
    QString UserVFilterAll;
    QString Profile;              // handed over by single sign-on
    QString DBRealName;
    QString DatabaseName;
    bool AutoLogin = false;
    QString AutoModul;            // module number opened right after the login
    bool SwitchLogin = false;
    bool IsSSO = false;
    QString SpecialIndex1 = QStringLiteral("000");
    QString SpecialIndex2 = QStringLiteral("000");
    int SelectedIndex = -1;
    int LastProfileIndex = 0;
    int LastKategorieIndex = 0;
    int LastItemIndex = 0;
    int LastItemView = 0;
    int LastItemSort = -1;
    int ShortCutProfileIndex = -1;
    int ShortCutKategorieIndex = -1;
    bool ShowPortal = false;
    bool StaticForm = false;      // hide instead of free on close
    bool Docked = false;          // embedded in the main window: stays after opening an entry
    QRect LastBounds;             // the window's bounds when it last closed
    QString NewPassword;
    QString NewPassword2;

    // Events. OnCheckLogin: window, user, logged-in flag to set, new password repetition,
    // new password, database name, database path, typed password.
    std::function<void(TMenuForm1*, QList<TDatabaseEntry>& entries, int& detailLines)> OnGetDBNames;
    std::function<void(TMenuForm1*)> OnBeforeExecute;
    std::function<void(TOBK_LMS&)> OnBeforeLogin;
    std::function<void(TMenuForm1*, const QString& userName, bool& loggedIn, const QString& newPassword2,
                       const QString& newPassword, const QString& dbName, const QString& dbPath,
                       const QString& password)> OnCheckLogin;
    std::function<void()> OnChangeLayout;
    std::function<void(bool docked)> OnDockingChanged;
    std::function<void(int selectedIndex)> OnItemExecute;
    std::function<void()> OnClose;
    std::function<void(const QString& text)> OnSetShortCut;
    std::function<void()> OnPortal;
    std::function<void()> OnMenuWindowClose;
    std::function<void()> OnMenuWindowShow;
    std::function<void()> OnSSO;
    // The end of the program after the third failed login; by default the event loop ends with `code`.
    std::function<void(int code)> OnTerminate;

    // Shows the launcher (see TMenuForm1); `showAgain` re-runs the opening when it is visible.
    void Execute(bool showAgain = false);
    void Hide();
    // Docking into the main window and out again.
    void SetDocked(bool docked);
    // Logged in through the window; survives the window.
    bool LoggedIn() const { return m_loggedIn; }
    void SetLoggedIn(bool loggedIn) { m_loggedIn = loggedIn; }
    TMenuForm1* Form() const { return m_form; }
    bool Visible() const;

    // The policy index of the module number in AutoModul (-1 when none).
    int AutoModulIndex() const;
    bool IsSysdba() const;
    bool IsModuleGranted(int tag) const;
    // Status line of the window (the login check reports its steps there).
    void SetStatus(const QString& text);

    // Called by the window.
    void FormClosing(TMenuForm1* form);
    void Terminate(int code);

private:
    QPointer<TMenuForm1> m_form;
    QString m_userName;
    QString m_password;
    rights::TOBK_RightManager m_ownRights;
    TOBK_Profiles m_ownProfiles;
    bool m_loggedIn = false;
};

} // namespace kv
