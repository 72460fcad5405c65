#include "sales/orders/Auftrag.h"

#include "sales/orderprint/DruckAuftrag.h"

#include "base/Prompts.h"
#include "core/helpers/Alerts.h"
#include "data/rights/Policy.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/DataSource.h"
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
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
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
    m_copies->setRange(1, 20);
    row->addWidget(m_copies);
    row->addStretch(1);
    lay->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbruch"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
}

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

void AddEdit(QGridLayout* grid, int row, int col, const QString& label, QWidget* edit)
{
    grid->addWidget(new QLabel(label), row, col * 2);
    grid->addWidget(edit, row, col * 2 + 1);
}

} // namespace

TAuftrag::TAuftrag(TOBK_Connection& connection, IModuleHost& host, QWidget* parent)
    : TMdiChildForm(parent), m_host(host), m_connection(connection)
{
    setWindowTitle(QStringLiteral("Aufträge"));
    OrderUser user;
    user.userName = host.UserName();
    user.vertreterFilter = host.UserVertreterFilter();
    user.adminMode = host.IsAdminMode();
    user.plant2 = host.Plant2Filter();
    user.hasRight = [this](const QString& id) { return Right(id); };
    TOBK_Transaction& transaction = WindowTransaction(connection);
    m_data = new TAuftragData(connection, transaction, user, this);
    m_ordersSource = new TOBK_DataSource(&m_data->Orders(), this);
    m_positionsSource = new TOBK_DataSource(&m_data->Positions(), this);

    // Tool panel: order number search and the "Auftrag" menu.
    auto* tool = new QWidget(this);
    auto* toolLay = new QHBoxLayout(tool);
    toolLay->setContentsMargins(2, 0, 2, 0);
    m_orderSearch = new QLineEdit(tool);
    m_orderSearch->setPlaceholderText(QStringLiteral("Auftragsnr."));
    connect(m_orderSearch, &QLineEdit::returnPressed, this, [this] {
        if (m_data->SearchOrder(QStringLiteral("auftragsnr"), m_orderSearch->text()))
            m_pages->setCurrentIndex(1);
    });
    m_quickSearch = new QLineEdit(tool);
    m_quickSearch->setPlaceholderText(QStringLiteral("Schnellsuche Auftragsnr."));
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
    auto* header = new TOBK_Panel(orderPage);
    auto* grid = new QGridLayout(header);
    auto edit = [this, header](const char* field) {
        auto* e = new TOBK_DBEdit(header);
        e->setDataField(m_ordersSource, QLatin1String(field));
        return e;
    };
    auto number = [this, header](const char* field) {
        auto* e = new TOBK_DBNumEdit(header);
        e->setDataField(m_ordersSource, QLatin1String(field));
        return e;
    };
    auto date = [this, header](const char* field) {
        auto* e = new TOBK_DBDateEdit(header);
        e->setDataField(m_ordersSource, QLatin1String(field));
        return e;
    };
    AddEdit(grid, 0, 0, QStringLiteral("Auftragsnr."), number("auftragsnr"));
    AddEdit(grid, 0, 1, QStringLiteral("Datum"), date("auftragsdatum"));
    AddEdit(grid, 0, 2, QStringLiteral("Auftragsart"), number("auftragsart"));
    AddEdit(grid, 1, 0, QStringLiteral("Kundennr."), number("kdnr"));
    AddEdit(grid, 1, 1, QStringLiteral("Name"), edit("name"));
    AddEdit(grid, 1, 2, QStringLiteral("Werk"), number("werk"));
    AddEdit(grid, 2, 0, QStringLiteral("Versandadr."), number("v_nr"));
    AddEdit(grid, 2, 1, QStringLiteral("Lieferung an"), edit("v_name"));
    AddEdit(grid, 2, 2, QStringLiteral("PLZ/Ort"), edit("v_plz_ort"));
    AddEdit(grid, 3, 0, QStringLiteral("KW"), number("fertigwoche"));
    AddEdit(grid, 3, 1, QStringLiteral("Termin"), date("termin"));
    AddEdit(grid, 3, 2, QStringLiteral("Zeit"), edit("zeit"));
    AddEdit(grid, 4, 0, QStringLiteral("FW"), number("fertigwoche1"));
    AddEdit(grid, 4, 1, QStringLiteral("Versandart"), number("versandart"));
    AddEdit(grid, 4, 2, QStringLiteral("Vertreter"), number("vertreter1"));
    auto* pickup = new QPushButton(QStringLiteral("Bestell- oder Pickupnr."), header);
    connect(pickup, &QPushButton::clicked, this, [this] { m_data->EnterPickupNumber(); });
    grid->addWidget(pickup, 5, 0);
    auto* pickupShown = edit("abschlusstag");
    pickupShown->setReadOnly(true);
    auto* vermerke = new TOBK_DBMemo(header);
    vermerke->setDataField(m_ordersSource, QStringLiteral("vermerke"));
    vermerke->setMaximumHeight(60);
    grid->addWidget(pickupShown, 5, 1);
    AddEdit(grid, 5, 1, QStringLiteral("Vermerke"), vermerke);
    auto* flags = new QHBoxLayout;
    for (const auto& [field, label] : {std::pair{"bestaetigung", "Bestätigt"}, std::pair{"prodauftrag", "Prod.-Auftrag"},
                                       std::pair{"lohnschein", "Lohnschein"}, std::pair{"abschluss", "Abgeschlossen"}}) {
        auto* box = new TOBK_DBCheckBox(QString::fromUtf8(label), header);
        box->setDataField(m_ordersSource, QLatin1String(field));
        flags->addWidget(box);
    }
    grid->addLayout(flags, 6, 0, 1, 6);

    m_positionsGrid = new TOBK_Grid(orderPage);
    m_positionsGrid->setDataSource(m_positionsSource);
    // The ellipsis of "Sonderpr.-Nr." and "Preis" opens the article and price lookups.
    m_positionsGrid->OnEditButton = [this](TOBK_Grid& g, const QString&) { LookupCall(m_data->Positions(), &g); };
    m_positionsGrid->setupLinks(true);
    m_hint = new QLabel(orderPage);
    m_hint->setWordWrap(true);
    connect(&m_data->Positions(), &Dataset::currentRowChanged, this, [this] { m_hint->setText(m_data->hint); });
    connect(&m_data->Positions(), &Dataset::fieldChanged, this, [this] { m_hint->setText(m_data->hint); });
    auto* orderLay = new QVBoxLayout(orderPage);
    orderLay->addWidget(header);
    orderLay->addWidget(m_positionsGrid, 1);
    orderLay->addWidget(m_hint);
    m_pages->addTab(orderPage, QStringLiteral("Auftrag"));
    m_notesPage = new DeliveryNotesPage(*m_data, m_pages);
    m_pages->addTab(m_notesPage, QStringLiteral("Lieferscheine"));

    auto* groundLay = new QVBoxLayout(ground);
    groundLay->setContentsMargins(0, 0, 0, 0);
    groundLay->addWidget(m_pages);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(tool);
    lay->addWidget(ground, 1);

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

    m_data->Open();
    m_ordersSource->setFocused();
    Initialized = true;
}

TAuftrag::~TAuftrag() = default;

bool TAuftrag::Right(const QString& id) const
{
    return rights::HasRight(m_host.Rights(), m_host.UserName(), id);
}

void TAuftrag::PrintOrder()
{
    TOBK_Query& orders = m_data->Orders();
    if (!orders.isActive() || orders.value(QStringLiteral("NR")).isNull())
        return;
    // The dialog locks the order row: a pending edit of this window is saved first.
    if (orders.isEditing())
        orders.post();
    if (orderprint::TDruck_Auftrag::Execute(m_connection, orders.value(QStringLiteral("NR")).toInt(), this))
        orders.refresh();
}

void TAuftrag::BuildMenu(QToolButton* button)
{
    auto* menu = new QMenu(button);
    auto add = [&](const QString& text, const QKeySequence& keys, auto slot) {
        QAction* a = menu->addAction(text, this, slot);
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        m_actions << a;
        return a;
    };
    add(QStringLiteral("&Neuer Auftrag"), {}, [this] {
        m_pages->setCurrentIndex(1);
        m_data->NewOrder();
    });
    add(QStringLiteral("&Auftrag kopieren"), QKeySequence(Qt::Key_F7), [this] { CopyOrder(); });
    add(QStringLiteral("Auftrag abschließen"), QKeySequence(Qt::CTRL | Qt::Key_F2), [this] { m_data->CloseOrder(); });
    add(QStringLiteral("Gefilterte Aufträge abschließen"), {}, [this] { m_data->CloseFiltered(); });
    QAction* archive = add(QStringLiteral("Auftrags-Archiv ein/aus"), {}, [this] {});
    archive->setCheckable(true);
    connect(archive, &QAction::toggled, this, [this](bool on) { m_data->SetArchive(on); });
    QMenu* plants = menu->addMenu(QStringLiteral("&Werk"));
    for (const auto& [text, werk] : {std::pair{"&Alle", 0}, std::pair{"Werk 1", 1}, std::pair{"Werk 2", 2}}) {
        QAction* a = plants->addAction(QString::fromUtf8(text), this, [this, w = werk] { m_data->SetWerk(w); });
        a->setEnabled(!m_data || !m_data->User().plant2 || werk == 2);
        m_actions << a;
    }
    add(QStringLiteral("&Rechnung suchen"), {}, [this] { SearchInvoice(); });
    add(QStringLiteral("K&undendaten aktualisieren"), {}, [this] { m_data->UpdateCustomerData(); });
    // The list has no row marks: the replacement works on every listed order.
    add(QStringLiteral("Suchen und Ersetzen"), {}, [this] {
        try {
            services::Need<services::ISearchReplace>(QStringLiteral("Suchen und Ersetzen"))
                ->SuchenUndErsetzen(QStringLiteral("001.100."), m_data->Orders(), &m_data->Positions(), {});
        } catch (const services::ModuleMissing& e) {
            MessageOk(e.message());
        }
    })->setEnabled(Right(QStringLiteral("001.100.")));
    add(QStringLiteral("&LS"), {}, [this] { m_notesPage->NewNote(); });
    add(QStringLiteral("&LL"), {}, [this] { m_notesPage->LoadList(); });
    add(QStringLiteral("Lieferschein/Rechnung..."), {}, [this] { m_notesPage->EditNote(); });
    add(QStringLiteral("Lieferpapiere öffnen..."), {}, [this] { m_notesPage->OpenDeliveryPapers(); });
    add(QStringLiteral("Ladeliste öffnen..."), {}, [this] { m_notesPage->OpenLoadList(); });
    add(QStringLiteral("&Fakturierungslauf"), {}, [this] { m_notesPage->InvoicingRun(); });
    add(QStringLiteral("Reset Fakturierung"), {}, [this] { m_notesPage->ResetInvoicing(); });
    menu->addSeparator();
    add(QStringLiteral("&Versandaufkleber"), QKeySequence(Qt::SHIFT | Qt::Key_F8), [this] {
        if (!Right(QStringLiteral("070")) && !Right(QStringLiteral("049"))) {
            AlertForm(this)->Error(QStringLiteral("Sie haben keine Berechtigung für den Versandaufkleber!"));
            return;
        }
        Call(60, m_data->Orders().value(QStringLiteral("AUFTRAGSNR")));
    });
    add(QStringLiteral("Kunden zum Auftrag..."), {}, [this] { Call(12, m_data->Orders().value(QStringLiteral("KDNR"))); });
    add(QStringLiteral("Artikel zur Position..."), {}, [this] {
        if (m_data->Positions().isActive() && !m_data->Positions().isEmpty())
            Call(13, m_data->Positions().value(QStringLiteral("SONPR_NR")));
    });
    button->setMenu(menu);
}

QAction* TAuftrag::Action(const QString& text) const
{
    for (QAction* a : m_actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

void TAuftrag::Call(int kind, const QVariant& key)
{
    if (key.isNull() || !m_data->Orders().isActive() || m_data->Orders().isEmpty())
        return;
    if (auto windows = services::Find<services::IWindowCalls>())
        windows->Zeige_Fenster(kind, key.toString());
}

void TAuftrag::CopyOrder()
{
    TAuftragKopie dialog(this);
    if (Prompts().RunDialog(dialog) != QDialog::Accepted)
        return;
    m_data->CopyOrder(dialog.Copies());
}

void TAuftrag::SearchInvoice()
{
    const auto text = Prompts().Input(QStringLiteral("Rechnung suchen"), QStringLiteral("Rechnungsnr:"), QString(), this);
    if (text && m_data->SearchInvoice(*text))
        m_pages->setCurrentIndex(1);
}

bool TAuftrag::ShowRecord(int kind, const QStringList& lines)
{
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
        if (!ok || !m_data->ShowOrder(QStringLiteral("NR"), nr)) {
            AlertForm(this)->Info(QStringLiteral("Auftrag/Rechnung nicht gefunden. Öffnen Sie ggf. das Archiv!"));
            return false;
        }
        m_pages->setCurrentWidget(m_notesPage);
        bool noteOk = false;
        const int note = lines.value(1).trimmed().toInt(&noteOk);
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
        if (first.startsWith(QLatin1String("CTL."), Qt::CaseInsensitive)) {
            m_data->FilterBy(lines);
        } else {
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
    if (active && !m_banner)
        m_banner = CreateBillingBanner(this);
    else if (!active && m_banner)
        delete m_banner;
}

} // namespace kv::sales::orders
