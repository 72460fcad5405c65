/*
 * Builds the orders window around TAuftragData: a tool row with order searches, the "Auftrag" menu
 * and the print button, then a tab widget with the order list, the order page and the delivery
 * notes page. Every edit on the order page is bound through m_ordersSource or m_positionsSource to
 * the data object's queries, so the widgets hold no values of their own. Menu commands are enabled
 * from a table of rights that UpdateCommands re-reads when the menu opens and when the current
 * order changes. ShowRecord turns the host's window calls into searches, filters and a page
 * switch, and PrintOrder hands the current order to the print dialog.
 */
#include "sales/orders/Auftrag.h"

#include "sales/orderprint/DruckAuftrag.h"

#include "base/Prompts.h"
#include "core/Config.h"
#include "core/helpers/Alerts.h"
#include "data/rights/Policy.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DbEdits.h"
#include "platform/dbwidgets/Lookup.h"
#include "platform/dbwidgets/Panels.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "sales/orders/AuftragData.h"
#include "sales/orders/DeliveryNotesData.h"
#include "sales/orders/DeliveryNotesPage.h"
#include "shell/modules/ModuleHost.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace kv::sales::orders {

// ------------------------------------------------------------------ copy dialog

TAuftragKopie::TAuftragKopie(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Auftrag kopieren"));
    auto* lay = new QVBoxLayout(this);
    auto* text = new QLabel(Text(), this);
    text->setWordWrap(true);
    lay->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Anzahl Kopien"), this));
    m_copies = new QSpinBox(this);
    // The spin box clamps to this range, so Copies() returns a value from 1 to 20.
    m_copies->setRange(1, 20);
    row->addWidget(m_copies);
    row->addStretch(1);
    lay->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only Cancel gets a German caption; OK keeps its default text.
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbruch"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
}

// Static, so the explanation can be read without building the dialog; the "\r\n" breaks become
// separate lines in the word-wrapped label.
QString TAuftragKopie::Text()
{
    return QStringLiteral("Mit dieser Funktion kopieren Sie den aktuellen Auftrag mit allen Auftrags-Positionen.\r\n"
                          "Dabei werden alle Werte übernommen; lediglich die Auftragsnummer wird neu vergeben.\r\n\r\n"
                          "Stellen Sie die gewünschte Anzahl an Kopien ein und starten den Vorgang mit OK!");
}

int TAuftragKopie::Copies() const
{
    return m_copies->value();
}

// ------------------------------------------------------------------ window

namespace {

// A group of the header page: label and edit side by side, a row per line.
class HeaderGroup {
public:
    // The group box is parented to `parent`, and the grid is installed on the box. Callers can
    // therefore drop the HeaderGroup object itself once the lines are added.
    HeaderGroup(const QString& title, QWidget* parent, TOBK_DataSource* source)
        : box(new QGroupBox(title, parent)), m_grid(new QGridLayout(box)), m_source(source)
    {
        m_grid->setContentsMargins(4, 2, 4, 2);
        m_grid->setVerticalSpacing(2);
    }
    // A line of `label` with its bound edit and, where a number has a text column, the text beside it.
    template <class Edit = TOBK_DBEdit>
    Edit* add(const QString& label, const char* field, const char* textField = nullptr)
    {
        // Each call uses exactly one grid row: the label goes in column 0 and the bound edit
        // follows it.
        m_grid->addWidget(new QLabel(label, box), m_row, 0);
        auto* e = new Edit(box);
        e->setDataField(m_source, QLatin1String(field));
        if (textField) {
            // With a text field, the edit takes column 1 and a second bound edit takes column 2.
            // Example: "Werk" shows werk in column 1 and werk_text in column 2.
            m_grid->addWidget(e, m_row, 1);
            auto* t = new TOBK_DBEdit(box);
            t->setDataField(m_source, QLatin1String(textField));
            // Tab skips the side field, so keyboard entry moves from number to number; a click
            // still focuses it.
            t->setFocusPolicy(Qt::ClickFocus);
            m_grid->addWidget(t, m_row, 2);
        } else {
            // Without a side field, the edit spans columns 1 and 2 so every line ends at the same
            // right edge.
            m_grid->addWidget(e, m_row, 1, 1, 2);
        }
        ++m_row;
        // The edit is returned so a caller can adjust it, as the read-only "Bestellnr." line does.
        return e;
    }
    void addWidget(QWidget* w)
    {
        // Extra widgets, such as buttons, check boxes or composite rows, take a whole row across
        // all three columns.
        m_grid->addWidget(w, m_row++, 0, 1, 3);
    }
    QGroupBox* box;

private:
    QGridLayout* m_grid;
    TOBK_DataSource* m_source;
    int m_row = 0;
};

} // namespace

QWidget* TAuftrag::BuildHeader(QWidget* parent)
{
    auto* header = new TOBK_Panel(parent);
    auto* lay = new QGridLayout(header);
    lay->setContentsMargins(0, 0, 0, 0);
    TOBK_DataSource* src = m_ordersSource;

    // The HeaderGroup objects are locals that die at the end of this method; the widgets they
    // create belong to the Qt parents and stay.
    HeaderGroup order(QStringLiteral("Auftrag"), header, src);
    order.add<TOBK_DBNumEdit>(QStringLiteral("Auftragsnr."), "auftragsnr");
    order.add<TOBK_DBDateEdit>(QStringLiteral("Datum"), "auftragsdatum");
    order.add<TOBK_DBNumEdit>(QStringLiteral("Auftragsart"), "auftragsart", "auftragsart_text");
    order.add<TOBK_DBNumEdit>(QStringLiteral("Werk"), "werk", "werk_text");
    order.add<TOBK_DBNumEdit>(QStringLiteral("Lager"), "lager", "lager_text");
    order.add<TOBK_DBNumEdit>(QStringLiteral("Verkauf"), "verkauf", "verkauf_name");
    m_pickup = new QPushButton(QStringLiteral("Bestell- oder Pickupnr."), order.box);
    // UpdateCommands enables this button with the same rule as the change commands: administrator
    // mode or right "001.001.".
    connect(m_pickup, &QPushButton::clicked, this, [this] { m_data->EnterPickupNumber(); });
    order.addWidget(m_pickup);
    order.add(QStringLiteral("Bestellnr."), "abschlusstag")->setReadOnly(true);
    order.add(QStringLiteral("PUS-Nr."), "pus_nr");
    auto* edi = new TOBK_DBCheckBox(QStringLiteral("EDI"), order.box);
    edi->setDataField(src, QStringLiteral("edi"));
    order.addWidget(edi);

    HeaderGroup customer(QStringLiteral("Kunde / Rechnungsadresse"), header, src);
    customer.add<TOBK_DBNumEdit>(QStringLiteral("Kundennr."), "kdnr");
    customer.add(QStringLiteral("Name"), "name");
    customer.add<TOBK_DBNumEdit>(QStringLiteral("Großhändler"), "grosshdlrnr");
    customer.add(QStringLiteral("Rechnungsname"), "rechnungsname");
    customer.add(QStringLiteral("Name 2"), "name2");
    customer.add(QStringLiteral("Name 3"), "name3");
    customer.add(QStringLiteral("Strasse"), "strasse");
    // The side column holds a second editable field here, not a text. The Tab order therefore goes
    // from lkz straight to ort and skips plz.
    customer.add(QStringLiteral("Lkz / Plz"), "lkz", "plz");
    customer.add(QStringLiteral("Ort"), "ort");
    customer.add(QStringLiteral("Lieferantennr."), "lieferantennr");

    HeaderGroup shipTo(QStringLiteral("Versandadresse"), header, src);
    {
        // The address number with its lookup: the customer's valid ship-to addresses.
        auto* row = new QWidget(shipTo.box);
        auto* rowLay = new QHBoxLayout(row);
        rowLay->setContentsMargins(0, 0, 0, 0);
        // The number edit is kept in a member because the lookup slot passes it to LookupCall.
        m_shipToNr = new TOBK_DBNumEdit(row);
        m_shipToNr->setDataField(src, QStringLiteral("v_nr"));
        m_shipToLookup = new QToolButton(row);
        m_shipToLookup->setText(QStringLiteral("..."));
        m_shipToLookup->setToolTip(QStringLiteral("Versandadresse auswählen"));
        connect(m_shipToLookup, &QToolButton::clicked, this, [this] { LookupCall(m_data->Orders(), m_shipToNr); });
        rowLay->addWidget(new QLabel(QStringLiteral("Versandadr.-Nr."), row));
        // The stretch factor 1 gives the number edit all spare width and leaves the label and the
        // button at their natural size.
        rowLay->addWidget(m_shipToNr, 1);
        rowLay->addWidget(m_shipToLookup);
        shipTo.addWidget(row);
    }
    shipTo.add(QStringLiteral("Name"), "v_name");
    shipTo.add(QStringLiteral("Name 2"), "v_name2");
    shipTo.add(QStringLiteral("Name 3"), "v_name3");
    shipTo.add(QStringLiteral("Strasse"), "v_strasse");
    shipTo.add(QStringLiteral("Lkz"), "v_lkz");
    shipTo.add(QStringLiteral("Plz/Ort"), "v_plz_ort");

    HeaderGroup terms(QStringLiteral("Konditionen"), header, src);
    terms.add(QStringLiteral("Währung / Ust-ID"), "wrg", "ustid");
    terms.add<TOBK_DBNumEdit>(QStringLiteral("Kunden-Rabatt"), "kunden_rabatt");
    terms.add<TOBK_DBNumEdit>(QStringLiteral("Zahlkondition"), "kondition", "kondition_text");
    terms.add<TOBK_DBNumEdit>(QStringLiteral("Vertreter 1"), "vertreter1", "vertreter1_name");
    terms.add<TOBK_DBNumEdit>(QStringLiteral("Vertreter 2"), "vertreter2", "vertreter2_name");
    terms.add<TOBK_DBNumEdit>(QStringLiteral("Versandart"), "versandart", "versandart_text");
    terms.add<TOBK_DBNumEdit>(QStringLiteral("Steuer-Kz."), "mwst_nr", "mwst_name");
    terms.add<TOBK_DBNumEdit>(QStringLiteral("Steuersatz"), "mwst_wert");

    HeaderGroup dates(QStringLiteral("Termine und Status"), header, src);
    dates.add<TOBK_DBNumEdit>(QStringLiteral("KW / FW"), "fertigwoche", "fertigwoche1");
    dates.add<TOBK_DBDateEdit>(QStringLiteral("Termin"), "termin");
    dates.add(QStringLiteral("Zeit"), "zeit");
    dates.add<TOBK_DBDateEdit>(QStringLiteral("Avistermin"), "avistermin");
    // Each tuple gives the flag column, the caption and the date column. Four rows are built, each
    // with a bound check box and its bound date side by side.
    for (const auto& [field, label, dateField] :
         {std::tuple{"bestaetigung", "Bestätigt", "bestaetigung_datum"},
          std::tuple{"prodauftrag", "Prod.-Auftrag", "prodauftrag_datum"},
          std::tuple{"lohnschein", "Lohnschein", "lohnschein_datum"},
          std::tuple{"abschluss", "Abgeschlossen", "abschluss_datum"}}) {
        auto* row = new QWidget(dates.box);
        auto* rowLay = new QHBoxLayout(row);
        rowLay->setContentsMargins(0, 0, 0, 0);
        // The captions are narrow literals containing umlauts, so they are converted with fromUtf8
        // rather than Latin-1.
        auto* box = new TOBK_DBCheckBox(QString::fromUtf8(label), row);
        box->setDataField(src, QLatin1String(field));
        auto* when = new TOBK_DBDateEdit(row);
        when->setDataField(src, QLatin1String(dateField));
        // Like the side fields of add(), the dates get click focus only, so Tab moves from one
        // flag to the next.
        when->setFocusPolicy(Qt::ClickFocus);
        rowLay->addWidget(box, 1);
        rowLay->addWidget(when, 1);
        dates.addWidget(row);
    }
    for (const auto& [field, label] : {std::pair{"abschluss_fertig", "Archiv nach FiBu-Übergabe"},
                                       std::pair{"fakt_stop", "Fakturierungsstop"},
                                       std::pair{"fakt_notizanzeige", "Fakturierungsnotiz anzeigen"}}) {
        auto* box = new TOBK_DBCheckBox(QString::fromUtf8(label), dates.box);
        box->setDataField(src, QLatin1String(field));
        dates.addWidget(box);
    }
    // Enabled for customers with a credit insurance remark; the save needs it checked then.
    m_creditCheck = new QCheckBox(QStringLiteral("Bestätigung Kreditversicherung"), dates.box);
    // The box is not bound to a field. Its state goes straight into m_data->kreditBestaetigt, and
    // UpdateCreditCheck resets it.
    connect(m_creditCheck, &QCheckBox::toggled, this, [this](bool on) { m_data->kreditBestaetigt = on; });
    dates.addWidget(m_creditCheck);

    auto* notes = new QTabWidget(header);
    for (const auto& [field, label] : {std::pair{"vermerke", "Vermerke"}, std::pair{"sonder_vermerke", "Sondervermerke"},
                                       std::pair{"prod_vermerke", "Prod.Vermerke"}, std::pair{"fakt_notiz", "Fakt.-Notiz"}}) {
        auto* memo = new TOBK_DBMemo(notes);
        memo->setDataField(src, QLatin1String(field));
        notes->addTab(memo, QString::fromUtf8(label));
    }
    // The height cap keeps the four memo tabs from taking space that the positions grid below
    // would otherwise get.
    notes->setMaximumHeight(110);

    // The five groups sit side by side in row 0, and the notes tabs span all five columns in row
    // 1.
    lay->addWidget(order.box, 0, 0);
    lay->addWidget(customer.box, 0, 1);
    lay->addWidget(shipTo.box, 0, 2);
    lay->addWidget(terms.box, 0, 3);
    lay->addWidget(dates.box, 0, 4);
    lay->addWidget(notes, 1, 0, 1, 5);
    return header;
}

// Unchecking emits toggled when the box was checked, and the slot then sets
// m_data->kreditBestaetigt to false. Each order change or customer change therefore needs a fresh
// confirmation. With an empty remark the box stays disabled and unchecked.
void TAuftrag::UpdateCreditCheck()
{
    const QString remark = m_data->CreditInsuranceRemark();
    m_creditCheck->setChecked(false);
    m_creditCheck->setEnabled(!remark.isEmpty());
    m_creditCheck->setToolTip(remark);
}

// The order of the steps matters. m_data and both data sources must exist before BuildMenu and
// BuildHeader, because those read m_data and src. UpdateCommands uses m_pickup, which BuildHeader
// creates, so it may run only after the header is built.
TAuftrag::TAuftrag(TOBK_Connection& connection, IModuleHost& host, QWidget* parent)
    : TMdiChildForm(parent), m_host(host), m_connection(connection)
{
    setWindowTitle(QStringLiteral("Aufträge"));
    OrderUser user;
    user.userName = host.UserName();
    user.vertreterFilter = host.UserVertreterFilter();
    user.adminMode = host.IsAdminMode();
    user.plant2 = host.Plant2Filter();
    // The rules in TAuftragData ask for rights through this callback, so they get the same answer
    // as the window's own Right().
    user.hasRight = [this](const QString& id) { return Right(id); };
    // The same transaction goes to the data object and, through parts.transaction, to
    // SetupConventions.
    TOBK_Transaction& transaction = WindowTransaction(connection);
    m_data = new TAuftragData(connection, transaction, user, this);
    m_data->config = FindConfig();
    m_ordersSource = new TOBK_DataSource(&m_data->Orders(), this);
    m_positionsSource = new TOBK_DataSource(&m_data->Positions(), this);

    // Tool panel: order number search and the "Auftrag" menu.
    auto* tool = new QWidget(this);
    auto* toolLay = new QHBoxLayout(tool);
    toolLay->setContentsMargins(2, 0, 2, 0);
    m_orderSearch = new QLineEdit(tool);
    m_orderSearch->setPlaceholderText(QStringLiteral("Auftragsnr."));
    connect(m_orderSearch, &QLineEdit::returnPressed, this, [this] {
        // A hit switches to the order page (index 1); a miss leaves the current page as it is.
        if (m_data->SearchOrder(QStringLiteral("auftragsnr"), m_orderSearch->text()))
            m_pages->setCurrentIndex(1);
    });
    m_quickSearch = new QLineEdit(tool);
    m_quickSearch->setPlaceholderText(QStringLiteral("Schnellsuche Auftragsnr."));
    // Unlike the order search, the quick search never switches the page.
    connect(m_quickSearch, &QLineEdit::returnPressed, this, [this] { m_data->QuickSearch(m_quickSearch->text()); });
    auto* menuButton = new QToolButton(tool);
    menuButton->setText(QStringLiteral("Auftrag"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    BuildMenu(menuButton);
    toolLay->addWidget(new QLabel(QStringLiteral("Auftragsnr.:"), tool));
    toolLay->addWidget(m_orderSearch);
    toolLay->addWidget(m_quickSearch);
    toolLay->addWidget(menuButton);
    // The main window's "Drucken" (F8) presses it: confirmation, production order, job tickets.
    auto* print = new QPushButton(QStringLiteral("Drucken"), tool);
    connect(print, &QPushButton::clicked, this, [this] { PrintOrder(); });
    toolLay->addWidget(print);
    toolLay->addStretch(1);

    auto* ground = new QWidget(this);
    m_pages = new QTabWidget(ground);

    // Page 0: the list of orders.
    m_list = new TOBK_Grid(m_pages);
    m_list->setDataSource(m_ordersSource);
    m_list->setOrderingField(QStringLiteral("auftragsnr"));
    m_pages->addTab(m_list, QStringLiteral("Aufträge"));

    // Page 1: the order with its positions.
    auto* orderPage = new QWidget(m_pages);
    auto* header = BuildHeader(orderPage);

    m_positionsGrid = new TOBK_Grid(orderPage);
    m_positionsGrid->setDataSource(m_positionsSource);
    // The ellipsis of "Sonderpr.-Nr." and "Preis" opens the article and price lookups.
    m_positionsGrid->OnEditButton = [this](TOBK_Grid& g, const QString&) { LookupCall(m_data->Positions(), &g); };
    m_positionsGrid->setupLinks(true);
    m_hint = new QLabel(orderPage);
    m_hint->setWordWrap(true);
    // The hint text is recomputed by m_data. It is shown again after a row move here and after a
    // field change below.
    connect(&m_data->Positions(), &Dataset::currentRowChanged, this, [this] { m_hint->setText(m_data->hint); });
    // Another order, or another customer in the edited one: the credit insurance check starts
    // anew, and the commands follow the order's state.
    connect(&m_data->Orders(), &Dataset::currentRowChanged, this, [this] {
        UpdateCreditCheck();
        UpdateCommands();
    });
    connect(&m_data->Orders(), &Dataset::fieldChanged, this, [this](int, int field) {
        // fieldChanged passes the row and the field index; the name comparison ignores case. Only
        // a change of the customer number resets the credit check, so edits to other fields keep
        // the confirmation.
        if (m_data->Orders().field(field).fieldName().compare(QLatin1String("KDNR"), Qt::CaseInsensitive) == 0)
            UpdateCreditCheck();
    });
    connect(&m_data->Positions(), &Dataset::fieldChanged, this, [this] { m_hint->setText(m_data->hint); });
    auto* orderLay = new QVBoxLayout(orderPage);
    orderLay->addWidget(header);
    orderLay->addWidget(m_positionsGrid, 1);
    orderLay->addWidget(m_hint);
    m_pages->addTab(orderPage, QStringLiteral("Auftrag"));
    // The notes page works on the same TAuftragData, so its notes follow the current order of this
    // window.
    m_notesPage = new DeliveryNotesPage(*m_data, m_pages);
    m_pages->addTab(m_notesPage, QStringLiteral("Lieferscheine"));

    auto* groundLay = new QVBoxLayout(ground);
    groundLay->setContentsMargins(0, 0, 0, 0);
    groundLay->addWidget(m_pages);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(tool);
    lay->addWidget(ground, 1);

    // The tool row, the grid, the print button, both search edits, the main query, the transaction
    // and the pages are handed over together to SetupConventions.
    WindowParts parts;
    parts.toolPanel = tool;
    parts.groundPanel = ground;
    parts.mainGrid = m_list;
    parts.printButton = print;
    parts.searchEdits = {m_quickSearch, m_orderSearch};
    parts.mainQuery = &m_data->Orders();
    parts.transaction = &transaction;
    parts.pages = m_pages;
    SetupConventions(parts);

    // The queries open only after everything is wired. The explicit calls that follow set the
    // credit check and the commands for the state that Open leaves.
    m_data->Open();
    UpdateCreditCheck();
    UpdateCommands();
    m_ordersSource->setFocused();
    Initialized = true;
}

TAuftrag::~TAuftrag()
{
    // The window transaction closes the queries after this part of the window is gone.
    disconnect(&m_data->Orders(), nullptr, this, nullptr);
    // Every connection from the two queries to this window is dropped. Signals emitted while the
    // queries close later then no longer reach lambdas that touch deleted widgets.
    disconnect(&m_data->Positions(), nullptr, this, nullptr);
}

bool TAuftrag::Right(const QString& id) const
{
    // The rights and the user name are read from the host on each call, so a change of rights
    // shows at the next check.
    return rights::HasRight(m_host.Rights(), m_host.UserName(), id);
}

void TAuftrag::PrintOrder()
{
    TOBK_Query& orders = m_data->Orders();
    // Nothing happens without an open query or without a current order that has an NR.
    if (!orders.isActive() || orders.value(QStringLiteral("NR")).isNull())
        return;
    // The dialog locks the order row: a pending edit of this window is saved first.
    if (orders.isEditing())
        orders.post();
    // The note and invoice entries work on the note chosen on the page "Lieferscheine".
    orderprint::NoteChoice note;
    const TOBK_Query& notes = m_data->Deliveries().Notes();
    // Without an open, non-empty notes query with a current row, noteNr stays 0, which NoteChoice
    // reads as no note chosen.
    if (notes.isActive() && !notes.isEmpty() && notes.currentRow() >= 0)
        note.noteNr = notes.value(QStringLiteral("NR")).toInt();
    note.paperMode = m_data->PaperMode();
    // The print marks each printed document's flag and date on t_auftrag. The refresh on success
    // brings those values into the header's check boxes and dates.
    if (orderprint::TDruck_Auftrag::Execute(m_connection, orders.value(QStringLiteral("NR")).toInt(), this, note))
        orders.refresh();
}

void TAuftrag::BuildMenu(QToolButton* button)
{
    auto* menu = new QMenu(button);
    // `rights`: any one of them enables the command; none: always enabled.
    auto add = [&](const QString& text, const QKeySequence& keys, const QStringList& rights, auto slot) {
        QAction* a = menu->addAction(text, this, slot);
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        // m_actions holds every command, including the plant entries, for lookup by Action(). Only
        // commands with rights go into m_actionRights.
        m_actions << a;
        if (!rights.isEmpty())
            m_actionRights.insert(a, rights);
        return a;
    };
    // The right needed by the commands that change orders: new, copy, close, and update customer
    // data.
    const QStringList change{QStringLiteral("001.001.")};
    add(QStringLiteral("&Neuer Auftrag"), {}, change, [this] {
        m_pages->setCurrentIndex(1);
        m_data->NewOrder();
    });
    add(QStringLiteral("&Auftrag kopieren"), QKeySequence(Qt::Key_F7), change, [this] { CopyOrder(); });
    add(QStringLiteral("Auftrag abschließen"), QKeySequence(Qt::CTRL | Qt::Key_F2), change,
        [this] { m_data->CloseOrder(); });
    add(QStringLiteral("Gefilterte Aufträge abschließen"), {}, {QStringLiteral("001.100.")},
        [this] { m_data->CloseFiltered(); });
    // The slot is empty; the toggled connection does the work. With no rights the command is never
    // disabled.
    QAction* archive = add(QStringLiteral("Auftrags-Archiv ein/aus"), {}, {}, [this] {});
    archive->setCheckable(true);
    connect(archive, &QAction::toggled, this, [this](bool on) { m_data->SetArchive(on); });
    QMenu* plants = menu->addMenu(QStringLiteral("&Werk"));
    for (const auto& [text, werk] : {std::pair{"&Alle", 0}, std::pair{"Werk 1", 1}, std::pair{"Werk 2", 2}}) {
        // A plant is applied as SetWerk(0), SetWerk(1) or SetWerk(2), where 0 is "Alle".
        QAction* a = plants->addAction(QString::fromUtf8(text), this, [this, w = werk] { m_data->SetWerk(w); });
        // m_data already exists here, because the constructor creates it before BuildMenu. For a
        // plant-2 user only "Werk 2" is enabled. This is decided once, because these entries are
        // not in m_actionRights.
        a->setEnabled(!m_data || !m_data->User().plant2 || werk == 2);
        m_actions << a;
    }
    add(QStringLiteral("&Rechnung suchen"), {}, {}, [this] { SearchInvoice(); });
    add(QStringLiteral("K&undendaten aktualisieren"), {}, change, [this] { m_data->UpdateCustomerData(); });
    // The list has no row marks: the replacement works on every listed order.
    add(QStringLiteral("Suchen und Ersetzen"), {}, {QStringLiteral("001.100.")}, [this] {
        try {
            // Need throws ModuleMissing when no search-and-replace service is registered. Its
            // message is shown instead of the command running.
            services::Need<services::ISearchReplace>(QStringLiteral("Suchen und Ersetzen"))
                ->SuchenUndErsetzen(QStringLiteral("001.100."), m_data->Orders(), &m_data->Positions(), {});
        } catch (const services::ModuleMissing& e) {
            MessageOk(e.message());
        }
    });
    const QStringList notes{QStringLiteral("001.010.")};
    // Both list commands need "001.010."; the entries that follow carry no right and are always
    // enabled.
    add(QStringLiteral("&LS"), {}, notes, [this] { m_notesPage->NewNote(); });
    add(QStringLiteral("&LL"), {}, notes, [this] { m_notesPage->LoadList(); });
    add(QStringLiteral("Lieferschein/Rechnung..."), {}, {}, [this] { m_notesPage->EditNote(); });
    add(QStringLiteral("Lieferpapiere öffnen..."), {}, {}, [this] { m_notesPage->OpenDeliveryPapers(); });
    add(QStringLiteral("Ladeliste öffnen..."), {}, {}, [this] { m_notesPage->OpenLoadList(); });
    // Refused with their own message: the run also depends on the plant and the administrator mode.
    add(QStringLiteral("&Fakturierungslauf"), {}, {}, [this] { m_notesPage->InvoicingRun(); });
    add(QStringLiteral("Reset Fakturierung"), {}, {}, [this] { m_notesPage->ResetInvoicing(); });
    menu->addSeparator();
    add(QStringLiteral("&Versandaufkleber"), QKeySequence(Qt::SHIFT | Qt::Key_F8),
        {QStringLiteral("070"), QStringLiteral("049")}, [this] {
            // The enabled state is refreshed only when the menu opens or the current order
            // changes, so Shift+F8 can fire with an older state. The rights are therefore checked
            // again when the command runs.
            if (!Right(QStringLiteral("070")) && !Right(QStringLiteral("049"))) {
                AlertForm(this)->Error(QStringLiteral("Sie haben keine Berechtigung für den Versandaufkleber!"));
                return;
            }
            // Opens window kind 60 for the order number; Call ignores a null key.
            Call(60, m_data->Orders().value(QStringLiteral("AUFTRAGSNR")));
        });
    add(QStringLiteral("Kunden zum Auftrag..."), {}, {}, [this] { Call(12, m_data->Orders().value(QStringLiteral("KDNR"))); });
    add(QStringLiteral("Artikel zur Position..."), {}, {}, [this] {
        // The article window opens only when there is a current position to take SONPR_NR from.
        if (m_data->Positions().isActive() && !m_data->Positions().isEmpty())
            Call(13, m_data->Positions().value(QStringLiteral("SONPR_NR")));
    });
    // Rights and the administrator mode may change while the window is open.
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
    button->setMenu(menu);
}

void TAuftrag::UpdateCommands()
{
    // Each command with rights is enabled when the user is in administrator mode or holds any one
    // of its rights. Example: with rights {"070", "049"}, a user holding only "049" gets the
    // command.
    const bool admin = m_data->User().adminMode; // as the rules see it
    for (auto it = m_actionRights.cbegin(); it != m_actionRights.cend(); ++it) {
        bool allowed = admin;
        for (const QString& right : it.value())
            allowed = allowed || Right(right);
        it.key()->setEnabled(allowed);
    }
    // The pickup button follows the change rule without being a menu command.
    m_pickup->setEnabled(admin || Right(QStringLiteral("001.001.")));
    // Users who see plant 2 only make no new orders.
    if (QAction* add = Action(QStringLiteral("&Neuer Auftrag")))
        add->setEnabled(add->isEnabled() && (admin || !m_data->User().plant2));
}

QAction* TAuftrag::Action(const QString& text) const
{
    // The text must match exactly, including the mnemonic, e.g. "&Neuer Auftrag". The first match
    // wins; nullptr when there is none.
    for (QAction* a : m_actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

void TAuftrag::Call(int kind, const QVariant& key)
{
    // There is no call without a key or without a current order.
    if (key.isNull() || !m_data->Orders().isActive() || m_data->Orders().isEmpty())
        return;
    // When no window-calls service is registered, the call does nothing and shows no message.
    if (auto windows = services::Find<services::IWindowCalls>())
        windows->Zeige_Fenster(kind, key.toString());
}

void TAuftrag::CopyOrder()
{
    TAuftragKopie dialog(this);
    if (Prompts().RunDialog(dialog) != QDialog::Accepted)
        return;
    // Only an accepted dialog copies, with a count from 1 to 20.
    m_data->CopyOrder(dialog.Copies());
}

void TAuftrag::SearchInvoice()
{
    // Input gives no value on cancel. The page switches only when the invoice is found.
    const auto text = Prompts().Input(QStringLiteral("Rechnung suchen"), QStringLiteral("Rechnungsnr:"), QString(), this);
    if (text && m_data->SearchInvoice(*text))
        m_pages->setCurrentIndex(1);
}

bool TAuftrag::ShowRecord(int kind, const QStringList& lines)
{
    // value(0) yields an empty string for an empty list. toInt then fails, so the order kinds
    // report not found instead of reading past the end.
    const QString first = lines.value(0).trimmed();
    bool found = false;
    switch (kind) {
    case 10: {
        bool ok = false;
        const int nr = first.toInt(&ok);
        found = ok && m_data->ShowOrder(QStringLiteral("NR"), nr);
        if (!found) {
            AlertForm(this)->Info(QStringLiteral("Auftrag/Rechnung nicht gefunden. Öffnen Sie ggf. das Archiv!"));
            return false;
        }
        bool posOk = false;
        const int position = lines.value(1).trimmed().toInt(&posOk);
        if (posOk)
            m_data->Positions().locate({QStringLiteral("NR")}, {position});
        break;
    }
    case 100: {
        bool ok = false;
        const int nr = first.toInt(&ok);
        // Not found shows the archive hint and ends with false.
        if (!ok || !m_data->ShowOrder(QStringLiteral("NR"), nr)) {
            AlertForm(this)->Info(QStringLiteral("Auftrag/Rechnung nicht gefunden. Öffnen Sie ggf. das Archiv!"));
            return false;
        }
        m_pages->setCurrentWidget(m_notesPage);
        bool noteOk = false;
        const int note = lines.value(1).trimmed().toInt(&noteOk);
        // Once the order is shown, a failed note search only informs and still returns true. This
        // case returns early, so the page switch at the end does not move away from the notes
        // page.
        if (!noteOk || !m_data->Deliveries().ShowNote(note))
            AlertForm(this)->Info(QStringLiteral("LS-Suche war nicht erfolgreich!"));
        return true;
    }
    case 101:
        found = m_data->SearchInvoice(first);
        break;
    case 102:
    case 103:
    case 104: {
        // A first line with the "CTL." prefix, in any case, passes every line to FilterBy
        // unchanged.
        if (first.startsWith(QLatin1String("CTL."), Qt::CaseInsensitive)) {
            m_data->FilterBy(lines);
        } else {
            // Kind 104 filters by customer number, while 102 and 103 filter by article.
            const QString criterion = kind == 104 ? TAuftragData::KdnrCriterion() : TAuftragData::SonprCriterion();
            m_data->FilterBy({criterion + first});
            // Line 2: the ordered quantity of the article's position.
            bool ok = false;
            const double quantity = lines.value(1).trimmed().toDouble(&ok);
            if (ok && kind != 104 && m_data->Orders().rowCount() > 0) {
                m_data->Orders().first();
                m_data->SetOrderedQuantity(first.toInt(), quantity);
            }
        }
        found = !m_data->Orders().isEmpty();
        break;
    }
    case 105: {
        bool ok = false;
        const int nr = first.toInt(&ok);
        // The same lookup as kind 10, but without a message and without locating a position.
        found = ok && m_data->ShowOrder(QStringLiteral("NR"), nr);
        break;
    }
    default:
        return TMdiChildForm::ShowRecord(kind, lines);
    }
    if (found)
        m_pages->setCurrentIndex(kind == 10 || kind == 101 || kind == 105 ? 1 : 0);
    return found;
}

void TAuftrag::SetBillingActive(bool active)
{
    // The banner is created once. m_banner is a QPointer, so after the delete it reads null and
    // the next activation builds a new banner.
    if (active && !m_banner)
        m_banner = CreateBillingBanner(this);
    else if (!active && m_banner)
        delete m_banner;
}

} // namespace kv::sales::orders
