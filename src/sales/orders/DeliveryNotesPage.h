#pragma once
// The page "Lieferscheine" of the orders window: the delivery notes of the current order
// above their delivery positions, with "&LS", "&LL" and "Lieferschein/Rechnung".
#include <QWidget>

class QPushButton;

namespace kv {
class TOBK_DataSource;
class TOBK_Grid;
} // namespace kv

namespace kv::sales::orders {

class TAuftragData;

class DeliveryNotesPage : public QWidget {
    Q_OBJECT
public:
    DeliveryNotesPage(TAuftragData& data, QWidget* parent = nullptr);

    TOBK_Grid* NotesGrid() const { return m_notesGrid; }
    TOBK_Grid* PositionsGrid() const { return m_positionsGrid; }
    QPushButton* NoteDialogButton() const { return m_dialogButton; }

    // "&LS": a new note, then its "Lieferschein/Rechnung".
    void NewNote();
    // "Lieferschein/Rechnung" on the current note; `isNew` for the note "&LS" just made.
    void EditNote(bool isNew = false);
    // "&LL"
    void LoadList();
    // Other windows and subsystems on the current note: delivery papers (module 41), its load
    // list, the invoicing run and its reset; each says so when its module is missing.
    void OpenDeliveryPapers();
    void OpenLoadList();
    void InvoicingRun();
    void ResetInvoicing();

private:
    TAuftragData& m_data;
    TOBK_DataSource* m_notesSource = nullptr;
    TOBK_DataSource* m_positionsSource = nullptr;
    TOBK_Grid* m_notesGrid = nullptr;
    TOBK_Grid* m_positionsGrid = nullptr;
    QPushButton* m_dialogButton = nullptr;
};

} // namespace kv::sales::orders
