#pragma once
// TKordaAdmin (module 110): accounts, group memberships and the grants of modules, reports,
// news groups and intranet pages; the catalogue copy, the server privileges, passwords and
// the report maintenance. A thin layer of widgets over TKordaAdminData.
#include "core/Config.h"
#include "data/rights/KordaAdminData.h"
#include "shell/window/MdiChildForm.h"

#include <QList>
#include <QPixmap>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemDelegate;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace kv {

class TOBK_Connection;
class TOBK_DataSource;
class TOBK_Grid;
class TOBK_Query;

namespace admin {

class TReportMaintenance;

class TKordaAdmin : public TMdiChildForm {
    Q_OBJECT
public:
    struct Options {
        IConfigPtr config;         // "Settings" / "Upload", "DestDatabase"; "Info" / "GP1"
        bool adminMode = false;    // the main window's admin mode
    };

    TKordaAdmin(TOBK_Connection& connection, const rights::TOBK_RightManager& catalogue, Options options,
                QWidget* parent = nullptr);
    ~TKordaAdmin() override;

    // Runs a stored report of the report centre (the main window's CallKordaReport).
    std::function<void(const QString& reportId)> CallKordaReport;
    // The module pictures (24 pixels are drawn from them).
    std::function<QPixmap(int imageIndex)> ModulePicture;

    rights::TKordaAdminData& Data() { return *m_data; }
    TReportMaintenance& Reports() { return *m_reports; }
    TOBK_Query& AccountQuery() const { return *m_accounts; }
    TOBK_Query& ReferenzZuQuery() const { return *m_zu; }
    TOBK_Query& ReferenzVonQuery() const { return *m_von; }
    TOBK_Query& ObjectQuery(rights::ObjectPage page) const;
    TOBK_Grid* AccountGrid() const { return m_accountGrid; }
    TOBK_Grid* ObjectGrid(rights::ObjectPage page) const;

    int CurrentAccountNr() const;
    QString CurrentAccountName() const;
    rights::ObjectPage CurrentPage() const;
    void SetPage(rights::ObjectPage page);
    int CurrentObjectNr() const;
    bool LocateAccount(int nr);
    bool LocateObject(int nr);
    // Rows of the modules page hidden by the client filter.
    bool IsObjectRowHidden(int row) const;
    // The calculated values of the current object row.
    rights::ObjectRow CurrentObject() const;

    // Commands (each also behind its button or menu entry).
    bool SearchAccount(const QString& text);
    // Opens the text editor for a text column of the current account; the change stays in
    // the edit until it is posted. True when the text changed.
    bool EditAccountText(const QString& field);
    void ToggleCurrentGrant();
    void ChangePassword();
    void CopyCatalogue();
    void GrantPrivileges();
    void Preview();
    void AddReferenzZu();
    void AddReferenzVon();
    void DeleteReferenzZu();
    void DeleteReferenzVon();
    void LoadReport();
    void UpdateAllReports();
    void SaveReport();
    void ChangeReportPaths();
    void TransferReports();
    void NewNewsGroup();
    void Print(int reportNr);
    // The popup of the object lists: the holders of the current object, the selected
    // account checked; choosing one moves the account list to it.
    QMenu* HolderMenu();
    void RefreshObjects();

protected:
    bool CanClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Page;
    void buildTools();
    QWidget* buildAccounts();
    QWidget* buildObjects();
    QWidget* buildPage(rights::ObjectPage page);
    void setupAccountQuery();
    void setupObjectQuery(Page& p);
    void accountChanged();
    void objectChanged();
    void updateObjectPanel();
    void applyModuleFilter();
    void updateCommands();
    void refreshMembers();
    void deleteMember(TOBK_Query& members);
    void refreshWikiHolders();
    void setReportsAdmin(bool on);
    Page& page(rights::ObjectPage p) const;
    rights::ObjectFilter filter() const;
    QList<rights::AccountRow> accountsFor(const QList<rights::AccountRow>& rows) const;
    int chooseAccount(const QString& caption, const QList<rights::AccountRow>& candidates);
    template <class F> bool guarded(F&& step);

    TOBK_Connection& m_connection;
    const rights::TOBK_RightManager& m_catalogue;
    Options m_options;
    std::unique_ptr<rights::TKordaAdminData> m_data;
    std::unique_ptr<TReportMaintenance> m_reports;
    bool m_upload = false;

    TOBK_Query* m_accounts = nullptr;
    TOBK_DataSource* m_accountSource = nullptr;
    TOBK_Grid* m_accountGrid = nullptr;
    QWidget* m_tools = nullptr;
    QToolButton* m_print = nullptr;
    QLineEdit* m_accountSearch = nullptr;
    TOBK_Query* m_zu = nullptr;
    TOBK_Query* m_von = nullptr;
    TOBK_Grid* m_zuGrid = nullptr;
    TOBK_Grid* m_vonGrid = nullptr;
    QSet<QString> m_attached;
    QAbstractItemDelegate* m_nameDelegate = nullptr;
    int m_shownAccount = -1;
    bool m_newUserAccount = false;

    QList<Page*> m_pages;
    QTabWidget* m_tabs = nullptr;
    QToolButton* m_of = nullptr;
    QToolButton* m_ef = nullptr;
    QToolButton* m_gf = nullptr;
    QComboBox* m_bereich = nullptr;
    QLineEdit* m_objectFilter = nullptr;
    QLineEdit* m_accountFilter = nullptr;
    QLabel* m_panelHeader = nullptr;
    QLabel* m_panelPicture = nullptr;
    QPlainTextEdit* m_panelText = nullptr;
    QCheckBox* m_reportsAdmin = nullptr;
    QCheckBox* m_newsAdmin = nullptr;
    QWidget* m_reportPanel = nullptr;
    QLineEdit* m_targetDb = nullptr;
    TOBK_Query* m_wikiHolders = nullptr;

    QAction* m_showGroups = nullptr;
    QAction* m_showDeactivated = nullptr;
    QAction* m_grantAction = nullptr;
};

} // namespace admin
} // namespace kv
