/*
 * Builds the order print dialog over a TDruck_AuftragData that the caller owns and has already
 * loaded. The dialog shows one checkbox and state label per order document, a row for the chosen
 * delivery note, and the print and close buttons. Execute loads the data first and runs the dialog
 * only for an existing order. Printing hands the checked documents to the data object and then
 * redraws the state labels from its printed flags, whether or not the print succeeded. The
 * delivery papers and invoice buttons need a chosen note, and they close the dialog as accepted
 * once they have handed it on.
 */
#include "sales/orderprint/DruckAuftrag.h"

#include "base/Prompts.h"
#include "core/helpers/Alerts.h"
#include "core/helpers/Format.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Dataset.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::sales::orderprint {

// Looks up the window-call service on each call; with none registered, the user gets the notice
// and the caller gets false. Kind 41 receives the key from DeliveryPapersKey, e.g. note 17 in
// paper mode gives "17\n1".
bool OpenDeliveryPapers(int noteNr, bool paperMode, QWidget* parent)
{
    auto windows = services::Find<services::IWindowCalls>();
    if (!windows) {
        AlertForm(parent)->Msg(services::NotAvailableText(QStringLiteral("Lieferpapiere")));
        return false;
    }
    windows->Zeige_Fenster(41, DeliveryPapersKey(noteNr, paperMode));
    return true;
}

bool TDruck_Auftrag::Execute(TOBK_Connection& connection, int auftragNr, QWidget* parent, NoteChoice note)
{
    // The data lives on this stack frame and the dialog holds it by reference, so both end
    // together. SetNote must come before Load, because Load checks the note against the order.
    TDruck_AuftragData data(connection, auftragNr);
    data.SetNote(note);
    if (!data.Load()) {
        AlertForm(parent)->Error(QStringLiteral("Auftrag %1 nicht vorhanden.").arg(auftragNr));
        return false;
    }
    TDruck_Auftrag dialog(data, parent);
    // Only the print, papers and invoice paths accept; the close button rejects.
    return Prompts().RunDialog(dialog) == QDialog::Accepted;
}

QString TDruck_Auftrag::StateText(bool printed, const QDateTime& at)
{
    if (!printed)
        return QStringLiteral("noch nicht gedruckt");
    // A document flagged printed whose time is not valid shows plain "gedruckt".
    return at.isValid() ? QStringLiteral("gedruckt am ") + FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"), at)
                        : QStringLiteral("gedruckt");
}

TDruck_Auftrag::TDruck_Auftrag(TDruck_AuftragData& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("TDruck_Auftrag"));
    setWindowTitle(QStringLiteral("Auftrag %1 drucken").arg(data.AuftragsNr()));
    auto* grid = new QGridLayout;
    for (const OrderDocumentInfo& d : OrderDocuments()) {
        // The enum value is the index into m_choices, m_states and the grid row, so OrderDocuments
        // must list the three documents in enum order.
        const int i = int(d.document);
        m_choices[i] = new QCheckBox(d.caption, this);
        // What has not been printed yet is offered first.
        m_choices[i]->setChecked(!data.Printed(d.document));
        m_states[i] = new QLabel(this);
        grid->addWidget(m_choices[i], i, 0);
        grid->addWidget(m_states[i], i, 1);
    }
    ShowStates();
    // Delivery notes are printed by the delivery papers, invoices by invoicing.
    m_noteLabel = new QLabel(this);
    // Load sets noteNr to 0 when the note is missing or belongs to another order, so that case
    // also lands here.
    if (data.Note().noteNr <= 0)
        m_noteLabel->setText(QStringLiteral("Kein Lieferschein gewählt"));
    else if (data.InvoiceNr() > 0)
        m_noteLabel->setText(QStringLiteral("Lieferschein %1, Rechnung %2").arg(data.NoteNumber()).arg(data.InvoiceNr()));
    else
        m_noteLabel->setText(QStringLiteral("Lieferschein %1, noch nicht fakturiert").arg(data.NoteNumber()));
    m_papers = new QPushButton(QStringLiteral("Lieferpapiere..."), this);
    m_invoice = new QPushButton(QStringLiteral("Rechnung..."), this);
    connect(m_papers, &QPushButton::clicked, this, [this] { DeliveryPapers(); });
    connect(m_invoice, &QPushButton::clicked, this, [this] { Invoice(); });
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(m_noteLabel, 1);
    noteRow->addWidget(m_papers);
    noteRow->addWidget(m_invoice);

    m_print = new QPushButton(QStringLiteral("Drucken"), this);
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    connect(m_print, &QPushButton::clicked, this, [this] { PrintChosen(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_print);
    buttons->addWidget(close);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addLayout(noteRow);
    lay->addLayout(buttons);
}

bool TDruck_Auftrag::NoteChosen()
{
    if (m_data.Note().noteNr > 0)
        return true;
    AlertForm(this)->Info(QStringLiteral("Bitte wählen Sie zuerst einen Lieferschein!"));
    return false;
}

void TDruck_Auftrag::DeliveryPapers()
{
    // The service is only looked up once a note is chosen, and the dialog accepts only after a
    // successful hand-over.
    if (NoteChosen() && OpenDeliveryPapers(m_data.Note().noteNr, m_data.Note().paperMode, this))
        accept(); // the window opens behind a modal dialog otherwise
}

void TDruck_Auftrag::Invoice()
{
    if (!NoteChosen())
        return;
    // Load maps a null rechnungsnr to 0, so 0 means the note is not invoiced yet.
    if (m_data.InvoiceNr() <= 0) {
        AlertForm(this)->Info(
            QStringLiteral("Der Lieferschein %1 ist noch nicht fakturiert! Die Rechnung entsteht im Fakturierungslauf.")
                .arg(m_data.NoteNumber()));
        return;
    }
    auto invoices = services::Find<services::IInvoicePrint>();
    if (!invoices) {
        AlertForm(this)->Msg(services::NotAvailableText(QStringLiteral("Fakturierung")));
        return;
    }
    // The note's row key goes to invoicing, not the displayed note number.
    invoices->PrintInvoice(m_data.Note().noteNr);
    accept();
}

void TDruck_Auftrag::ShowStates()
{
    for (const OrderDocumentInfo& d : OrderDocuments())
        m_states[int(d.document)]->setText(StateText(m_data.Printed(d.document), m_data.PrintedAt(d.document)));
}

void TDruck_Auftrag::PrintChosen()
{
    QList<OrderDocument> chosen;
    // Collects the checked documents in table order; an empty choice is refused before anything is
    // printed.
    for (const OrderDocumentInfo& d : OrderDocuments())
        if (m_choices[int(d.document)]->isChecked())
            chosen << d.document;
    if (chosen.isEmpty()) {
        AlertForm(this)->Warning(QStringLiteral("Bitte wählen Sie mindestens einen Beleg aus!"));
        return;
    }
    try {
        m_data.Print(chosen);
    } catch (const DatasetAbort&) {
        ShowStates();
        return;
    } catch (const kv::Error& e) {
        ShowStates();
        AlertForm(this)->Error(e.message());
        return;
    }
    ShowStates();
    // Accepting only after a full print makes Execute return true.
    accept();
}

} // namespace kv::sales::orderprint
