/*
 * Builds the customer window: a tool panel, the customer grid over the customer query of
 * TKundenData, and a tab widget of detail pages, followed by the "&Kunden" menu. Most tabs are
 * grids over linked queries that are made lazily. The constructor registers one builder per page
 * in m_pageBuilders, and buildPage runs it once, when the tab becomes current. So a list's query
 * is created only when its tab is first shown, and TKundenData opens it right away once the window
 * has opened. Commands either call TKundenData for their rules or reach other modules through
 * services::Need. callService wraps those calls so that a missing module only shows a message.
 * ShowRecord lets other windows position or filter the list.
 */
#include "sales/customers/Kunden.h"

#include "base/Error.h"
#include "base/Prompts.h"
#include "core/helpers/Alerts.h"
#include "data/rights/PasswordStore.h"
#include "data/rights/Policy.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DbEdits.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/firebird/Transaction.h"
#include "sales/customers/BonusCalculation.h"
#include "sales/customers/CustomerDialogs.h"
#include "sales/customers/KundenData.h"
#include "shell/modules/ModuleHost.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::sales::customers {

namespace {

// A bound edit of a display-only tab: stays read-only whatever the record allows (the bound
// edit follows the field's state on every row).
class DisplayEdit final : public TOBK_DBEdit {
public:
    using TOBK_DBEdit::TOBK_DBEdit;

protected:
    void showValue() override
    {
        // The base class runs first and sets the edit's state from the field. The lock comes after
        // it, because the reverse order would be undone by the base class on every row.
        TOBK_DBEdit::showValue();
        setReadOnly(true);
    }
};

// Copies the host's user data into a CustomerUser, so TKundenData works without the host. hasRight
// captures the host by reference, so the host must outlive every call of it.
CustomerUser userOf(IModuleHost& host)
{
    CustomerUser u;
    u.userName = host.UserName();
    u.vertreterFilter = host.UserVertreterFilter();
    u.adminMode = host.IsAdminMode();
    u.plant2 = host.Plant2Filter();
    u.hasRight = [&host](const QString& id) { return rights::HasRight(host.Rights(), host.UserName(), id); };
    return u;
}

// Calls into another subsystem; without it the user is told the module is missing.
template <class Work>
void callService(Work work)
{
    // Only services::ModuleMissing is caught. Any other exception thrown by work reaches the
    // caller unchanged.
    try {
        work();
    } catch (const services::ModuleMissing& e) {
        MessageOk(e.message());
    }
}

} // namespace

TKunden::TKunden(TOBK_Connection& connection, IModuleHost& host, QWidget* parent) : TMdiChildForm(parent), m_host(host)
{
    // The customer query, and every list that TKundenData makes later, runs in this one window
    // transaction.
    TOBK_Transaction& transaction = WindowTransaction(connection);
    m_data = new TKundenData(connection, transaction, userOf(host), this);
    // The constructor of TKundenData has already emitted its first caption, before this connection
    // existed. For that reason the caption is also set directly at the end of the constructor.
    connect(m_data, &TKundenData::captionChanged, this, &TKunden::updateCaption);
    TOBK_Query& customers = m_data->Customers();
    m_source = new TOBK_DataSource(&customers, this);

    // Tool panel: menus, ordering, quick search, new customer, print.
    auto* tool = new QWidget(this);
    tool->setObjectName(QStringLiteral("ToolPanel"));
    auto* toolLay = new QHBoxLayout(tool);
    toolLay->setContentsMargins(2, 0, 2, 0);
    auto* menuButton = new QToolButton(tool);
    menuButton->setText(QStringLiteral("&Kunden"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(QStringLiteral("&Kunden"), this);
    menuButton->setMenu(m_menu);
    auto* viewButton = new QToolButton(tool);
    viewButton->setText(QStringLiteral("Ansicht"));
    viewButton->setPopupMode(QToolButton::InstantPopup);
    m_viewMenu = new QMenu(QStringLiteral("Ansicht"), this);
    viewButton->setMenu(m_viewMenu);
    auto* views = new QActionGroup(this);
    // Makes one checkable action per view, all in one exclusive group. The first action starts
    // checked because TKundenData starts with view 0. A view whose right the user lacks is
    // disabled here, and SetView would refuse it anyway.
    for (int i = 0; i < TKundenData::Views().size(); ++i) {
        const CustomerView& v = TKundenData::Views()[i];
        QAction* a = m_viewMenu->addAction(v.menuText);
        a->setCheckable(true);
        a->setChecked(i == 0);
        a->setEnabled(v.right.isEmpty() || m_data->User().adminMode || m_data->User().Has(v.right));
        views->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { m_data->SetView(i); });
    }
    m_ordering = new QComboBox(tool);
    m_ordering->addItems(TKundenData::Orderings());
    // The new ORDER BY is always stored. The list is refetched only when it is already open;
    // otherwise the ordering takes effect when the list is first opened.
    connect(m_ordering, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_data->SetOrdering(i);
        if (m_data->Customers().isActive())
            m_data->Customers().refresh();
    });
    m_nameSearch = new QLineEdit(tool);
    m_nameSearch->setPlaceholderText(QStringLiteral("Suche nach Name"));
    // Pressing Enter in the search field asks the customer query to locate the trimmed text in
    // NAME. An empty field searches for an empty text.
    connect(m_nameSearch, &QLineEdit::returnPressed, this,
            [this] { m_data->Customers().locate({QStringLiteral("NAME")}, {m_nameSearch->text().trimmed()}, true); });
    auto* newButton = new QPushButton(QStringLiteral("Neuer Kunde"), tool);
    connect(newButton, &QPushButton::clicked, this, &TKunden::NeuerKunde);
    auto* print = new QPushButton(QStringLiteral("Drucken"), tool);
    connect(print, &QPushButton::clicked, this, [this] {
        callService([this] {
            QVariantMap params;
            // currentCustomer gives 0 when the list is closed or empty, so in that case the report
            // is called with KDNR 0.
            params.insert(QStringLiteral("KDNR"), currentCustomer());
            services::Need<services::IReportCalls>(QStringLiteral("KordaReport"))
                ->CallKordaReport(QStringLiteral("11"), params);
        });
    });
    m_filterLabel = new QLabel(QStringLiteral("Vertreterfilter"), tool);
    m_filterLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    // The red label is shown only for users with a representative filter. That is the same
    // condition under which SetView appends the filter clause to the customer SQL.
    m_filterLabel->setVisible(!m_data->User().vertreterFilter.isEmpty());
    toolLay->addWidget(menuButton);
    toolLay->addWidget(viewButton);
    toolLay->addWidget(m_ordering);
    toolLay->addWidget(m_nameSearch);
    toolLay->addWidget(newButton);
    toolLay->addWidget(print);
    toolLay->addWidget(m_filterLabel);
    toolLay->addStretch(1);

    auto* ground = new QWidget(this);
    m_grid = new TOBK_Grid(ground);
    m_grid->setDataSource(m_source);
    m_grid->setOrderingField(QStringLiteral("nr"));
    m_grid->setupLinks(true);

    m_pages = new QTabWidget(ground);
    // A tab's list is made, opened and bound when the tab is first shown: opening the window
    // reads the customers and the first tab only.
    auto gridPage = [this](std::function<Dataset&()> query, const QString& title,
                           std::function<void(QWidget*, TOBK_Grid*)> more = {}) {
        auto* page = new QWidget(m_pages);
        new QVBoxLayout(page);
        m_pages->addTab(page, title);
        m_pageBuilders.insert(page, [page, query, more] {
            auto* grid = new TOBK_Grid(page);
            grid->setDataSource(new TOBK_DataSource(&query(), page));
            page->layout()->addWidget(grid);
            if (more)
                more(page, grid);
        });
        return page;
    };
    using D = CustomerDetail;
    {
        // The Status page is built directly, not through gridPage. Its six Detail() calls create
        // those queries now, so Open opens them together with the customers.
        auto* status = new QWidget(m_pages);
        auto* lay = new QVBoxLayout(status);
        // Defaults to one year back, which matches the default of m_topSince in TKundenData. Each
        // date change reruns the two top lists through SetTopSince.
        auto* since = new QDateEdit(QDate::currentDate().addYears(-1), status);
        since->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        connect(since, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_data->SetTopSince(d); });
        auto* sinceLay = new QHBoxLayout;
        sinceLay->addWidget(new QLabel(QStringLiteral("Top-Artikel seit"), status));
        sinceLay->addWidget(since);
        sinceLay->addStretch(1);
        lay->addLayout(sinceLay);
        auto* split = new QSplitter(Qt::Horizontal, status);
        for (D d : {D::YearSums, D::LastInvoices, D::OpenOrders, D::TopArticles, D::TopGroups, D::News}) {
            auto* g = new TOBK_Grid(split);
            g->setDataSource(new TOBK_DataSource(&m_data->Detail(d), status));
        }
        lay->addWidget(split, 1);
        m_pages->addTab(status, QStringLiteral("Status"));
    }
    // detail(d) returns a function that captures d. Detail() is therefore called only when the
    // page builder runs, and not while the tabs are registered.
    auto detail = [this](D d) { return [this, d]() -> Dataset& { return m_data->Detail(d); }; };
    gridPage([this]() -> Dataset& { return m_data->ShipTo(); }, QStringLiteral("Versand"));
    gridPage(detail(D::Sales), QStringLiteral("Umsatz"), [this](QWidget* salesPage, TOBK_Grid*) {
        auto* perMonth = new QRadioButton(QStringLiteral("Monat"), salesPage);
        auto* perYear = new QRadioButton(QStringLiteral("Jahr"), salesPage);
        perMonth->setChecked(true);
        // Both radio buttons share a parent, so they are mutually exclusive. toggled fires on
        // uncheck as well, so choosing "Monat" again sends false through the "Jahr" button.
        connect(perYear, &QRadioButton::toggled, this, [this](bool on) { m_data->SetSalesPerYear(on); });
        auto* radios = new QHBoxLayout;
        radios->addWidget(perMonth);
        radios->addWidget(perYear);
        radios->addStretch(1);
        // Inserted at index 0 so that the radio buttons sit above the grid, which the builder
        // added to the layout before calling this function.
        qobject_cast<QVBoxLayout*>(salesPage->layout())->insertLayout(0, radios);
    });
    gridPage(detail(D::Articles), QStringLiteral("Artikel"));
    {
        auto* prod = new QWidget(m_pages);
        auto* lay = new QVBoxLayout(prod);
        auto* memo = new TOBK_DBMemo(prod);
        memo->setDataField(m_source, QStringLiteral("prod_vermerke"));
        lay->addWidget(new QLabel(QStringLiteral("Produktionsvermerke"), prod));
        lay->addWidget(memo);
        m_pages->addTab(prod, QStringLiteral("Produktion"));
    }
    gridPage(detail(D::PriceUpdates), QStringLiteral("Preisakt."));
    gridPage(detail(D::Features), QStringLiteral("Merkmale"));
    gridPage(detail(D::Contacts), QStringLiteral("Kontakt"));
    QWidget* linkPage = gridPage(detail(D::Links), QStringLiteral("Link"));
    // Without right "002.007." (and without admin mode), the Link tab stays in place but cannot be
    // selected. TKundenData checks the same right when link rows are changed.
    m_pages->setTabEnabled(m_pages->indexOf(linkPage),
                           m_data->User().adminMode || m_data->User().Has(QStringLiteral("002.007.")));
    m_bonusPage = gridPage([this]() -> Dataset& { return m_data->Bonus(); }, QStringLiteral("Bonus"),
                           [this](QWidget* bonusPage, TOBK_Grid* bonusGrid) {
        // m_bonusGrid stays null until this builder runs. markedBonusRules and BonusArchivieren
        // check for null for that reason, and BonusGrid() forces the build.
        m_bonusGrid = bonusGrid;
        // Row-wise extended selection lets several bonus rules be marked at once. markedBonusRules
        // reads the NR of each selected row for the archive.
        m_bonusGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_bonusGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
        auto* buttons = new QHBoxLayout;
        auto* calc = new QPushButton(QStringLiteral("Berechnen..."), bonusPage);
        connect(calc, &QPushButton::clicked, this, &TKunden::BonusBerechnen);
        auto* archive = new QPushButton(QStringLiteral("Archiv..."), bonusPage);
        connect(archive, &QPushButton::clicked, this, [this] { BonusArchivieren(markedBonusRules()); });
        // Each popup button fills a local menu at click time from BonusPopup, so the menu always
        // reflects the current customer. When the list is empty, no menu appears at all.
        auto popup = [this, bonusPage](const QString& title, bool poolingInto) {
            auto* b = new QPushButton(title, bonusPage);
            connect(b, &QPushButton::clicked, this, [this, b, poolingInto] {
                QMenu menu(this);
                for (const QString& line : BonusPopup(poolingInto))
                    menu.addAction(line);
                if (!menu.isEmpty())
                    menu.exec(b->mapToGlobal(QPoint(0, b->height())));
            });
            return b;
        };
        buttons->addWidget(calc);
        buttons->addWidget(archive);
        buttons->addWidget(popup(QStringLiteral("Gepoolt von..."), true));
        buttons->addWidget(popup(QStringLiteral("Poolt..."), false));
        buttons->addStretch(1);
        qobject_cast<QVBoxLayout*>(bonusPage->layout())->addLayout(buttons);
    });
    {
        // Display only: credit data.
        auto* credit = new QWidget(m_pages);
        auto* form = new QFormLayout(credit);
        // Label-column pairs. Two rows share the label "Stand", one for each date of the credit
        // data.
        for (const auto& [label, column] : {std::pair{"Kreditversicherung", "kreditversicherung"},
                                            {"Stand", "kreditversicherung_stand"},
                                            {"Kreditauskunft", "kreditauskunft"},
                                            {"Stand", "kreditauskunft_stand"},
                                            {"Kreditlimit", "kreditlimit"}}) {
            auto* e = new DisplayEdit(credit);
            e->setDataField(m_source, QString::fromLatin1(column));
            form->addRow(QString::fromUtf8(label), e);
        }
        auto* insured = new TOBK_DBCheckBox(QStringLiteral("kreditversichert"), credit);
        insured->setDataField(m_source, QStringLiteral("kreditversichert"));
        // The check box is disabled, not made read-only, because this tab only displays data.
        insured->setEnabled(false);
        form->addRow(QString(), insured);
        m_pages->addTab(credit, QStringLiteral("Bonität"));
    }
    {
        // Display only: the address as the documents show it.
        auto* view = new QWidget(m_pages);
        auto* form = new QFormLayout(view);
        // In this tab the pairs are column first, then label: the reverse of the credit tab above.
        for (const auto& [column, label] :
             {std::pair{"name", "Name"}, {"name2", "Name 2"}, {"name3", "Name 3"}, {"strasse", "Strasse"},
              {"plz", "Plz"}, {"ort", "Ort"}, {"land_name", "Land"}, {"telefon", "Telefon"}, {"email", "E-Mail"},
              {"vertreter1_name", "Name Vertreter 1"}, {"versandart_name", "Versandart-Bez."},
              {"kondition_name", "Zahlkondition"}, {"erste_rechnung", "Erste Rechnung"},
              {"letzte_rechnung", "Letzte Rechnung"}}) {
            auto* e = new DisplayEdit(view);
            e->setDataField(m_source, QString::fromLatin1(column));
            form->addRow(QString::fromUtf8(label), e);
        }
        m_pages->addTab(view, QStringLiteral("Ansicht"));
    }

    auto* split = new QSplitter(Qt::Vertical, ground);
    split->addWidget(m_grid);
    split->addWidget(m_pages);
    auto* groundLay = new QVBoxLayout(ground);
    groundLay->setContentsMargins(0, 0, 0, 0);
    groundLay->addWidget(split);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(tool);
    lay->addWidget(ground, 1);

    // The menu is built after m_data exists, because buildMenu reads the user's rights from it.
    buildMenu();

    WindowParts parts;
    parts.toolPanel = tool;
    parts.groundPanel = ground;
    parts.printButton = print;
    parts.mainGrid = m_grid;
    parts.searchEdits = {m_nameSearch};
    parts.mainQuery = &customers;
    parts.transaction = &transaction;
    parts.pages = m_pages;
    SetupConventions(parts);

    // Order matters here. The tab signal is connected first, then Open opens the customers and
    // every list made so far (the Status lists). Finally the current page is built; the current
    // page is Status, which has no builder, so nothing more is made.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) { buildPage(m_pages->widget(index)); });
    m_data->Open();
    buildPage(m_pages->currentWidget());
    updateCaption(m_data->Caption());
    m_source->setFocused();
    Initialized = true;
}

void TKunden::buildPage(QWidget* page)
{
    // take() removes the builder, so each page is built at most once. Pages without a builder, and
    // pages already built, do nothing here.
    if (auto build = m_pageBuilders.take(page))
        build();
}

TOBK_Grid* TKunden::BonusGrid()
{
    // Builds the bonus tab if it was never shown, so that callers always get the grid.
    buildPage(m_bonusPage);
    return m_bonusGrid;
}

void TKunden::buildMenu()
{
    const CustomerUser& user = m_data->User();
    // Uses the same rule as the view menu: an empty right is open to everyone, and admin mode
    // allows everything.
    auto allowed = [&user](const QString& right) { return right.isEmpty() || user.adminMode || user.Has(right); };
    // Creates a menu action that is disabled unless the user is allowed. An action with a shortcut
    // is also added to the window with WidgetWithChildrenShortcut, so the key works from anywhere
    // in this window without opening the menu.
    auto add = [&](const QString& text, const QString& right, auto slot, const QKeySequence& key = {}) {
        QAction* a = m_menu->addAction(text);
        a->setEnabled(allowed(right));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Opens another window through the "Fenster" service. The kind number and the key line are
    // passed as they stand.
    auto windows = [](int kind, const QString& key) {
        callService(
            [&] { services::Need<services::IWindowCalls>(QStringLiteral("Fenster"))->Zeige_Fenster(kind, key); });
    };
    add(QStringLiteral("Artikel zum Kunden"), QStringLiteral("003"),
        [this, windows] { windows(131, QStringLiteral("CTL.Sonderpreise.IB_EditKdnr=%1").arg(currentCustomer())); });
    add(QStringLiteral("Artikel zur Artikelgruppe"), QStringLiteral("003"), [this, windows] {
        TOBK_Query& articles = m_data->Detail(CustomerDetail::Articles);
        // Does nothing unless the article list is open and has a row. The current article row
        // supplies ARTIKELNR.
        if (articles.isActive() && !articles.isEmpty())
            windows(132,
                    QStringLiteral("CTL.Sonderpreise.IB_EditArtikelnr=%1")
                        .arg(articles.value(QStringLiteral("ARTIKELNR")).toInt()));
    });
    add(QStringLiteral("Aufträge zum Kunden"), QStringLiteral("001"),
        [this, windows] { windows(104, QStringLiteral("CTL.Auftrag.IB_Edit_kdnr=%1").arg(currentCustomer())); });
    m_menu->addSeparator();
    add(QStringLiteral("&Grosshändler-Kunde anlegen"), QStringLiteral("002.001."),
        [this] { TGrosshdlrKunde(*m_data, this).Run(); });
    add(
        QStringLiteral("&Kunden umsetzen"), QStringLiteral("002.001."),
        [this] {
            // Uses a transaction of its own on the customers' database for the price-text
            // question. The dialog runs only when AskReplacePricesText returns true.
            kv::fb::Transaction tx(m_data->Customers().connection().database());
            if (rights::AskReplacePricesText(tx, this))
                TKundenUmsetzen(*m_data, this).Run();
        },
        QKeySequence(Qt::Key_F7));
    add(QStringLiteral("Kunden kopieren"), QStringLiteral("002.001."), [this] { TKundenKopie(*m_data, this).Run(); });
    m_menu->addSeparator();
    add(QStringLiteral("Preisaktualisierung"), QStringLiteral("002.050."), [this] {
        callService([this] {
            services::Need<services::IPriceCalculation>(QStringLiteral("Preisaktualisierung"))
                ->DoPreiskalk(currentCustomer());
        });
    });
    add(QStringLiteral("letzte Preisaktualisierung zurücknehmen"), QStringLiteral("002.050."), [this] {
        callService([this] {
            services::Need<services::IPriceCalculation>(QStringLiteral("Preisaktualisierung"))
                ->DoPreiskalkRueck(currentCustomer());
        });
    });
    add(QStringLiteral("Suchen und Ersetzen"), QStringLiteral("002.100."), [this] {
        callService([this] {
            // The list has no row marks: the replacement works on every listed customer.
            services::Need<services::ISearchReplace>(QStringLiteral("Suchen und Ersetzen"))
                ->SuchenUndErsetzen(QStringLiteral("002.100."), m_data->Customers(), &m_data->ShipTo(), {});
        });
    });
    add(QStringLiteral("Gelangensbestätigung"), QString(), [this] {
        callService([this] {
            services::Need<services::IEntryCertificates>(QStringLiteral("Gelangensbestätigung"))
                ->DoGelangensbest(currentCustomer());
        });
    });
    m_menu->addSeparator();
    add(QStringLiteral("Versandadressen"), QString(), [this] { showTab(QStringLiteral("Versand")); });
    add(
        QStringLiteral("Kontakt-Verwaltung"), QStringLiteral("002.008."),
        [this] { showTab(QStringLiteral("Kontakt")); }, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    // This entry exists only in admin mode; other users never see it.
    if (m_data->User().adminMode) {
        m_menu->addSeparator();
        add(QStringLiteral("Berechtigungstext setzen..."), QString(), [this] {
            const auto text =
                InputBox(QStringLiteral("Berechtigung"), QStringLiteral("Neuer Berechtigungstext:"), QString(), this);
            // InputBox gives no value when the user cancels, and then nothing is written.
            if (!text)
                return;
            kv::fb::Transaction tx(m_data->Customers().connection().database());
            rights::SetReplacePricesText(tx, *text);
            // The commit comes before the message, so the confirmation appears only once the text
            // is stored. A throw in either step skips the message.
            tx.commit();
            AlertForm(this)->Info(QStringLiteral("Der Berechtigungstext wurde gespeichert."));
        });
    }
}

QAction* TKunden::Command(const QString& text) const
{
    // Compares the texts with every '&' removed, so "Kunden umsetzen" finds "&Kunden umsetzen".
    // The first match wins, and nullptr means no action matched.
    for (QAction* a : m_menu->actions())
        if (QString(a->text()).remove(u'&') == text)
            return a;
    return nullptr;
}

void TKunden::showTab(const QString& title)
{
    // The loop has no break, so if titles repeat, the last matching tab wins. An unknown title
    // leaves the current tab. A change of tab fires currentChanged, which builds the page.
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->tabText(i) == title)
            m_pages->setCurrentIndex(i);
}

void TKunden::updateCaption(const QString& caption)
{
    setWindowTitle(caption);
}

int TKunden::currentCustomer() const
{
    TOBK_Query& q = m_data->Customers();
    // Returns 0 when the list is closed or empty. The bonus commands treat 0 as "no customer" and
    // do nothing.
    return q.isActive() && !q.isEmpty() ? q.value(QStringLiteral("NR")).toInt() : 0;
}

QList<int> TKunden::markedBonusRules() const
{
    QList<int> nrs;
    if (!m_bonusGrid)
        return nrs; // the bonus tab was never shown: nothing marked
    TOBK_Query& bonus = m_data->Bonus();
    // The field index is looked up once. Each selected grid row number is used directly as the row
    // of the bonus dataset; for example, rows 0 and 2 give the NR of the first and third rule.
    const int field = bonus.fieldByName(QStringLiteral("NR")).index();
    for (const QModelIndex& row : m_bonusGrid->selectionModel()->selectedRows())
        nrs << bonus.valueAt(row.row(), field).toInt();
    return nrs;
}

void TKunden::NeuerKunde()
{
    try {
        // The insert guard shows its warning before it throws DatasetAbort, so the abort is simply
        // swallowed here. On success the "Ansicht" tab is shown for entering the new customer.
        if (m_data->NewCustomer(this))
            showTab(QStringLiteral("Ansicht"));
    } catch (const DatasetAbort&) {
    }
}

void TKunden::BonusBerechnen()
{
    const int kdnr = currentCustomer();
    // Runs only with a current customer. The bonus list is refreshed only when the calculation
    // reports success.
    if (kdnr && RunBonusCalculation(m_data->Customers().connection().database(), kdnr, QDate::currentDate(), this))
        m_data->Bonus().refresh();
}

void TKunden::BonusArchivieren(const QList<int>& ruleNrs)
{
    const int kdnr = currentCustomer();
    if (kdnr && RunBonusArchive(m_data->Customers().connection().database(), kdnr, ruleNrs, this)) {
        // Drops the marks before the refresh, so no selection is left on rows that may have moved.
        if (m_bonusGrid)
            m_bonusGrid->clearSelection();
        m_data->Bonus().refresh();
    }
}

QStringList TKunden::BonusPopup(bool poolingInto) const
{
    const int kdnr = currentCustomer();
    // With poolingInto set, the lines list other customers' rules linked to this customer.
    // Otherwise they list the customers that this customer's rules link to.
    return poolingInto ? m_data->RulesPoolingInto(kdnr) : m_data->CustomersPooledBy(kdnr);
}

bool TKunden::ShowRecord(int kind, const QStringList& lines)
{
    // Kinds 111 and 112 turn the criteria lines into a filter. The progress object lives until the
    // return, and the result tells whether any customer matched.
    if (kind == 111 || kind == 112) {
        auto progress = Prompts().Progress(this, QStringLiteral("Setze Datenfilter..."), QPixmap(), true);
        return m_data->ApplyShowCriteria(lines);
    }
    // Other kinds, and a kind-11 request without lines, are handled by the base class.
    if (kind != 11 || lines.isEmpty())
        return TMdiChildForm::ShowRecord(kind, lines);
    const QString nr = lines.first().trimmed();
    auto progress = Prompts().Progress(this, QStringLiteral("Suche Kundennr. %1...").arg(nr), QPixmap(), true);
    TOBK_Query& q = m_data->Customers();
    bool found = q.locate({QStringLiteral("NR")}, {nr.toLongLong()});
    if (!found) {
        progress->SetText(QStringLiteral("Wiederhole Suche im Archiv..."));
        // On a miss, the search is repeated in view 1, "Alle Kunden (incl. Archiv)", which needs
        // no right. SetView reopens the list with the new parameters.
        m_data->SetView(1);
        const auto actions = m_viewMenu->actions();
        // Checks the matching menu entry; the action group unchecks the others, so the menu
        // matches the view.
        if (actions.size() > 1)
            actions[1]->setChecked(true);
        found = q.locate({QStringLiteral("NR")}, {nr.toLongLong()});
    }
    if (!found) {
        // The progress display is closed first, so that it does not stay over the message box.
        progress.reset();
        MessageOk(QStringLiteral("Suche im Kundenstamm war nicht erfolgreich!"), this);
        return false;
    }
    // A second line asks for the customer's data, so the Status tab is brought forward.
    if (lines.size() > 1) {
        progress->SetText(QStringLiteral("Ermittle Kundendaten..."));
        showTab(QStringLiteral("Status"));
    }
    return true;
}

} // namespace kv::sales::customers
