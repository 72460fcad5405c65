#pragma once
// The customer window "Kunden" (module 11): the customer list in four views with its tabs and
// the menu "&Kunden". Widgets and wiring only; the rules live in TKundenData.
#include "shell/window/MdiChildForm.h"

#include <QHash>
#include <QList>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace kv {
class IModuleHost;
class TOBK_Connection;
class TOBK_DataSource;
class TOBK_Grid;
} // namespace kv

namespace kv::sales::customers {

class TKundenData;

inline constexpr int kCustomerModule = 11;

class TKunden : public TMdiChildForm {
    Q_OBJECT
public:
    TKunden(TOBK_Connection& connection, IModuleHost& host, QWidget* parent = nullptr);

    TKundenData& Data() const { return *m_data; }
    QTabWidget* Pages() const { return m_pages; }
    QMenu* CustomerMenu() const { return m_menu; }
    QMenu* ViewMenu() const { return m_viewMenu; }
    QAction* Command(const QString& text) const; // a command of the menu by its text (without "&")
    QLabel* VertreterFilterLabel() const { return m_filterLabel; }
    TOBK_Grid* Grid() const { return m_grid; }
    TOBK_Grid* BonusGrid(); // builds the bonus tab when it was not shown yet
    QLineEdit* NameSearch() const { return m_nameSearch; }

    // Zeige_Fenster 11 (search a customer, then in the archive), 12 (position), 111 and 112
    // (criteria lines).
    bool ShowRecord(int kind, const QStringList& lines) override;

    // Commands of the menu and the bonus tab.
    void NeuerKunde();
    void BonusBerechnen();
    void BonusArchivieren(const QList<int>& ruleNrs);
    QStringList BonusPopup(bool poolingInto) const;

private:
    void buildMenu();
    void buildPage(QWidget* page); // the tab's list, when not made yet
    void showTab(const QString& title);
    void updateCaption(const QString& caption);
    int currentCustomer() const;
    QList<int> markedBonusRules() const;

    IModuleHost& m_host;
    TKundenData* m_data = nullptr;
    TOBK_DataSource* m_source = nullptr;
    TOBK_Grid* m_grid = nullptr;
    TOBK_Grid* m_bonusGrid = nullptr;
    QWidget* m_bonusPage = nullptr;
    QHash<QWidget*, std::function<void()>> m_pageBuilders;
    QTabWidget* m_pages = nullptr;
    QMenu* m_menu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QLabel* m_filterLabel = nullptr;
    QLineEdit* m_nameSearch = nullptr;
    QComboBox* m_ordering = nullptr;
};

} // namespace kv::sales::customers
