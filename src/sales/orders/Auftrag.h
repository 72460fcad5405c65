#pragma once
// The orders window "Aufträge" (module 10): the list of orders, the order page with header and
// positions, and the commands of the "Auftrag" menu. All rules live in TAuftragData.
#include "shell/mainform/WindowInterfaces.h"
#include "shell/window/MdiChildForm.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace kv {
class IModuleHost;
class TOBK_DataSource;
class TOBK_DBNumEdit;
class TOBK_Grid;
} // namespace kv

namespace kv::sales::orders {

class TAuftragData;
class DeliveryNotesPage;

// "Auftrag kopieren": how many copies (1 to 20).
class TAuftragKopie : public QDialog {
    Q_OBJECT
public:
    explicit TAuftragKopie(QWidget* parent = nullptr);
    static QString Text();
    int Copies() const;
    QSpinBox* CopiesEdit() const { return m_copies; }

private:
    QSpinBox* m_copies = nullptr;
};

class TAuftrag : public TMdiChildForm, public IBillingStatusListener {
    Q_OBJECT
public:
    TAuftrag(TOBK_Connection& connection, IModuleHost& host, QWidget* parent = nullptr);
    ~TAuftrag() override;

    TAuftragData& Data() const { return *m_data; }
    QTabWidget* Pages() const { return m_pages; }
    QLineEdit* OrderSearch() const { return m_orderSearch; }
    QLineEdit* QuickSearch() const { return m_quickSearch; }
    QAction* Action(const QString& text) const; // a menu command by its text (tests, status)
    QWidget* BillingBanner() const { return m_banner; }
    QLabel* HintPanel() const { return m_hint; }
    DeliveryNotesPage* NotesPage() const { return m_notesPage; }
    QCheckBox* CreditCheck() const { return m_creditCheck; }
    QToolButton* ShipToLookup() const { return m_shipToLookup; }
    QPushButton* PickupButton() const { return m_pickup; }
    // Enables the commands by the user's rights (any change of orders needs "001.001.") and the
    // administrator mode; the menu asks again each time it opens.
    void UpdateCommands();

    // Zeige_Fenster 10 (order nr, then position nr), 100 (order nr, then delivery note nr) and 101–105.
    bool ShowRecord(int kind, const QStringList& lines) override;
    void SetBillingActive(bool active) override;

    void CopyOrder();
    void SearchInvoice();
    // "Drucken": the print dialog for the current order (pending edits are saved first).
    void PrintOrder();

private:
    void BuildMenu(QToolButton* button);
    QWidget* BuildHeader(QWidget* parent);
    void UpdateCreditCheck();
    void Call(int kind, const QVariant& key);
    bool Right(const QString& id) const;

    IModuleHost& m_host;
    TOBK_Connection& m_connection;
    TAuftragData* m_data = nullptr;
    TOBK_DataSource* m_ordersSource = nullptr;
    TOBK_DataSource* m_positionsSource = nullptr;
    QTabWidget* m_pages = nullptr;
    QLineEdit* m_orderSearch = nullptr;
    QLineEdit* m_quickSearch = nullptr;
    TOBK_Grid* m_list = nullptr;
    TOBK_Grid* m_positionsGrid = nullptr;
    QLabel* m_hint = nullptr;
    DeliveryNotesPage* m_notesPage = nullptr;
    QList<QAction*> m_actions;
    QHash<QAction*, QStringList> m_actionRights;
    QPushButton* m_pickup = nullptr;
    TOBK_DBNumEdit* m_shipToNr = nullptr;
    QToolButton* m_shipToLookup = nullptr;
    QCheckBox* m_creditCheck = nullptr;
    QPointer<QWidget> m_banner;
};

} // namespace kv::sales::orders
