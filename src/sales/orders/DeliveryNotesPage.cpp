/*
 * Builds the orders window's delivery notes page: two grids, bound through data sources to the
 * notes and positions queries of the order data's DeliveryNotesData, below a row of buttons. "&LS"
 * asks the order data for a new note and, on a positive nr, runs the Lieferschein/Rechnung dialog
 * on it as a new note. After OK the page refreshes the orders, the order positions and the notes,
 * then lands back on the edited note. Cancel of a new note lets the rules drop it and reopens the
 * notes. The remaining actions pass the current note to other windows or services and report when
 * those are missing.
 */
#include "sales/orders/DeliveryNotesPage.h"

#include "sales/orders/AuftragData.h"
#include "sales/orders/DeliveryNotesData.h"
#include "sales/orders/LS_Rechnung.h"
#include "sales/orderprint/DruckAuftrag.h"
#include "base/Prompts.h"
#include "core/helpers/Alerts.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/TOBK_Grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace kv::sales::orders {

// The queries stay owned by DeliveryNotesData; the data sources only point at them and are
// children of the page.
DeliveryNotesPage::DeliveryNotesPage(TAuftragData& data, QWidget* parent) : QWidget(parent), m_data(data)
{
    DeliveryNotesData& d = data.Deliveries();
    m_notesSource = new TOBK_DataSource(&d.Notes(), this);
    m_positionsSource = new TOBK_DataSource(&d.Positions(), this);

    auto* buttons = new QHBoxLayout;
    auto* ls = new QPushButton(QStringLiteral("&LS"), this);
    ls->setToolTip(QStringLiteral("Neuer Lieferschein zum Auftrag"));
    connect(ls, &QPushButton::clicked, this, [this] { NewNote(); });
    auto* ll = new QPushButton(QStringLiteral("&LL"), this);
    ll->setToolTip(QStringLiteral("Ladeliste"));
    connect(ll, &QPushButton::clicked, this, [this] { LoadList(); });
    m_dialogButton = new QPushButton(QStringLiteral("Lieferschein/Rechnung..."), this);
    connect(m_dialogButton, &QPushButton::clicked, this, [this] { EditNote(); });
    buttons->addWidget(ls);
    buttons->addWidget(ll);
    buttons->addWidget(m_dialogButton);
    buttons->addStretch(1);

    m_notesGrid = new TOBK_Grid(this);
    m_notesGrid->setDataSource(m_notesSource);
    m_notesGrid->setOrderingField(QStringLiteral("lieferscheinnr"));
    m_positionsGrid = new TOBK_Grid(this);
    m_positionsGrid->setDataSource(m_positionsSource);

    auto* split = new QSplitter(Qt::Vertical, this);
    auto* upper = new QWidget(split);
    auto* upperLay = new QVBoxLayout(upper);
    upperLay->setContentsMargins(0, 0, 0, 0);
    upperLay->addWidget(new QLabel(QStringLiteral("Lieferscheine"), upper));
    upperLay->addWidget(m_notesGrid, 1);
    auto* lower = new QWidget(split);
    auto* lowerLay = new QVBoxLayout(lower);
    lowerLay->setContentsMargins(0, 0, 0, 0);
    lowerLay->addWidget(new QLabel(QStringLiteral("Lieferpositionen"), lower));
    lowerLay->addWidget(m_positionsGrid, 1);
    split->addWidget(upper);
    split->addWidget(lower);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(buttons);
    lay->addWidget(split, 1);
}

void DeliveryNotesPage::NewNote()
{
    // Only a positive nr means a note was made; 0 means refused or cancelled, and then no dialog
    // opens.
    if (m_data.NewDeliveryNote() > 0)
        EditNote(true);
}

void DeliveryNotesPage::EditNote(bool isNew)
{
    DeliveryNotesData& d = m_data.Deliveries();
    TOBK_Query& notes = d.Notes();
    // Without an active query that has a current row there is no note to edit, so nothing happens.
    if (!notes.isActive() || notes.isEmpty() || notes.currentRow() < 0)
        return;
    // The pending-edit check is skipped for `isNew`, the note that "&LS" has just made.
    if (!isNew && d.EditPending())
        return;
    // The rules work on the note's NR through the notes query's own database; `today` comes from
    // the order data and becomes the archive date in Ok.
    TLS_RechnungData rules(notes.connection().database(), m_data.User(), notes.value(QStringLiteral("NR")).toInt(), isNew);
    rules.today = m_data.today;
    if (!rules.Load())
        return;
    TLS_Rechnung dialog(rules, this);
    // On Cancel the rules drop a new note only if it has no positions; Reopen then reloads the
    // notes so that a dropped note leaves the grid.
    if (Prompts().RunDialog(dialog) != QDialog::Accepted) {
        rules.Cancel();
        if (isNew)
            d.Reopen();
        return;
    }
    const LsRechnungResult& r = dialog.Result();
    // When OK archived the order and Archive() returns false, only the orders are refreshed and
    // the user is told that the order left the view; the positions and notes are left alone.
    if (r.archivedNow && !m_data.Archive()) {
        m_data.Orders().refresh();
        AlertForm(this)->Info(QStringLiteral("Der Auftrag ist aus der aktuellen Ansicht entfernt worden!"));
        return;
    }
    // The VAT switch, the note and its completion changed the order, its positions and notes.
    m_data.Orders().refresh();
    if (m_data.Positions().isActive())
        m_data.Positions().refresh();
    // Returns the grid to the note just edited, by its nr from the rules.
    if (notes.isActive())
        d.ShowNote(rules.Loaded().nr);
}

void DeliveryNotesPage::LoadList()
{
    // The page is the parent of the load list dialog.
    m_data.Deliveries().LoadList(this);
}

namespace {

// Opens a window of `kind` with `key` through the registered window service; without one, the user
// gets the module's not-available text.
void ShowWindow(QWidget* parent, int kind, const QString& key, const QString& module)
{
    if (auto windows = services::Find<services::IWindowCalls>())
        windows->Zeige_Fenster(kind, key);
    else
        AlertForm(parent)->Msg(services::NotAvailableText(module));
}

} // namespace

void DeliveryNotesPage::OpenDeliveryPapers()
{
    TOBK_Query& notes = m_data.Deliveries().Notes();
    if (!notes.isActive() || notes.isEmpty() || notes.currentRow() < 0) {
        AlertForm(this)->Info(QStringLiteral("Bitte wählen Sie zuerst einen Lieferschein!"));
        return;
    }
    // The delivery papers get the note's NR and the order data's paper mode.
    orderprint::OpenDeliveryPapers(notes.value(QStringLiteral("NR")).toInt(), m_data.PaperMode(), this);
}

void DeliveryNotesPage::OpenLoadList()
{
    TOBK_Query& notes = m_data.Deliveries().Notes();
    // With no current note the number is 0, so both cases end in the same message.
    const int ladenr = notes.isActive() && !notes.isEmpty() && notes.currentRow() >= 0
                           ? notes.value(QStringLiteral("LADENR")).toInt()
                           : 0;
    if (ladenr <= 0) {
        AlertForm(this)->Info(QStringLiteral("Der Lieferschein ist keiner Ladeliste zugeordnet!"));
        return;
    }
    // The load list's number goes as the window key, in text form.
    ShowWindow(this, 851, QString::number(ladenr), QStringLiteral("Ladeliste"));
}

void DeliveryNotesPage::InvoicingRun()
{
    const OrderUser& u = m_data.User();
    // Besides right "001.050.", both plant-2 users and admin mode are refused.
    if (!m_data.HasRight(QStringLiteral("001.050.")) || u.plant2 || u.adminMode) {
        AlertForm(this)->Error(QStringLiteral("Sie haben keine Berechtigung für den Fakturierungslauf!"));
        return;
    }
    if (auto run = services::Find<services::IInvoicingRun>())
        run->Fakturierungslauf();
    else
        AlertForm(this)->Msg(services::NotAvailableText(QStringLiteral("Fakturierung")));
}

void DeliveryNotesPage::ResetInvoicing()
{
    // Reset needs right "101.201."; plant and admin mode are not checked here.
    if (!m_data.HasRight(QStringLiteral("101.201."))) {
        AlertForm(this)->Error(QStringLiteral("Sie haben keine Berechtigung für Reset Fakturierung!"));
        return;
    }
    if (auto reset = services::Find<services::IInvoicingReset>())
        reset->ResetFakturierung();
    else
        AlertForm(this)->Msg(services::NotAvailableText(QStringLiteral("Fakturierung")));
}

} // namespace kv::sales::orders
