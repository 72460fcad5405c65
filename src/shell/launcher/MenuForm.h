#pragma once
// TMenuForm1, the launcher window ("KordaMenü"): first the login (user, password, optional
// password change, database choice), then the user's profiles, categories and entries.
// The rules live in TMenuModel; this class draws it and wires keys and buttons.
#include "shell/launcher/Lms.h"
#include "shell/launcher/MenuModel.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QFrame;

namespace kv {

class TMenuForm1Options;

class TMenuForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TMenuForm1(TOBK_LMS& lms, QWidget* parent = nullptr);
    ~TMenuForm1() override;

    TMenuModel& Model() { return m_model; }
    bool LoggedIn() const { return m_loggedIn; }
    bool InLoginMode() const { return m_loginMode; }
    int FailedLogins() const { return m_failedLogins; }

    // Login mode: database list from OnGetDBNames, user preset by OnBeforeLogin.
    void LoginMode();
    // "Öffnen": logs in, or opens the chosen entry (adds one while customising).
    void PressOpen();
    // Profiles, categories and entries after the login or on a new opening.
    void FillProfiles();
    // Takes the last position, view and grouping from the component.
    void RestorePosition();
    void LoadCategories(bool profileChanged = false);
    void LoadItems(bool categoryChanged = false);

    void SetCredentials(const QString& user, const QString& password);
    void SetStatus(const QString& text);
    void ClearSelection();
    void SetView(int view);
    void SetGrouping(int column);
    // "Anpassen" pressed or released.
    void SetCustomising(bool on);
    // The control the add/edit/delete bar acts on.
    TMenuModel::Target FocusTarget() const;
    // The entry ID of the selected entry; empty when none.
    QString SelectedEntryId() const;
    // Drag and drop while customising: moves the line or the ID, reloads the list 100 ms later.
    bool DropCategory(int from, int to);
    bool DropEntry(const QString& id, const QString& beforeId);
    // Selects the entry at the position in Model().Entries().
    void SelectEntry(int entryIndex);

    // For the wiring tests.
    QLineEdit* UserEdit() const { return m_user; }
    QLineEdit* PasswordEdit() const { return m_password; }
    QLineEdit* NewPasswordEdit() const { return m_newPassword; }
    QLineEdit* NewPassword2Edit() const { return m_newPassword2; }
    QPushButton* OpenButton() const { return m_open; }
    QPushButton* ChangeButton() const { return m_change; }
    QPushButton* LoginButton() const { return m_login; }
    QPushButton* CustomiseButton() const { return m_customise; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* DeleteButton() const { return m_delete; }
    QComboBox* ProfileBox() const { return m_profiles; }
    QListWidget* CategoryList() const { return m_categories; }
    QListWidget* ItemList() const { return m_items; }
    QTreeWidget* DetailList() const { return m_details; }
    QLineEdit* FilterEdit() const { return m_filter; }
    QLabel* HeaderLabel() const { return m_header; }
    QLabel* StatusLabel() const { return m_status; }
    QWidget* PasswordPanel() const { return m_passwordPanel; }
    QWidget* FilterPanel() const { return m_filterPanel; }
    TMenuForm1Options* Options() const { return m_options; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildUi();
    void doLogin();
    void executeEntry();
    void showEntries();
    void updateButtons();
    void checkDatabase(QListWidgetItem* item);
    void applyView();
    void addCommand();
    void editCommand();
    void deleteCommand();
    void toggleShortCut();
    void rememberPosition();
    bool dropOn(QWidget* viewport, QObject* receiver, QDropEvent* event);
    QIcon entryIcon(int imageIndex, bool large) const;

    TOBK_LMS& m_lms;
    TMenuModel m_model;
    bool m_loggedIn = false;
    bool m_loginMode = false;
    bool m_filling = false;
    int m_failedLogins = 0;
    int m_detailLines = 2;
    QList<TDatabaseEntry> m_databases;
    TMenuModel::Target m_target = TMenuModel::Target::Entry;

    QLabel* m_header = nullptr;
    QToolButton* m_headerSize = nullptr;
    QFrame* m_headerPanel = nullptr;
    QComboBox* m_profiles = nullptr;
    QListWidget* m_categories = nullptr;
    QWidget* m_categoryPanel = nullptr;
    QLabel* m_profileLabel = nullptr;
    QLabel* m_categoryHeader = nullptr;
    QStackedWidget* m_views = nullptr;
    QListWidget* m_items = nullptr;
    QTreeWidget* m_details = nullptr;
    QWidget* m_filterPanel = nullptr;
    QLineEdit* m_filter = nullptr;
    QWidget* m_passwordPanel = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QWidget* m_changePanel = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_newPassword2 = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_login = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_customise = nullptr;
    QPushButton* m_viewButton = nullptr;
    QPushButton* m_shortCut = nullptr;
    QPushButton* m_search = nullptr;
    QWidget* m_editBar = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QLabel* m_status = nullptr;
    TMenuForm1Options* m_options = nullptr;
};

} // namespace kv
