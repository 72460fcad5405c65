#pragma once
// The order print dialog ("Auftrag drucken"): choose the order confirmation, the production
// order and/or the job tickets; "Drucken" prints them through the report centre and marks
// them printed on the order. Rules in TDruck_AuftragData.
#include "sales/orderprint/DruckAuftragData.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kv::sales::orderprint {

// Hands delivery note `noteNr` with the paper mode to the delivery papers window; without that
// window the German notice. True when handed over.
bool OpenDeliveryPapers(int noteNr, bool paperMode, QWidget* parent);

class TDruck_Auftrag : public QDialog {
    Q_OBJECT
public:
    // The orders window's call: the dialog for order `auftragNr` (t_auftrag.nr) and its current
    // delivery note, run through kv::Prompts(); true when something was printed or handed to the
    // delivery papers or invoicing. An unknown order is reported, no dialog.
    static bool Execute(TOBK_Connection& connection, int auftragNr, QWidget* parent = nullptr, NoteChoice note = {});

    TDruck_Auftrag(TDruck_AuftragData& data, QWidget* parent = nullptr);

    QCheckBox* Choice(OrderDocument document) const { return m_choices[int(document)]; }
    QLabel* State(OrderDocument document) const { return m_states[int(document)]; }
    QPushButton* PrintButton() const { return m_print; }
    // The delivery note's entries: its delivery papers (module 41) and its invoice.
    QLabel* NoteLabel() const { return m_noteLabel; }
    QPushButton* PapersButton() const { return m_papers; }
    QPushButton* InvoiceButton() const { return m_invoice; }
    // "gedruckt am dd.mm.yyyy hh:nn" or "noch nicht gedruckt".
    static QString StateText(bool printed, const QDateTime& at);

private:
    void PrintChosen();
    void ShowStates();
    void DeliveryPapers();
    void Invoice();
    bool NoteChosen();

    TDruck_AuftragData& m_data;
    QCheckBox* m_choices[3] = {};
    QLabel* m_states[3] = {};
    QPushButton* m_print = nullptr;
    QLabel* m_noteLabel = nullptr;
    QPushButton* m_papers = nullptr;
    QPushButton* m_invoice = nullptr;
};

} // namespace kv::sales::orderprint
