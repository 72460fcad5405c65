/*
 * Declares the modal dialog of the price update and the dialog that undoes the last update. Each
 * holds a data object with the rules and exposes its widgets through getters, so callers can drive
 * the dialog and read its state. TPreisKalk works on a TOBK_Connection, presets the customer
 * number, takes a configuration for its settings and keeps a grid and data source for the article
 * list. TakeInputs copies the widget values into the rules, and the run button calls it before
 * anything runs. TPreisKalkRueck works on a Firebird connection and shows three tables; Fill is
 * meant to be called after the data has loaded.
 */
#pragma once
// The modal dialogs of the price update ("Preisaktualisierung") and of its undo ("letzte
// Preisaktualisierung zurücknehmen"). Widgets and wiring only; the rules are in the data classes.
#include "core/Config.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;

namespace kv {
class TOBK_Connection;
class TOBK_DataSource;
class TOBK_Grid;
namespace fb {
class Connection;
}
} // namespace kv

namespace kv::sales::priceupdate {

class TPreisKalkData;
class TPreisKalkRueckData;

class TPreisKalk : public QDialog {
    Q_OBJECT
public:
    // `config` keeps the dialog's settings (none without a configuration); `kdnr` presets the customer.
    TPreisKalk(TOBK_Connection& connection, int kdnr, bool adminMode, IConfigPtr config, QWidget* parent = nullptr);
    ~TPreisKalk() override;

    // Dereferences m_data without a check, so it is only valid once the constructor has set it.
    TPreisKalkData& Data() const { return *m_data; }
    TOBK_Grid* Grid() const { return m_grid; }
    QLineEdit* CustomerEdit() const { return m_customer; }
    QToolButton* LookupButton() const { return m_lookup; }
    QComboBox* CustomerOrderingBox() const { return m_customerOrder; }
    QDateEdit* FirstDayEdit() const { return m_first; }
    QDateEdit* LastDayEdit() const { return m_last; }
    QDoubleSpinBox* PercentEdit() const { return m_percent; }
    // No range check: `action` must be 0, 1 or 2, the three slots of m_actions.
    QRadioButton* ActionButton(int action) const { return m_actions[action]; }
    QLineEdit* CommentEdit() const { return m_comment; }
    QPushButton* AllButton() const { return m_all; }
    QPushButton* NoneButton() const { return m_none; }
    QPushButton* CountButton() const { return m_count; }
    QPushButton* RunButton() const { return m_run; }
    QPushButton* CloseButton() const { return m_close; }
    QLabel* StatusLabel() const { return m_status; }

    // Takes the inputs into the rules (the run button does it first).
    void TakeInputs();
    // Saves the dialog's settings; with no configuration there is nowhere to keep them.
    void SaveSettings();

protected:
    void done(int result) override;

private:
    void chooseCustomer();
    void customerTyped();
    void refreshMarks();

    TPreisKalkData* m_data = nullptr;
    TOBK_DataSource* m_source = nullptr;
    TOBK_Grid* m_grid = nullptr;
    IConfigPtr m_config;
    QLineEdit* m_customer = nullptr;
    QToolButton* m_lookup = nullptr;
    QComboBox* m_customerOrder = nullptr;
    QLabel* m_customerName = nullptr;
    QDateEdit* m_first = nullptr;
    QDateEdit* m_last = nullptr;
    QDoubleSpinBox* m_percent = nullptr;
    // One radio button per action; PriceAction has the values 0 to 2.
    QRadioButton* m_actions[3] = {};
    QLineEdit* m_comment = nullptr;
    QPushButton* m_all = nullptr;
    QPushButton* m_none = nullptr;
    QPushButton* m_count = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_status = nullptr;
};

class TPreisKalkRueck : public QDialog {
    Q_OBJECT
public:
    TPreisKalkRueck(kv::fb::Connection& db, int kdnr, QWidget* parent = nullptr);
    ~TPreisKalkRueck() override;

    // Dereferences m_data without a check, like TPreisKalk::Data.
    TPreisKalkRueckData& Data() const { return *m_data; }
    QLabel* TitleLabel() const { return m_title; }
    QTableWidget* ArchiveTable() const { return m_archive; }
    QTableWidget* CreatedTable() const { return m_created; }
    QTableWidget* ReplacedTable() const { return m_replaced; }
    QPushButton* RunButton() const { return m_run; }
    QPushButton* CloseButton() const { return m_close; }
    // Shows what the rules read (after Load).
    void Fill();

protected:
    void done(int result) override;

private:
    TPreisKalkRueckData* m_data = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_archiveCaption = nullptr;
    QLabel* m_createdCaption = nullptr;
    QLabel* m_replacedCaption = nullptr;
    QTableWidget* m_archive = nullptr;
    QTableWidget* m_created = nullptr;
    QTableWidget* m_replaced = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace kv::sales::priceupdate
