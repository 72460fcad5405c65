#pragma once
// The MDI main window: hosts the launcher, checks the login, builds the menus from the
// rights, carries the shared data toolbar and the footer with the status buttons.
#include "data/profiles/Profiles.h"
#include "data/rights/Policy.h"
#include "shell/launcher/Lms.h"
#include "shell/launcher/MenuForm.h"
#include "shell/mainform/LoginFlow.h"
#include "shell/mainform/MainFormTexts.h"
#include "shell/mainform/RightsMenu.h"
#include "shell/mainform/UsageStats.h"
#include "shell/modules/ModuleHost.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>

class QMdiArea;
class QLabel;
class QMenu;
class QAction;
class QToolButton;
class QToolBar;

namespace kv {

class TOBK_DataSource;
class TOBK_NavigationBar;
class TOBK_UpdateBar;
class TOBK_SearchBar;
class TModuleManager;

class TMainForm : public QMainWindow, public IModuleHost {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Runs once after the login, then clears itself (the application object hides its splash).
    std::function<void()> OnLoginDone;
    // The "Programminfo" command (module 3).
    std::function<void()> OnShowInfo;
    // Opens a business window by module number; unset while no module manager is wired.
    std::function<void(int tag, const QStringList& linkArgs)> ModuleOpener;

    TOBK_LMS LMS;
    TOBK_Profiles Profiles;
    rights::TOBK_RightManager RightManager;
    mainform::TUsageStats Usage;

    QMdiArea* mdiArea() const { return m_mdi; }
    void loginDone();

    // The launcher: hidden when visible, otherwise executed (F6, double click).
    void ShowLauncher();
    // The login check of the launcher (on the shared connection).
    bool LMSCheckLogin(const QString& userName, const QString& newPassword2, const QString& newPassword,
                       const QString& dbName, const QString& dbPath, const QString& password);
    // Grants, the "Datei" submenus and the standard profile.
    void LoadRights();
    void AfterLogin();
    // Single sign-on: the account of the workstation's user (before the launcher opens) and
    // its login without the login window.
    void LMSBeforeExecute();
    void SSOLogin();
    bool RightsLoaded() const { return m_rightsLoaded; }

    bool HasRight(const QString& id) const;
    bool IsAdminMode() const;
    bool Plant2Filter() const { return m_plant2; }
    bool isRefaMann() const { return HasRight(QStringLiteral("046.010.")); }
    QString AppDataDir() const;

    void OpenModule(int tag);
    // Links from the command line or from a second program copy; opened after the login.
    void AddPendingLink(const QString& link);
    void AddCommandLine(const QStringList& args);
    QStringList PendingLinks() const { return m_pendingLinks; }
    QList<int> OpenPendingLinks();

    // Type 0 EDI, 1 invoicing, 2 openTRANS.
    void SetStatus(int type, const QString& text);
    QToolButton* StatusButton(mainform::TStatusType type) const;
    QString RecordInfo() const;
    QMenu* DateiMenu() const { return m_datei; }
    QMenu* VFilterMenu() const { return m_vfilter; }
    void BuildVFilterMenu();

    // Entry points business windows call; each says plainly when its module is missing.
    void CallKordaReport(const QString& reportId);
    void CustomPreview(const QString& title);
    void DoPreiskalk(int kundeNr);
    void DoPreiskalkRueck(int kundeNr);
    void DoGelangensbest(int kundeNr);
    void Lohnabschluss();
    void ResetFakturierung();

    // Writes the usage statistics (closing does this while connected).
    void WriteUsageStatistics();

    TModuleManager& Modules() { return *m_modules; }

    // IModuleHost
    QWidget* MainWidget() override { return this; }
    QMdiArea* MdiArea() override { return m_mdi; }
    rights::TOBK_RightManager& Rights() override { return RightManager; }
    QString UserName() override { return LMS.UserName(); }
    QString UserVertreterFilter() override { return LMS.UserVertreterFilter; }
    TOBK_Connection* Connection() override;
    bool Terminating() override { return m_closing; }
    QPixmap ModulePicture(int imageIndex) override { return LMS.LargeImages.value(imageIndex); }
    void CountUsage(int type, int number, const QString& className) override { Usage.Add(type, number, className); }
    void HideLauncher() override { LMS.Hide(); }
    void ResetUpdateBarInfo() override;
    void RebindToolbars() override { bindDataSource(DataSourceFocusCurrent()); }
    void RefreshWindowList() override {}
    void LogInAnew() override;
    void DisconnectAll() override;
    void ShowInfo() override
    {
        if (OnShowInfo)
            OnShowInfo();
    }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    static TOBK_DataSource* DataSourceFocusCurrent();
    static QString AdminPassword();
    void buildMenus();
    void buildFooter();
    void showDatabase();
    void clearDynamicMenus();
    void bindDataSource(TOBK_DataSource* source);
    void updateRecordInfo();
    void notAvailable(const QString& name);
    void showStatusText(const QString& text);
    void fontLarger();
    void remoteSupport();
    void systemPassword();
    void saveState();
    void restoreState();

    QMdiArea* m_mdi = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_database = nullptr;
    QLabel* m_recordInfo = nullptr;
    QLabel* m_info = nullptr;
    QToolBar* m_tools = nullptr;
    TOBK_NavigationBar* m_nav = nullptr;
    TOBK_UpdateBar* m_update = nullptr;
    TOBK_SearchBar* m_search = nullptr;
    QToolButton* m_edi = nullptr;
    QToolButton* m_ot = nullptr;
    QToolButton* m_fakt = nullptr;
    QMenu* m_datei = nullptr;
    QMenu* m_optionen = nullptr;
    QMenu* m_admin = nullptr;
    QMenu* m_vfilter = nullptr;
    QAction* m_vfilterAction = nullptr;
    QAction* m_sysdba = nullptr;
    QAction* m_recordInfoAction = nullptr;
    QList<QAction*> m_dynamic;
    QPointer<TOBK_DataSource> m_source;
    QStringList m_pendingLinks;
    bool m_rightsLoaded = false;
    bool m_plant2 = false;
    bool m_launcherScheduled = false;
    bool m_closing = false;
    std::unique_ptr<TModuleManager> m_modules;
};

} // namespace kv
