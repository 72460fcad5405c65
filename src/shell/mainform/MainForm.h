#pragma once
// The MDI main window: hosts the launcher and hands the login to its login sequence, the menu
// bar to its menus, and lays out the shared data toolbar and the footer with the status buttons.
#include "data/profiles/Profiles.h"
#include "data/rights/Policy.h"
#include "shell/launcher/Lms.h"
#include "shell/launcher/MenuForm.h"
#include "shell/mainform/CrashReports.h"
#include "shell/mainform/DataPanel.h"
#include "shell/mainform/DeepLinks.h"
#include "shell/mainform/Footer.h"
#include "shell/mainform/LoginFlow.h"
#include "shell/mainform/MainMenus.h"
#include "shell/mainform/MainFormTexts.h"
#include "shell/mainform/RightsMenu.h"
#include "shell/mainform/UsageStats.h"
#include "shell/modules/ModuleHost.h"
#include "shell/window/MdiChildForm.h"

#include <QMainWindow>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>

class QMdiArea;
class QLabel;
class QMenu;
class QAction;
class QToolBar;

namespace kv {

class TOBK_DataSource;
class TOBK_Query;
class IniFile;
class TModuleManager;
class TMdiChildForm;
class TDataPanel;
class TShared_DM;
namespace mainform {
class TAdminMenu;
class TLoginController;
class TLoginSequence;
class TMainMenus;
class TModuleMenus;
} // namespace mainform

class TMainForm : public QMainWindow, public IModuleHost, public IChildHost {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Runs once after the login, then clears itself (the application object hides its splash).
    std::function<void()> OnLoginDone;
    // The "Programminfo" command (module 3).
    std::function<void()> OnShowInfo;
    // Hands the start links to another running copy (true when it took them); asked when the
    // database is held by another program, so that the links are not lost with this copy.
    std::function<bool(const QStringList& links)> OnDatabaseHeld;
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
    // Single sign-on: the account of the workstation's user (before the launcher opens) and
    // its login without the login window.
    void LMSBeforeExecute();
    void SSOLogin();
    bool RightsLoaded() const;

    bool HasRight(const QString& id) const;
    bool IsAdminMode() const override;
    bool Plant2Filter() const override;

    void OpenModule(int tag);
    // Links from the command line or from a second program copy; opened after the login.
    mainform::TLinkQueue& Links() { return m_links; }
    void AddCommandLine(const QStringList& args);
    QList<int> OpenPendingLinks();

    // Status text, database and the status lights (fed by the workstation messages).
    mainform::TFooter& Footer() { return *m_footer; }
    // The status line of the main and the launcher window (notes from datasets too).
    void ShowStatusText(const QString& text) { showStatusText(text); }
    QString RecordInfo() const { return m_data->RecordInfo(); }
    QMenu* DateiMenu() const;
    QMenu* VFilterMenu() const;
    // The "Vertreterfilter" menu from the account's list of alternative filters.
    void BuildVFilterMenu();

    // Business windows reach other subsystems through the service registry; the report call
    // stays here because it also counts the report's usage.
    void CallKordaReport(const QString& reportId) override;

    // Writes the usage statistics (closing does this while connected).
    void WriteUsageStatistics();

    TModuleManager& Modules() { return *m_modules; }

    // Record count of the focused data source: "Anzahl der Datensätze" (shown and returned).
    QString RecordCount() { return m_data->RecordCount(); }

    // The crash report handler (the application object hands it every exception).
    mainform::TCrashHandler& Crash() { return *m_crash; }

    // "kordavent://" + policy caption + link arguments; "Kein Link möglich." without one.
    QString BuildLink(QWidget* window, bool longForm) const;
    // Links of all open windows, the active one first.
    QStringList AllLinks() const;

    // Help context of the focused control or the active window; the documentation page of the
    // active window or the start page.
    void Hilfe();
    void Dokumentation();

    // The active business window (nullptr with none).
    TMdiChildForm* ActiveChild() const;
    int TopPanelHeight() const;
    bool DataPanelVisible() const;
    // The menu bar (its menus and switches).
    mainform::TMainMenus& Menus() const { return *m_menus; }
    QMenu* DatensatzMenu() const;
    QMenu* TabelleMenu() const;
    QMenu* FensterMenu() const;
    QMenu* BearbeitenMenu() const;
    QAction* DruckenAction() const;
    QAction* TabellendruckAction() const;
    QPixmap IconPanelPicture() const;
    // "Aktive Filterbedingungen:" and the criteria of the bound data source.
    QString InfoPanelHint() const { return m_data->InfoHint(); }
    // The info panel's colour for the bound dataset's state (invalid: window colour).
    QColor InfoPanelColour() const { return m_data->InfoColour(); }
    // Chosen in "Vertreterfilter": handed to every open window that keeps a filter of its own.
    void SetVertreterFilter(const QString& filter);
    bool TableLayoutIndividual() const;
    // The launcher's profiles of the account, stored when the user confirms changes.
    bool StoreProfiles();
    // The launcher category shown as link bar (its "|ID" text; empty hides the bar).
    void SetLinkShortcut(const QString& ids);
    QToolBar* LinkBar() const { return m_linkBar; }

    // IModuleHost
    QWidget* MainWidget() override { return this; }
    QMdiArea* MdiArea() override { return m_mdi; }
    rights::TOBK_RightManager& Rights() override { return RightManager; }
    QString UserName() override { return LMS.UserName(); }
    QString UserVertreterFilter() override { return LMS.UserVertreterFilter; }
    int AccountNr() override { return LMS.AccountNr; }
    int UserWerksFilter() override { return LMS.UserWerksFilter; }
    TOBK_Connection* Connection() override;
    bool Terminating() override { return m_closing; }
    QPixmap ModulePicture(int imageIndex) override { return LMS.LargeImages.value(imageIndex); }
    void CountUsage(int type, int number, const QString& className) override { Usage.Add(type, number, className); }
    void HideLauncher() override { LMS.Hide(); }
    void ResetUpdateBarInfo() override;
    void RebindToolbars() override;
    void RefreshWindowList() override {}
    void LogInAnew() override;
    void DisconnectAll() override;
    void ShowInfo() override
    {
        if (OnShowInfo)
            OnShowInfo();
    }

    // IChildHost
    QWidget* ToolPanelHost() override { return m_toolHost; }
    bool ScalingOn() override;
    IniFile* UserSettings() override;
    void ChildDestroyed(QWidget* child) override;
    QColor SearchingColor() override;
    QString DocumentationAddress() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void AfterLogin();
    void buildMenus();
    void buildFooter();
    void notAvailable(const QString& name);
    void showStatusText(const QString& text);
    void fontLarger();
    void remoteSupport();
    QList<QAction*> stateSwitches() const;
    void restoreState();
    void activeWindowChanged();
    void showMaskPage();
    void installLayoutSwitch();
    void applyLinkBar();
    void applyLauncherLinkBar();
    void printTable();

    QMdiArea* m_mdi = nullptr;
    std::unique_ptr<mainform::TFooter> m_footer;
    std::unique_ptr<mainform::TCrashHandler> m_crash;
    std::unique_ptr<mainform::TMainMenus> m_menus;
    std::unique_ptr<mainform::TLoginSequence> m_login;
    std::unique_ptr<mainform::TModuleMenus> m_moduleMenus;
    std::unique_ptr<mainform::TAdminMenu> m_adminMenu;
    mainform::TLinkQueue m_links;
    QToolBar* m_tools = nullptr;
    QWidget* m_topPanel = nullptr;
    TDataPanel* m_data = nullptr;
    QWidget* m_toolHost = nullptr;
    QLabel* m_iconPanel = nullptr;
    QPixmap m_defaultPicture;
    QToolBar* m_linkBar = nullptr;
    QString m_linkShortcut;
    bool m_inActivation = false;
    std::function<void(TOBK_Query&)> m_prevBeforeOpen;
    bool m_launcherScheduled = false;
    bool m_closing = false;
    std::unique_ptr<TModuleManager> m_modules;
};

} // namespace kv
