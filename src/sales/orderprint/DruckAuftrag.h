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

class TDruck_Auftrag : public QDialog {
    Q_OBJECT
public:
    // The orders window's call: the dialog for order `auftragNr` (t_auftrag.nr), run through
    // kv::Prompts(); true when something was printed. An unknown order is reported, no dialog.
    static bool Execute(TOBK_Connection& connection, int auftragNr, QWidget* parent = nullptr);

    TDruck_Auftrag(TDruck_AuftragData& data, QWidget* parent = nullptr);

    QCheckBox* Choice(OrderDocument document) const { return m_choices[int(document)]; }
    QLabel* State(OrderDocument document) const { return m_states[int(document)]; }
    QPushButton* PrintButton() const { return m_print; }
    // "gedruckt am dd.mm.yyyy hh:nn" or "noch nicht gedruckt".
    static QString StateText(bool printed, const QDateTime& at);

private:
    void PrintChosen();
    void ShowStates();

    TDruck_AuftragData& m_data;
    QCheckBox* m_choices[3] = {};
    QLabel* m_states[3] = {};
    QPushButton* m_print = nullptr;
};

} // namespace kv::sales::orderprint
