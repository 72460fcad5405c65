/*
 * Shows the administration window for accounts and their rights. The left side lists the rows of
 * t_lms_account with two membership lists for the current account. The right side has four tab
 * pages (modules, reports, news groups, wiki) whose objects are shown against that account. A
 * change of account goes through accountChanged, which reloads the memberships and the current
 * page and then re-enables the commands. Each Page keeps ObjectRow values computed by
 * TKordaAdminData, and these feed the calculated columns, the row styling and the module filter.
 * Database work runs through guarded, which turns refusals and kv::Error into a false result.
 */
#include "shell/admin/KordaAdmin.h"

#include "base/Error.h"
#include "core/helpers/Alerts.h"
#include "core/helpers/Splash.h"
#include "data/rights/PasswordStore.h"
#include "data/rights/Policy.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/BgrColor.h"
#include "platform/dbwidgets/DataBars.h"
#include "platform/dbwidgets/Lookup.h"
#include "platform/dbwidgets/GridRowDelegate.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "shell/admin/ReportMaintenance.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "shell/modules/ModuleManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::admin {

using rights::AccountRow;
using rights::ObjectPage;
using rights::ObjectRow;

namespace {

// Tab order of the object pages. CurrentPage and SetPage map tab indexes 0..3 through this array,
// so buildObjects must add the tabs in exactly this order.
constexpr ObjectPage kPages[] = {ObjectPage::Module, ObjectPage::Reports, ObjectPage::News, ObjectPage::Wiki};

// Returns the column index of a field, or -1 when the dataset has no such field; every caller
// skips its work on -1.
int fieldIndex(const Dataset& ds, const QString& name)
{
    const Field* f = ds.findField(name);
    return f ? f->index() : -1;
}

// The reports page: the first column shows by `formular` whether a row is a folder of the
// report tree (0) or a report.
class ReportKindDelegate : public QStyledItemDelegate {
public:
    ReportKindDelegate(TOBK_Query* query, QObject* parent) : QStyledItemDelegate(parent), m_query(query) {}

    // Gives the first column a folder or file icon per drawn row. A FORMULAR value of 0 gives the
    // directory icon and any other value the file icon. Without a FORMULAR field the default
    // styling stays.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int f = fieldIndex(*m_query, QStringLiteral("FORMULAR"));
        if (f < 0)
            return;
        // valueAt reads the model row being drawn, not the dataset's current record, so each row
        // gets its own icon.
        const bool folder = m_query->valueAt(index.row(), f).toInt() == 0;
        option->icon = QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(16, 16);
    }

private:
    TOBK_Query* m_query;
};

// Returns the tab caption for each page kind; the empty result after the switch is reached only
// for values outside the four enumerators.
QString pageTitle(ObjectPage p)
{
    switch (p) {
    case ObjectPage::Module: return QStringLiteral("KordaVent-Module");
    case ObjectPage::Reports: return QStringLiteral("KordaReport-Berichte");
    case ObjectPage::News: return QStringLiteral("KordaNews-Gruppen");
    case ObjectPage::Wiki: return QStringLiteral("Tessaline-Wiki");
    }
    return {};
}

// Choice of one account from a list (the production account lookup).
} // namespace

// State of one tab page: its query, data source, grid and widget, plus `info`. The calculated
// fields, both delegates, the module filter and the holder menu all read `info`. Pages are plain
// heap objects owned through m_pages and deleted by hand in the destructor.
struct TKordaAdmin::Page {
    ObjectPage kind = ObjectPage::Module;
    TOBK_Query* query = nullptr;
    TOBK_DataSource* source = nullptr;
    TOBK_Grid* grid = nullptr;
    QMap<int, ObjectRow> info; // calculated values by object number
    QWidget* widget = nullptr;
};

TKordaAdmin::TKordaAdmin(TOBK_Connection& connection, const rights::TOBK_RightManager& catalogue, Options options,
                         QWidget* parent)
    : TMdiChildForm(parent), m_connection(connection), m_catalogue(catalogue), m_options(std::move(options))
{
    setWindowTitle(QStringLiteral("Admin: KordaAdmin"));
    // m_reports is built on m_data's transaction, so m_data has to exist first.
    m_data = std::make_unique<rights::TKordaAdminData>(connection.database(), catalogue, m_options.config.get());
    m_reports = std::make_unique<TReportMaintenance>(m_data->transaction());
    // Upload is on only when a configuration file exists and its trimmed Settings/Upload value is
    // exactly "1". It must be set before buildObjects, because buildPage uses it to show or hide
    // the report load, update and save buttons.
    m_upload = m_options.config
        && m_options.config->ReadConfig(QStringLiteral("Settings"), QStringLiteral("Upload")).trimmed() == u"1";

    // The tools come first because buildAccounts and buildObjects are laid out under them, and the
    // toggles created here are read by LocateAccount.
    buildTools();
    auto* ground = new QFrame(this);
    ground->setObjectName(QStringLiteral("GroundPanel"));
    auto* split = new QSplitter(Qt::Horizontal, ground);
    split->addWidget(buildAccounts());
    split->addWidget(buildObjects());
    // The object side (index 1) gets twice the stretch of the account side.
    split->setStretchFactor(1, 2);
    auto* groundLay = new QVBoxLayout(ground);
    groundLay->setContentsMargins(0, 0, 0, 0);
    groundLay->addWidget(split);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_tools);
    lay->addWidget(ground, 1);

    WindowParts parts;
    parts.toolPanel = m_tools;
    parts.groundPanel = ground;
    parts.printButton = m_print;
    parts.mainGrid = m_accountGrid;
    parts.searchEdits = {m_accountSearch};
    parts.mainQuery = m_accounts;
    parts.transaction = &m_accounts->transaction(); // the close question for an unposted account
    SetupConventions(parts);

    // The attached user names are read once, before the open, because afterOpen installs the
    // delegate that draws those names bold from m_attached.
    m_attached = m_data->AttachedUsers();
    // The account query opens only after all pages exist. afterScroll leads to accountChanged and
    // then RefreshObjects, which needs m_tabs and the Page list.
    m_accounts->open();
    // This explicit call loads the memberships and objects for the first account even if the open
    // fired no scroll. A repeated call does nothing while the account number is unchanged.
    accountChanged();
    updateCommands();
    Initialized = true;
}

TKordaAdmin::~TKordaAdmin()
{
    // The queries go with the child objects after this body; nothing of them may call back
    // into the half-destroyed window or its pages.
    for (Dataset* q : std::initializer_list<Dataset*>{m_accounts, m_zu, m_von, m_wikiHolders}) {
        // m_wikiHolders is created only with the Wiki page, so null entries are skipped.
        if (!q)
            continue;
        disconnect(q, nullptr, this, nullptr);
        q->afterScroll = q->afterOpen = q->beforePost = q->afterPost = nullptr;
    }
    // The page queries' onCalcFields callbacks hold the Page pointer. They are cleared before the
    // Page is deleted, so a late recalculation cannot reach freed memory.
    for (Page* p : std::as_const(m_pages)) {
        disconnect(p->query, nullptr, this, nullptr);
        p->query->onCalcFields = p->query->beforePost = nullptr;
        delete p;
    }
}

// ---------------------------------------------------------------- layout

void TKordaAdmin::buildTools()
{
    auto* tool = new QWidget(this);
    tool->setObjectName(QStringLiteral("ToolPanel"));
    m_tools = tool;
    auto* lay = new QHBoxLayout(tool);
    lay->setContentsMargins(2, 0, 2, 0);

    auto* menuButton = new QToolButton(tool);
    menuButton->setObjectName(QStringLiteral("KordaAdminMenu"));
    menuButton->setText(QStringLiteral("&KordaAdmin"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    m_showGroups = menu->addAction(QStringLiteral("Gruppen anzeigen"));
    m_showGroups->setCheckable(true);
    m_showDeactivated = menu->addAction(QStringLiteral("Deaktivierte anzeigen"));
    m_showDeactivated->setCheckable(true);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Passwort umstellen"), this, &TKordaAdmin::ChangePassword);
    menu->addAction(QStringLiteral("Policy-Objekte übernehmen"), this, &TKordaAdmin::CopyCatalogue);
    m_grantAction = menu->addAction(QStringLiteral("Berechtigungen vergeben"), this, &TKordaAdmin::GrantPrivileges);
    menuButton->setMenu(menu);
    // Both menu toggles share this handler. It copies the check states into m_data and maps them
    // onto the query parameters, then refreshes the list. With both checked, TYP=1 and ACTIVE=0
    // make "acc_typ=0 or acc_typ=1" and "acc_active=1 or acc_active=0" true for users and groups,
    // active or not.
    const auto listChanged = [this] {
        m_data->showGroups = m_showGroups->isChecked();
        m_data->showDeactivated = m_showDeactivated->isChecked();
        m_accounts->setParam(QStringLiteral("TYP"), m_data->showGroups ? 1 : 0);
        m_accounts->setParam(QStringLiteral("ACTIVE"), m_data->showDeactivated ? 0 : 1);
        guarded([this] { m_accounts->refresh(); });
        // The refresh may leave a different account current. accountChanged reloads the dependent
        // views only when the account number really changed.
        accountChanged();
    };
    connect(m_showGroups, &QAction::toggled, this, listChanged);
    connect(m_showDeactivated, &QAction::toggled, this, listChanged);
    lay->addWidget(menuButton);

    auto* preview = new QPushButton(QStringLiteral("Freigabe-Vorschau"), tool);
    preview->setObjectName(QStringLiteral("Vorschau"));
    connect(preview, &QPushButton::clicked, this, &TKordaAdmin::Preview);
    lay->addWidget(preview);

    auto* print = new QToolButton(tool);
    m_print = print;
    print->setObjectName(QStringLiteral("Drucken"));
    print->setText(QStringLiteral("Drucken"));
    print->setPopupMode(QToolButton::MenuButtonPopup);
    auto* printMenu = new QMenu(print);
    // Each menu entry passes its number to Print. A plain click on the button itself prints 901,
    // the same as the first entry.
    const std::pair<const char*, int> reports[] = {
        {"Account-Liste", 901}, {"Objekt-Liste", 902}, {"Report-Liste", 903}, {"Einzel-Berechtigung", 904}};
    for (const auto& [caption, nr] : reports)
        printMenu->addAction(QString::fromUtf8(caption), this, [this, nr] { Print(nr); });
    print->setMenu(printMenu);
    connect(print, &QToolButton::clicked, this, [this] { Print(901); });
    lay->addWidget(print);
    lay->addStretch(1);
}

QWidget* TKordaAdmin::buildAccounts()
{
    auto* box = new QWidget(this);
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(2, 2, 2, 2);
    auto* title = new QLabel(QStringLiteral("Accounts"), box);
    lay->addWidget(title);

    auto* searchRow = new QHBoxLayout;
    m_accountSearch = new QLineEdit(box);
    m_accountSearch->setObjectName(QStringLiteral("AccountSuche"));
    m_accountSearch->setPlaceholderText(QStringLiteral("Suche nach Account"));
    auto* searchButton = new QToolButton(box);
    searchButton->setObjectName(QStringLiteral("AccountSucheButton"));
    searchButton->setText(QStringLiteral("Suche"));
    // Return in the edit and a click on the button run the same prefix search.
    const auto search = [this] { SearchAccount(m_accountSearch->text()); };
    connect(m_accountSearch, &QLineEdit::returnPressed, this, search);
    connect(searchButton, &QToolButton::clicked, this, search);
    searchRow->addWidget(m_accountSearch, 1);
    searchRow->addWidget(searchButton);
    lay->addLayout(searchRow);

    setupAccountQuery();
    m_accountSource = new TOBK_DataSource(m_accounts, this);
    m_accountSource->setObjectName(QStringLiteral("obk_DataSource1"));
    auto* bar = new TOBK_UpdateBar(box);
    bar->setObjectName(QStringLiteral("AccountUpdateBar"));
    bar->setDataSource(m_accountSource);
    lay->addWidget(bar);
    m_accountGrid = new TOBK_Grid(box);
    m_accountGrid->setObjectName(QStringLiteral("OBK_Grid1"));
    m_accountGrid->setDataSource(m_accountSource);
    connect(m_accountGrid, &QAbstractItemView::doubleClicked, this, [this] { Preview(); });
    // The employee number comes from a lookup; the representative filter and the note open
    // a text editor.
    m_accountGrid->EditLinks = {QStringLiteral("ACC_VERTRETERFILTER"), QStringLiteral("NOTIZ")};
    // ASS_PERSNR opens the employee lookup defined in setupAccountQuery. Any other field with an
    // edit button goes to the text editor dialog.
    m_accountGrid->OnEditButton = [this](TOBK_Grid& grid, const QString& field) {
        if (field.compare(QLatin1StringView("ASS_PERSNR"), Qt::CaseInsensitive) == 0) {
            LookupCall(*m_accounts, &grid);
            return;
        }
        EditAccountText(field);
    };
    m_accountGrid->setupLinks(true);
    lay->addWidget(m_accountGrid, 3);

    // Membership lists.
    const auto memberList = [this, box, lay](const QString& caption, const char* name, TOBK_Query* q,
                                             TOBK_Grid*& grid, void (TKordaAdmin::*add)(), void (TKordaAdmin::*del)(),
                                             const char* otherColumn) {
        // Builds one membership block: a caption row with + and - buttons bound to the given
        // member functions, then a read-only grid on the query.
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(caption, box), 1);
        auto* plus = new QToolButton(box);
        // Names such as "ReferenzZuNeu" and "ReferenzZuLoeschen" are looked up by updateCommands
        // through findChild, so they must stay in step with those lookups.
        plus->setObjectName(QString::fromLatin1(name) + QStringLiteral("Neu"));
        plus->setText(QStringLiteral("+"));
        connect(plus, &QToolButton::clicked, this, add);
        auto* minus = new QToolButton(box);
        minus->setObjectName(QString::fromLatin1(name) + QStringLiteral("Loeschen"));
        minus->setText(QStringLiteral("-"));
        connect(minus, &QToolButton::clicked, this, del);
        row->addWidget(plus);
        row->addWidget(minus);
        lay->addLayout(row);
        auto* source = new TOBK_DataSource(q, this);
        grid = new TOBK_Grid(box);
        grid->setObjectName(QString::fromLatin1(name) + QStringLiteral("Grid"));
        grid->setDataSource(source);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        const QString other = QString::fromLatin1(otherColumn);
        // A double click follows the membership to the other side: ACC_MASTER for the "zu" list,
        // ACC_CHILD for the "von" list. LocateAccount may switch on the group or deactivated
        // toggles to reach it.
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, q, other] {
            if (q->isActive() && !q->isEmpty())
                LocateAccount(q->value(other).toInt());
        });
        lay->addWidget(grid, 1);
    };
    // Builds a read-only membership query without the window transaction. ACC stays 0 until
    // refreshMembers sets the shown account, and the number and link columns are hidden.
    const auto memberQuery = [this](const char* name, const QString& sql, const QString& label) {
        auto* q = new TOBK_Query(m_connection, nullptr, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(sql);
        q->setReadOnly(true);
        q->fieldsDisplayLabel = {QStringLiteral("ACC_NAME=") + label};
        q->fieldsVisible = {QStringLiteral("NR=false"), QStringLiteral("ACC_MASTER=false"),
                            QStringLiteral("ACC_CHILD=false")};
        q->setParam(QStringLiteral("ACC"), 0);
        return q;
    };
    m_zu = memberQuery("ReferenzZuQuery", rights::TKordaAdminData::ReferenzZuSql(), QStringLiteral("Gleichgestellt zu   "));
    m_von = memberQuery("ReferenzVonQuery", rights::TKordaAdminData::ReferenzVonSql(), QStringLiteral("Referenziert von    "));
    memberList(QStringLiteral("Referenz zu"), "ReferenzZu", m_zu, m_zuGrid, &TKordaAdmin::AddReferenzZu,
               &TKordaAdmin::DeleteReferenzZu, "ACC_MASTER");
    memberList(QStringLiteral("Referenz von"), "ReferenzVon", m_von, m_vonGrid, &TKordaAdmin::AddReferenzVon,
               &TKordaAdmin::DeleteReferenzVon, "ACC_CHILD");
    return box;
}

void TKordaAdmin::setupAccountQuery()
{
    // Only the account query runs in the window transaction. The member, object and wiki queries
    // are created without it, and it is this query's transaction that the close question checks.
    m_accounts = new TOBK_Query(m_connection, &WindowTransaction(m_connection), this);
    m_accounts->setObjectName(QStringLiteral("obk_query1"));
    // With the defaults TYP=0 and ACTIVE=1 both conditions reduce to active user accounts. The
    // order puts active rows first, then users (typ 0) before groups, then sorts by name.
    m_accounts->setSql(QStringLiteral("select * from t_lms_account where (acc_typ=0 or acc_typ=:typ) and "
                                      "(acc_active=1 or acc_active=:active) order by acc_active desc, acc_typ, acc_name"));
    m_accounts->setParam(QStringLiteral("TYP"), 0);
    m_accounts->setParam(QStringLiteral("ACTIVE"), 1);
    m_accounts->setTableName(QStringLiteral("t_lms_account"));
    m_accounts->setKeyFields({QStringLiteral("NR")});
    // NR of a new row is taken from the GEN_LMS_ACCOUNT_NR generator.
    m_accounts->setKeyGenerator(QStringLiteral("NR"), QStringLiteral("GEN_LMS_ACCOUNT_NR"));
    m_accounts->setDeleteConfirmation(TOBK_Query::deleteConfirmationText());
    // The stored password (a hash) and the profile are never shown here.
    m_accounts->fieldsVisible = {QStringLiteral("NR=false"), QStringLiteral("ACC_PW=false"),
                                 QStringLiteral("ACC_PROFIL=false"), QStringLiteral("ACC_PW_AENDERN=false"),
                                 QStringLiteral("WURDE_MODIFIZIERT=false"), QStringLiteral("LETZTE_AENDERUNG_AM=false"),
                                 QStringLiteral("LETZTE_AENDERUNG_VOM=false")};
    m_accounts->fieldsDisplayLabel = {QStringLiteral("ACC_ACTIVE=Aktiv"), QStringLiteral("ACC_TYP=Typ"),
                                      QStringLiteral("ACC_NAME=Name"), QStringLiteral("ASS_PERSNR=Pers.-Nr."),
                                      QStringLiteral("ACC_WERKSFILTER=Werksfilter"),
                                      QStringLiteral("ACC_VERTRETERFILTER=Vertreterfilter"),
                                      QStringLiteral("NOTIZ=Notiz")};
    m_accounts->fieldsIndex = {QStringLiteral("ACC_ACTIVE"), QStringLiteral("ACC_TYP"), QStringLiteral("ACC_NAME"),
                               QStringLiteral("ASS_PERSNR"), QStringLiteral("ACC_WERKSFILTER"),
                               QStringLiteral("ACC_VERTRETERFILTER"), QStringLiteral("NOTIZ")};
    TOBK_LookupField persnr;
    persnr.FieldName = QStringLiteral("ASS_PERSNR");
    persnr.Caption = QStringLiteral("Auswahl Mitarbeiter");
    persnr.SearchField = QStringLiteral("NR");
    persnr.QuerySql = QStringLiteral("select nr, name, vorname from t_personal order by name, vorname");
    m_accounts->LookupFields.append(persnr);
    // A new row starts as an active user account with a plant filter of 0.
    m_accounts->onNewRecord = [](Dataset& ds) {
        ds.setValue(QStringLiteral("ACC_ACTIVE"), 1);
        ds.setValue(QStringLiteral("ACC_TYP"), 0);
        ds.setValue(QStringLiteral("ACC_WERKSFILTER"), 0);
    };
    // The name is trimmed and upper-cased before posting, and an empty name is refused. For
    // example " meier " is written back as "MEIER".
    m_accounts->beforePost = [this](Dataset& ds) {
        const QString name = ds.value(QStringLiteral("ACC_NAME")).toString().trimmed().toUpper();
        if (name.isEmpty())
            ds.refuse(QStringLiteral("Bitte einen Account-Namen angeben."));
        if (ds.value(QStringLiteral("ACC_NAME")).toString() != name)
            ds.setValue(QStringLiteral("ACC_NAME"), name);
        // Only an insert of type 0 (a user) counts as a new user, and groups get no password. The
        // flag outlives the post, so afterPost can tell m_data what was created.
        m_newUserAccount = ds.state() == DatasetState::Insert && ds.value(QStringLiteral("ACC_TYP")).toInt() == 0;
        if (m_newUserAccount) {
            // A new user gets the password dialog first and must change it at the first login.
            ds.setValue(QStringLiteral("ACC_PW"), m_data->NewAccountPasswordHash());
            ds.setValue(QStringLiteral("ACC_PW_AENDERN"), 1);
        }
    };
    m_accounts->afterPost = [this](Dataset&) {
        m_data->AccountPosted(m_newUserAccount);
        // Reset after use so that a later edit of the same account is not taken for a new user.
        m_newUserAccount = false;
        updateCommands();
    };
    m_accounts->afterScroll = [this](Dataset&) { accountChanged(); };
    // The delegate is created once and set again on the ACC_NAME column after each open, since the
    // column can change with the open. It does nothing when the grid or column does not exist yet.
    m_accounts->afterOpen = [this](Dataset&) {
        const int col = m_accountGrid ? m_accountGrid->datasetModel()->columnOfField(QStringLiteral("ACC_NAME")) : -1;
        if (col < 0)
            return;
        // Accounts attached to the server right now are drawn bold.
        if (!m_nameDelegate)
            m_nameDelegate = new GridRowDelegate(m_accountGrid, false, [this](int row, QStyleOptionViewItem& o) {
                // The stored name is trimmed and upper-cased before the lookup. A row "meier " is
                // drawn bold when m_attached holds "MEIER".
                const int f = fieldIndex(*m_accounts, QStringLiteral("ACC_NAME"));
                if (f >= 0 && m_attached.contains(m_accounts->valueAt(row, f).toString().trimmed().toUpper()))
                    o.font.setBold(true);
            });
        m_accountGrid->setItemDelegateForColumn(col, m_nameDelegate);
    };
}

QWidget* TKordaAdmin::buildObjects()
{
    auto* box = new QWidget(this);
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(2, 2, 2, 2);
    auto* buttons = new QHBoxLayout;
    // Each of OF, EF and GF starts checked and reloads the current page on click. filter() passes
    // their states in that order.
    const auto toggle = [this, box, buttons](const char* text, const char* hint) {
        auto* b = new QToolButton(box);
        b->setObjectName(QString::fromLatin1(text));
        b->setText(QString::fromLatin1(text));
        b->setToolTip(QString::fromUtf8(hint));
        b->setCheckable(true);
        b->setChecked(true);
        connect(b, &QToolButton::clicked, this, &TKordaAdmin::RefreshObjects);
        buttons->addWidget(b);
        return b;
    };
    m_of = toggle("OF", "Objekte/Reports ohne Freigaben anzeigen ein/aus");
    m_ef = toggle("EF", "Objekte/Reports mit Einzel-Freigaben anzeigen ein/aus");
    m_gf = toggle("GF", "Objekte/Reports mit Gruppen-Freigaben anzeigen ein/aus");
    buttons->addStretch(1);
    lay->addLayout(buttons);

    m_tabs = new QTabWidget(box);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    // Tabs are added in kPages order, which is what CurrentPage relies on.
    for (ObjectPage p : kPages)
        m_tabs->addTab(buildPage(p), pageTitle(p));
    // Only the current page is reloaded on account changes, so switching tabs reloads the page
    // that becomes visible.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { RefreshObjects(); });
    lay->addWidget(m_tabs, 1);
    return box;
}

QWidget* TKordaAdmin::buildPage(ObjectPage kind)
{
    // The Page is owned by m_pages from here on. Its query is created further down by
    // setupObjectQuery.
    auto* p = new Page;
    p->kind = kind;
    m_pages.append(p);
    auto* w = new QWidget(this);
    p->widget = w;
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(2, 2, 2, 2);
    if (kind == ObjectPage::Module)
        lay->addWidget(new QLabel(QStringLiteral("Objekte"), w));
    else if (kind == ObjectPage::Reports)
        lay->addWidget(new QLabel(QStringLiteral("Reports"), w));

    if (kind == ObjectPage::Module) {
        auto* filters = new QHBoxLayout;
        // Index 0 stands for all areas; index i above 0 becomes area i-1 of ListeBereiche in
        // applyModuleFilter.
        m_bereich = new QComboBox(w);
        m_bereich->setObjectName(QStringLiteral("BereichFilter"));
        m_bereich->addItem(QStringLiteral("Alle Bereiche anzeigen"));
        m_bereich->addItems(m_catalogue.ListeBereiche);
        // Changes of the area or either text filter only hide or show grid rows; nothing is
        // reloaded.
        connect(m_bereich, &QComboBox::currentIndexChanged, this, [this] { applyModuleFilter(); });
        filters->addWidget(m_bereich);
        const auto textFilter = [this, w, filters](const char* name, const QString& hint) {
            auto* e = new QLineEdit(w);
            e->setObjectName(QString::fromLatin1(name));
            e->setPlaceholderText(hint);
            connect(e, &QLineEdit::textChanged, this, [this] { applyModuleFilter(); });
            auto* clear = new QToolButton(w);
            clear->setObjectName(QString::fromLatin1(name) + QStringLiteral("Leeren"));
            clear->setText(QStringLiteral("X"));
            // Clearing the edit emits textChanged, which reapplies the filter.
            connect(clear, &QToolButton::clicked, e, &QLineEdit::clear);
            filters->addWidget(e, 1);
            filters->addWidget(clear);
            return e;
        };
        m_objectFilter = textFilter("ObjektFilter", QStringLiteral("Objekt"));
        m_accountFilter = textFilter("AccountFilter", QStringLiteral("Account"));
        lay->addLayout(filters);
    }
    if (kind == ObjectPage::Reports) {
        m_reportPanel = new QFrame(w);
        m_reportPanel->setObjectName(QStringLiteral("ReportPanel"));
        // The window's eventFilter turns a double click on this panel into ChangeReportPaths.
        m_reportPanel->installEventFilter(this);
        auto* row = new QHBoxLayout(m_reportPanel);
        m_reportsAdmin = new QCheckBox(QStringLiteral("Admin."), m_reportPanel);
        m_reportsAdmin->setObjectName(QStringLiteral("ReportAdmin"));
        connect(m_reportsAdmin, &QCheckBox::toggled, this, &TKordaAdmin::setReportsAdmin);
        row->addWidget(m_reportsAdmin);
        const auto button = [this, row](const char* text, const char* name, void (TKordaAdmin::*slot)()) {
            auto* b = new QPushButton(QString::fromUtf8(text), m_reportPanel);
            b->setObjectName(QString::fromLatin1(name));
            connect(b, &QPushButton::clicked, this, slot);
            row->addWidget(b);
            return b;
        };
        // Loading and saving definitions is offered only where "Settings" / "Upload" is 1.
        for (QPushButton* b : {button("Lade neuen Bericht", "LadeBericht", &TKordaAdmin::LoadReport),
                               button("Update alle Berichte", "UpdateAlle", &TKordaAdmin::UpdateAllReports),
                               button("Speichern", "BerichtSpeichern", &TKordaAdmin::SaveReport)})
            b->setVisible(m_upload);
        // The transfer button is always shown, unlike the three buttons above it.
        button("Berichte übertragen", "BerichteUebertragen", &TKordaAdmin::TransferReports);
        m_targetDb = new QLineEdit(m_reportPanel);
        m_targetDb->setObjectName(QStringLiteral("ZielDB"));
        m_targetDb->setPlaceholderText(QStringLiteral("Ziel-DB"));
        // The target database is prefilled from Settings/DestDatabase when a configuration file
        // exists.
        if (m_options.config)
            m_targetDb->setText(m_options.config->ReadConfig(QStringLiteral("Settings"), QStringLiteral("DestDatabase")));
        row->addWidget(m_targetDb, 1);
        auto* chooseTarget = new QToolButton(m_reportPanel);
        chooseTarget->setObjectName(QStringLiteral("ZielDBWahl"));
        chooseTarget->setText(QStringLiteral("..."));
        connect(chooseTarget, &QToolButton::clicked, this, [this] {
            const QString path = ChooseOpenFile(QStringLiteral("Ziel-DB"), m_targetDb->text(),
                                                QStringLiteral("Firebird-Datenbanken (*.fdb);;alle Dateien (*)"), this);
            if (!path.isEmpty())
                m_targetDb->setText(path);
        });
        row->addWidget(chooseTarget);
        lay->addWidget(m_reportPanel);
    }
    if (kind == ObjectPage::News) {
        auto* row = new QHBoxLayout;
        m_newsAdmin = new QCheckBox(QStringLiteral("Admin."), w);
        m_newsAdmin->setObjectName(QStringLiteral("NewsAdmin"));
        auto* add = new QPushButton(QStringLiteral("Neue Gruppe"), w);
        add->setObjectName(QStringLiteral("NeueGruppe"));
        add->setEnabled(false);
        // News admin mode is stored in m_data and enables "Neue Gruppe". NewNewsGroup also checks
        // the box itself before acting.
        connect(m_newsAdmin, &QCheckBox::toggled, this, [this, add](bool on) {
            m_data->newsAdminMode = on;
            add->setEnabled(on);
        });
        connect(add, &QPushButton::clicked, this, &TKordaAdmin::NewNewsGroup);
        row->addWidget(m_newsAdmin);
        row->addWidget(add);
        row->addStretch(1);
        lay->addLayout(row);
    }

    // The query must exist before the data source, the grid and the delegates, which all refer to
    // p->query.
    setupObjectQuery(*p);
    p->source = new TOBK_DataSource(p->query, this);
    p->grid = new TOBK_Grid(w);
    p->grid->setObjectName(QStringLiteral("ObjectGrid%1").arg(int(kind)));
    p->grid->setDataSource(p->source);
    p->grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p->grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(p->grid, &QAbstractItemView::doubleClicked, this, [this] { ToggleCurrentGrant(); });
    // The menu lists the accounts holding the current object and is built per request and deleted
    // after exec returns. HolderMenu gives null when there are no holders, and then nothing opens.
    connect(p->grid, &QWidget::customContextMenuRequested, this, [this, p](const QPoint& at) {
        if (QMenu* m = HolderMenu()) {
            m->exec(p->grid->viewport()->mapToGlobal(at));
            m->deleteLater();
        }
    });
    // Grey: granted in no way; bold: granted to the account itself.
    if (kind == ObjectPage::Module || kind == ObjectPage::News) {
        // Styling per row from p->info, looked up by the row's NR. An object granted to the
        // account itself is bold. One with no default grant, no direct grant and no grant through
        // membership is grey.
        p->grid->setItemDelegate(new GridRowDelegate(
            p->grid, true,
            [this, p](int row, QStyleOptionViewItem& o) {
                const int f = fieldIndex(*p->query, QStringLiteral("NR"));
                if (f < 0)
                    return;
                const ObjectRow r = p->info.value(p->query->valueAt(row, f).toInt());
                if (r.polAccount)
                    o.font.setBold(true);
                if (!r.defaultGrant && !r.polAccount && !r.polMember)
                    o.palette.setColor(QPalette::Text, Qt::gray);
            },
            kind == ObjectPage::Module ? GridRowDelegate::Picture([this, p](int row) -> QPixmap {
                // Module pictures are scaled to 24x24 keeping the aspect ratio. Ungranted modules
                // get the picture painted at 35% opacity onto a transparent pixmap. With no
                // picture callback, no NR field or a null picture the cell gets none, and an
                // unknown policy asks for index -1.
                const int f = fieldIndex(*p->query, QStringLiteral("NR"));
                if (f < 0 || !ModulePicture)
                    return {};
                const ObjectRow r = p->info.value(p->query->valueAt(row, f).toInt());
                const rights::TPolicy* pol = m_catalogue.PolicyOfID(r.id);
                QPixmap pic = ModulePicture(pol ? pol->ImageIndex : -1);
                if (pic.isNull())
                    return {};
                pic = pic.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                if (!r.defaultGrant && !r.polAccount && !r.polMember) {
                    QPixmap pale(pic.size());
                    pale.fill(Qt::transparent);
                    QPainter painter(&pale);
                    painter.setOpacity(0.35);
                    painter.drawPixmap(0, 0, pic);
                    return pale;
                }
                return pic;
            })
                                       : GridRowDelegate::Picture()));
    }
    // On the reports page the first column carries the folder/file icon of ReportKindDelegate.
    if (kind == ObjectPage::Reports)
        p->grid->setItemDelegateForColumn(0, new ReportKindDelegate(p->query, p->grid));
    lay->addWidget(p->grid, 3);

    if (kind == ObjectPage::Module) {
        auto* panel = new QFrame(w);
        panel->setObjectName(QStringLiteral("ObjektPanel"));
        auto* pl = new QVBoxLayout(panel);
        auto* head = new QHBoxLayout;
        m_panelPicture = new QLabel(panel);
        m_panelPicture->setObjectName(QStringLiteral("ObjektBild"));
        m_panelHeader = new QLabel(panel);
        m_panelHeader->setObjectName(QStringLiteral("ObjektKopf"));
        head->addWidget(m_panelPicture);
        head->addWidget(m_panelHeader, 1);
        pl->addLayout(head);
        m_panelText = new QPlainTextEdit(panel);
        m_panelText->setObjectName(QStringLiteral("ObjektText"));
        m_panelText->setReadOnly(true);
        pl->addWidget(m_panelText, 1);
        auto* grant = new QPushButton(QStringLiteral("Einzelfreigabe erteilen"), panel);
        grant->setObjectName(QStringLiteral("Einzelfreigabe"));
        connect(grant, &QPushButton::clicked, this, &TKordaAdmin::ToggleCurrentGrant);
        pl->addWidget(grant);
        auto* notice = new QLabel(
            QStringLiteral("  Änderungen an den Freigaben werden erst nach einem erneutem  Login sichtbar!"), panel);
        notice->setObjectName(QStringLiteral("Hinweis"));
        pl->addWidget(notice);
        lay->addWidget(panel, 2);
    }
    if (kind == ObjectPage::Wiki) {
        // Lists the accounts with start and end dates for the wiki entry in :wiki. The parameter
        // stays 0 until refreshWikiHolders sets the current object.
        m_wikiHolders = new TOBK_Query(m_connection, nullptr, this);
        m_wikiHolders->setObjectName(QStringLiteral("WikiFreigaben"));
        m_wikiHolders->setSql(QStringLiteral("select a.acc_name, w.startdatum, w.enddatum from t_lms_wikiperm w join "
                                             "t_lms_account a on a.nr=w.account_nr where w.wiki_nr=:wiki order by a.acc_name"));
        m_wikiHolders->setParam(QStringLiteral("WIKI"), 0);
        m_wikiHolders->setReadOnly(true);
        m_wikiHolders->fieldsDisplayLabel = {QStringLiteral("ACC_NAME=Freigabe für"),
                                             QStringLiteral("STARTDATUM=Start"), QStringLiteral("ENDDATUM=Ende")};
        auto* holders = new TOBK_Grid(w);
        holders->setObjectName(QStringLiteral("WikiFreigabenGrid"));
        holders->setDataSource(new TOBK_DataSource(m_wikiHolders, this));
        holders->setEditTriggers(QAbstractItemView::NoEditTriggers);
        lay->addWidget(holders, 1);
    }
    return w;
}

void TKordaAdmin::setupObjectQuery(Page& p)
{
    // Object queries are read-only and outside the window transaction. Their rows come from
    // ObjectsSql, with A0..A2 left at 0 until RefreshObjects sets them.
    auto* q = new TOBK_Query(m_connection, nullptr, this);
    p.query = q;
    q->setObjectName(QStringLiteral("ObjectQuery%1").arg(int(p.kind)));
    q->setSql(rights::TKordaAdminData::ObjectsSql(p.kind));
    q->setTableName(rights::TKordaAdminData::ObjectTable(p.kind));
    q->setKeyFields({QStringLiteral("NR")});
    q->setReadOnly(true);
    // RefreshObjects calls fetchAll after each open, so every row is loaded regardless of this
    // page size. applyModuleFilter relies on that to hide any row.
    q->setPageSize(500);
    for (const char* name : {"A0", "A1", "A2"})
        q->setParam(QString::fromLatin1(name), 0);
    // These columns are not in the SQL; onCalcFields fills them from page->info.
    q->addCalculatedField(QStringLiteral("ACC_LISTE"));
    q->addCalculatedField(QStringLiteral("POL_ACCOUNT"), kv::fb::SqlType::Integer);
    q->addCalculatedField(QStringLiteral("POL_MEMBER"), kv::fb::SqlType::Integer);
    QStringList labels = {QStringLiteral("ACC_LISTE=Berechtigungen"), QStringLiteral("POL_ACCOUNT=EF"),
                          QStringLiteral("POL_MEMBER=GF")};
    if (p.kind == ObjectPage::Module) {
        q->addCalculatedField(QStringLiteral("INDEXBEREICH"), kv::fb::SqlType::Integer);
        q->addCalculatedField(QStringLiteral("BEREICH"));
        q->addCalculatedField(QStringLiteral("INDEXKATEGORIE"), kv::fb::SqlType::Integer);
        q->addCalculatedField(QStringLiteral("KATEGORIE"));
        labels << QStringLiteral("BEREICH=Bereich") << QStringLiteral("KATEGORIE=Kategorie");
        // Assigned here and extended below, so pages other than Module hide only the shared
        // columns.
        q->fieldsVisible = {QStringLiteral("INDEXBEREICH=false"), QStringLiteral("INDEXKATEGORIE=false")};
    }
    q->fieldsVisible << QStringLiteral("NOTIZ=false") << QStringLiteral("WURDE_MODIFIZIERT=false")
                     << QStringLiteral("LETZTE_AENDERUNG_AM=false") << QStringLiteral("LETZTE_AENDERUNG_VOM=false")
                     << QStringLiteral("DFM=false") << QStringLiteral("SCRIPT=false");
    // Reports are captioned by KURZTEXT; the other pages use CAPTION.
    const QString caption = p.kind == ObjectPage::Reports ? QStringLiteral("KURZTEXT") : QStringLiteral("CAPTION");
    q->fieldsIndex = {QStringLiteral("NR"), QStringLiteral("ID"), caption, QStringLiteral("ACC_LISTE"),
                      QStringLiteral("POL_ACCOUNT"), QStringLiteral("POL_MEMBER")};
    if (p.kind == ObjectPage::Module) {
        q->fieldsIndex << QStringLiteral("BEREICH") << QStringLiteral("KATEGORIE") << QStringLiteral("DESCRIPTION")
                       << QStringLiteral("DEFAULTGRANT") << QStringLiteral("GRANTABLE") << QStringLiteral("ISMENUITEM")
                       << QStringLiteral("SHORTCUT") << QStringLiteral("TAG");
        // The first column carries the module picture.
        labels << QStringLiteral("NR= ") << QStringLiteral("CAPTION=Objekt") << QStringLiteral("DESCRIPTION=Beschreibung")
               << QStringLiteral("DEFAULTGRANT=Für alle") << QStringLiteral("GRANTABLE=Aktiv")
               << QStringLiteral("ISMENUITEM=Menü") << QStringLiteral("SHORTCUT=Shortcut") << QStringLiteral("TAG=Modul")
               << QStringLiteral("IMAGEINDEX=Bild");
    }
    q->fieldsDisplayLabel = labels;
    // The callback keeps the heap Page pointer, which stays valid until the destructor clears the
    // callback and deletes the Page.
    Page* page = &p;
    q->onCalcFields = [page](Dataset& ds) {
        // An object number missing from info gives a default ObjectRow, so its row shows an empty
        // list and 0 in both flags.
        const ObjectRow r = page->info.value(ds.value(QStringLiteral("NR")).toInt());
        ds.setValue(QStringLiteral("ACC_LISTE"), r.accListe);
        ds.setValue(QStringLiteral("POL_ACCOUNT"), r.polAccount ? 1 : 0);
        ds.setValue(QStringLiteral("POL_MEMBER"), r.polMember ? 1 : 0);
        if (page->kind == ObjectPage::Module) {
            ds.setValue(QStringLiteral("INDEXBEREICH"), r.indexBereich);
            ds.setValue(QStringLiteral("BEREICH"), r.bereich);
            ds.setValue(QStringLiteral("INDEXKATEGORIE"), r.indexKategorie);
            ds.setValue(QStringLiteral("KATEGORIE"), r.kategorie);
        }
    };
    // Only the reports query can become editable (see setReportsAdmin). Each post marks the edited
    // row and passes the reports admin state.
    if (p.kind == ObjectPage::Reports)
        q->beforePost = [this](Dataset& ds) {
            TReportMaintenance::MarkEditedReport(ds, m_reportsAdmin && m_reportsAdmin->isChecked());
        };
    // A row change refreshes the module panel or the wiki holders, depending on the current tab.
    connect(q, &Dataset::currentRowChanged, this, [this] { objectChanged(); });
}

// ---------------------------------------------------------------- state

TKordaAdmin::Page& TKordaAdmin::page(ObjectPage p) const
{
    // Linear search over the four pages. An unknown kind throws kv::Error, which guarded shows as
    // an error.
    for (Page* pg : m_pages)
        if (pg->kind == p)
            return *pg;
    throw kv::Error(QStringLiteral("Unbekannte Seite."));
}

TOBK_Query& TKordaAdmin::ObjectQuery(ObjectPage p) const { return *page(p).query; }
TOBK_Grid* TKordaAdmin::ObjectGrid(ObjectPage p) const { return page(p).grid; }

// Gives 0 for a closed or empty list and for a row still being inserted, so grants, members and
// previews never use an unposted account.
int TKordaAdmin::CurrentAccountNr() const
{
    if (!m_accounts->isActive() || m_accounts->isEmpty() || m_accounts->state() == DatasetState::Insert)
        return 0;
    return m_accounts->value(QStringLiteral("NR")).toInt();
}

QString TKordaAdmin::CurrentAccountName() const
{
    if (!m_accounts->isActive() || m_accounts->isEmpty())
        return {};
    return m_accounts->value(QStringLiteral("ACC_NAME")).toString();
}

// The index is clamped to 0..3, so -1 (no current tab) reads the module page.
ObjectPage TKordaAdmin::CurrentPage() const { return kPages[qBound(0, m_tabs->currentIndex(), 3)]; }

void TKordaAdmin::SetPage(ObjectPage p)
{
    // Setting the tab fires currentChanged, which reloads that page.
    for (int i = 0; i < 4; ++i)
        if (kPages[i] == p)
            m_tabs->setCurrentIndex(i);
}

int TKordaAdmin::CurrentObjectNr() const
{
    const TOBK_Query& q = *page(CurrentPage()).query;
    // 0 means no current object; callers test for values below 1.
    if (!q.isActive() || q.isEmpty() || q.currentRow() < 0)
        return 0;
    return q.value(QStringLiteral("NR")).toInt();
}

// An object without info gives a default ObjectRow, whose nr is 0.
ObjectRow TKordaAdmin::CurrentObject() const
{
    const Page& p = page(CurrentPage());
    return p.info.value(CurrentObjectNr());
}

rights::ObjectFilter TKordaAdmin::filter() const
{
    return {m_of->isChecked(), m_ef->isChecked(), m_gf->isChecked()};
}

// Runs one step and returns true only if it finished. A DatasetAbort returns false without a
// message, and a kv::Error shows an error alert and returns false. Any other exception passes
// through.
template <class F> bool TKordaAdmin::guarded(F&& step)
{
    try {
        step();
        return true;
    } catch (const DatasetAbort&) {
        return false; // refused, and the refusal was shown already
    } catch (const kv::Error& e) {
        AlertForm(this)->Error(e.message());
    }
    return false;
}

// Numbers below 1 are rejected. The visible list is tried first. Otherwise the account is read
// from m_data and the group or deactivated toggle is switched on as needed, each switch refreshing
// the list through its handler, and the locate is tried again. A deactivated group with both
// toggles off turns both on.
bool TKordaAdmin::LocateAccount(int nr)
{
    if (nr < 1)
        return false;
    if (m_accounts->locate({QStringLiteral("NR")}, {nr}))
        return true;
    // Groups and deactivated accounts may be hidden from the list.
    const auto acc = m_data->Account(nr);
    if (!acc)
        return false;
    if (acc->typ != 0 && !m_showGroups->isChecked())
        m_showGroups->setChecked(true);
    if (acc->active != 1 && !m_showDeactivated->isChecked())
        m_showDeactivated->setChecked(true);
    return m_accounts->locate({QStringLiteral("NR")}, {nr});
}

bool TKordaAdmin::LocateObject(int nr)
{
    TOBK_Query& q = *page(CurrentPage()).query;
    return q.isActive() && q.locate({QStringLiteral("NR")}, {nr});
}

void TKordaAdmin::accountChanged()
{
    const int nr = CurrentAccountNr();
    // Scrolling within the same account changes nothing. CurrentAccountNr is 0 during an insert,
    // so a call then shows account 0.
    if (nr == m_shownAccount)
        return;
    m_shownAccount = nr;
    refreshMembers();
    RefreshObjects();
    updateCommands();
}

// Both member queries get the shown account in ACC. Each is opened the first time and refreshed
// afterwards.
void TKordaAdmin::refreshMembers()
{
    for (TOBK_Query* q : {m_zu, m_von}) {
        q->setParam(QStringLiteral("ACC"), m_shownAccount);
        guarded([q] { q->isActive() ? q->refresh() : q->open(); });
    }
}

// Reloads only the current page. info is rebuilt before the refresh so onCalcFields reads the new
// values. The three values from ObjectsParams, for the account and the filter, go to A0..A2, and
// fetchAll loads every row. The module filter and the panel are updated even when the guarded step
// failed.
void TKordaAdmin::RefreshObjects()
{
    Page& p = page(CurrentPage());
    const int acc = CurrentAccountNr();
    guarded([&] {
        p.info.clear();
        for (const ObjectRow& r : m_data->Objects(p.kind, acc, filter()))
            p.info.insert(r.nr, r);
        // Computed from the same account and filter as the info map above, so the rows and their
        // calculated values match.
        const QVariantList params = rights::TKordaAdminData::ObjectsParams(acc, filter());
        p.query->setParam(QStringLiteral("A0"), params[0]);
        p.query->setParam(QStringLiteral("A1"), params[1]);
        p.query->setParam(QStringLiteral("A2"), params[2]);
        if (p.query->isActive())
            p.query->refresh();
        else
            p.query->open();
        p.query->fetchAll();
    });
    if (p.kind == ObjectPage::Module)
        applyModuleFilter();
    objectChanged();
}

// Hides each grid row whose NR is not among the objects FilterModules keeps from info. Combo index
// 3 gives area 2, and index 0 gives -1 for all areas. It returns early before the module query is
// open or the area combo exists.
void TKordaAdmin::applyModuleFilter()
{
    Page& p = page(ObjectPage::Module);
    if (!p.query->isActive() || !m_bereich)
        return;
    const int bereich = m_bereich->currentIndex() - 1;
    const QString objectText = m_objectFilter->text();
    const QString accountText = m_accountFilter->text();
    QSet<int> kept;
    for (const ObjectRow& r : rights::TKordaAdminData::FilterModules(p.info.values(), bereich, objectText, accountText))
        kept.insert(r.nr);
    const int f = fieldIndex(*p.query, QStringLiteral("NR"));
    // Grid rows are matched to the kept objects by their NR, not by position.
    for (int row = 0; row < p.query->rowCount(); ++row)
        p.grid->setRowHidden(row, !kept.contains(p.query->valueAt(row, f).toInt()));
}

bool TKordaAdmin::IsObjectRowHidden(int row) const
{
    return page(CurrentPage()).grid->isRowHidden(row);
}

void TKordaAdmin::objectChanged()
{
    if (CurrentPage() == ObjectPage::Module)
        updateObjectPanel();
    if (CurrentPage() == ObjectPage::Wiki)
        refreshWikiHolders();
}

// Fills the module panel with the header, the text lines and the picture of the current object.
// Without a current object (nr 0) all three are cleared.
void TKordaAdmin::updateObjectPanel()
{
    if (!m_panelText)
        return;
    const ObjectRow r = page(ObjectPage::Module).info.value(CurrentObjectNr());
    if (r.nr == 0) {
        m_panelHeader->clear();
        m_panelPicture->clear();
        m_panelText->clear();
        return;
    }
    m_panelHeader->setText(m_data->ObjectPanelHeader(r, CurrentAccountName()));
    m_panelText->setPlainText(m_data->ObjectPanelLines(r).join(QLatin1Char('\n')));
    const rights::TPolicy* pol = m_catalogue.PolicyOfID(r.id);
    m_panelPicture->setPixmap(ModulePicture && pol ? ModulePicture(pol->ImageIndex) : QPixmap());
}

void TKordaAdmin::refreshWikiHolders()
{
    if (!m_wikiHolders)
        return;
    // Outside the wiki tab the parameter is 0.
    m_wikiHolders->setParam(QStringLiteral("WIKI"), CurrentPage() == ObjectPage::Wiki ? CurrentObjectNr() : 0);
    guarded([this] { m_wikiHolders->isActive() ? m_wikiHolders->refresh() : m_wikiHolders->open(); });
}

void TKordaAdmin::updateCommands()
{
    // "Berechtigungen vergeben": in admin mode of the main window or while privileges are pending.
    m_grantAction->setEnabled(m_options.adminMode || m_data->PrivilegesPending());
    // The "Referenz zu" buttons are enabled only while the current row is a user account (ACC_TYP
    // 0). The block is skipped when the button is not found.
    if (auto* b = findChild<QToolButton*>(QStringLiteral("ReferenzZuNeu"))) {
        const bool user = m_accounts->isActive() && !m_accounts->isEmpty()
            && m_accounts->value(QStringLiteral("ACC_TYP")).toInt() == 0;
        b->setEnabled(user);
        findChild<QToolButton*>(QStringLiteral("ReferenzZuLoeschen"))->setEnabled(user);
    }
}

// Leaving reports admin mode posts a pending edit first, then makes the query read-only and stops
// grid editing. Switching it on allows editing by double click or the edit key.
void TKordaAdmin::setReportsAdmin(bool on)
{
    m_data->reportsAdminMode = on;
    TOBK_Query& q = *page(ObjectPage::Reports).query;
    // The post runs guarded, so a refused post is dropped from the flow, and the query still turns
    // read-only after it.
    if (!on && q.isEditing())
        guarded([&q] { q.post(); });
    q.setReadOnly(!on);
    page(ObjectPage::Reports).grid->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                       : QAbstractItemView::NoEditTriggers);
}

// ---------------------------------------------------------------- commands

bool TKordaAdmin::EditAccountText(const QString& field)
{
    // Opens the text editor with the field's label and current value. Cancel or an unchanged text
    // returns false without touching the row. Otherwise the row is put into edit with the new
    // text, which is not posted here.
    if (!m_accounts->isActive() || m_accounts->isEmpty())
        return false;
    const QString label = m_accounts->fieldByName(field).displayLabel;
    const QString current = m_accounts->value(field).toString();
    const std::optional<QString> text = Prompts().EditText(label, current, false, this);
    if (!text || *text == current)
        return false;
    return guarded([&] {
        m_accounts->edit();
        m_accounts->setValue(field, *text);
    });
}

// Case-insensitive prefix search on ACC_NAME over all fetched rows, where the first match becomes
// current; "me" finds "MEIER". Empty text, a missing field or no match beeps and selects the
// search text.
bool TKordaAdmin::SearchAccount(const QString& text)
{
    const int f = fieldIndex(*m_accounts, QStringLiteral("ACC_NAME"));
    if (!text.isEmpty() && f >= 0) {
        m_accounts->fetchAll();
        for (int row = 0; row < m_accounts->rowCount(); ++row)
            if (m_accounts->valueAt(row, f).toString().startsWith(text, Qt::CaseInsensitive)) {
                m_accounts->setCurrentRow(row);
                return true;
            }
    }
    QApplication::beep();
    m_accountSearch->selectAll();
    return false;
}

// Needs a posted account and a current object.
void TKordaAdmin::ToggleCurrentGrant()
{
    const ObjectPage p = CurrentPage();
    const int object = CurrentObjectNr();
    const int account = CurrentAccountNr();
    if (object < 1 || account < 1)
        return;
    if (!guarded([&] { m_data->ToggleGrant(p, account, object); }))
        return;
    // The toggle changes the stored grants, so the page is reloaded and the cursor is put back on
    // the same object.
    RefreshObjects();
    LocateObject(object);
}

// Only a posted account (nr 1 or above) gets the password change.
void TKordaAdmin::ChangePassword()
{
    const int account = CurrentAccountNr();
    if (account < 1)
        return;
    guarded([&] { m_data->ChangePassword(account); });
}

// guarded catches kv::Error, so the wait cursor is restored and the page reloaded even when the
// copy fails.
void TKordaAdmin::CopyCatalogue()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    guarded([this] { m_data->CopyCatalogue(); });
    QApplication::restoreOverrideCursor();
    RefreshObjects();
}

// The grant action's state depends on pending privileges, so commands are re-evaluated afterwards.
void TKordaAdmin::GrantPrivileges()
{
    guarded([this] { m_data->GrantServerPrivileges(true); });
    updateCommands();
}

// Refused with a beep while the account row is being edited.
void TKordaAdmin::Preview()
{
    if (m_accounts->isEditing()) {
        QApplication::beep();
        return;
    }
    switch (CurrentPage()) {
    case ObjectPage::Module:
        AlertForm(this)->Info(QStringLiteral("Funktionalität der Vorschau ist deaktiviert wegen SSO."));
        break;
    // The report preview needs the IReportCalls service and a posted account. The account's
    // representative and plant filters are passed along; otherwise the not-available text is
    // shown.
    case ObjectPage::Reports:
        // The report centre as the account would see it.
        if (auto reports = services::Find<services::IReportCalls>(); reports && CurrentAccountNr() > 0)
            reports->PreviewCentreAs(CurrentAccountName(), CurrentAccountNr(),
                                     m_accounts->value(QStringLiteral("ACC_VERTRETERFILTER")).toString(),
                                     m_accounts->value(QStringLiteral("ACC_WERKSFILTER")).toInt());
        else
            AlertForm(this)->Msg(services::NotAvailableText(QStringLiteral("KordaReport")));
        break;
    case ObjectPage::News:
    case ObjectPage::Wiki:
        AlertForm(this)->Info(QStringLiteral("Noch nicht implementiert."));
        break;
    }
}

// Items are built in the order of candidates, so the chosen index maps straight back to an account
// number. An inactive group "EINKAUF" appears as "GRP_EINKAUF (deaktiviert)". Cancel returns 0.
int TKordaAdmin::chooseAccount(const QString& caption, const QList<AccountRow>& candidates)
{
    QStringList items;
    for (const AccountRow& a : candidates)
        items << (a.typ == 0 ? QStringLiteral("USR_") : QStringLiteral("GRP_")) + a.name
                + (a.active == 1 ? QString() : QStringLiteral(" (deaktiviert)"));
    const std::optional<int> chosen = Prompts().Choose(caption, items, this);
    return chosen ? candidates.at(*chosen).nr : 0;
}

// Only a posted user account can be made equal to a group; the candidates come from m_data.
void TKordaAdmin::AddReferenzZu()
{
    const int account = CurrentAccountNr();
    if (account < 1 || m_accounts->value(QStringLiteral("ACC_TYP")).toInt() != 0)
        return;
    const int group = chooseAccount(QStringLiteral("Gleichgestellt zu"), m_data->CandidatesReferenzZu(account));
    if (group >= 1 && guarded([&] { m_data->AddReferenzZu(account, group); }))
        refreshMembers();
}

// Here the current account is the group and the chosen account becomes its member.
void TKordaAdmin::AddReferenzVon()
{
    const int group = CurrentAccountNr();
    if (group < 1)
        return;
    const int member = chooseAccount(QStringLiteral("Referenziert von"), m_data->CandidatesReferenzVon(group));
    if (member >= 1 && guarded([&] { m_data->AddReferenzVon(group, member); }))
        refreshMembers();
}

// Deletes the current membership row by its hidden NR and reloads both lists when that succeeded.
void TKordaAdmin::deleteMember(TOBK_Query& members)
{
    if (!members.isActive() || members.isEmpty())
        return;
    const int nr = members.value(QStringLiteral("NR")).toInt();
    if (guarded([&] { m_data->DeleteMember(nr); }))
        refreshMembers();
}

void TKordaAdmin::DeleteReferenzZu()
{
    // "Referenz zu" is changed only for user accounts.
    if (m_accounts->isActive() && !m_accounts->isEmpty() && m_accounts->value(QStringLiteral("ACC_TYP")).toInt() == 0)
        deleteMember(*m_zu);
}

// Unlike DeleteReferenzZu, this runs for any account type.
void TKordaAdmin::DeleteReferenzVon() { deleteMember(*m_von); }

// Runs only in reports admin mode on the reports page with a current report. The file dialog
// starts at the stored file name, and a successful load reloads the page and reselects the report.
void TKordaAdmin::LoadReport()
{
    if (!m_reportsAdmin->isChecked() || CurrentPage() != ObjectPage::Reports)
        return;
    const int nr = CurrentObjectNr();
    if (nr < 1)
        return;
    const QString path = ChooseOpenFile(QStringLiteral("Formular öffnen"), m_reports->StoredFileName(nr),
                                        ReportFileFilter(), this);
    if (path.isEmpty())
        return;
    if (guarded([&] { m_reports->LoadDefinition(nr, path); })) {
        RefreshObjects();
        LocateObject(nr);
    }
}

// The page is reloaded even when the update failed.
void TKordaAdmin::UpdateAllReports()
{
    if (!m_reportsAdmin->isChecked())
        return;
    guarded([this] { m_reports->UpdateAll(); });
    RefreshObjects();
}

// Same conditions as LoadReport; a cancelled dialog saves nothing.
void TKordaAdmin::SaveReport()
{
    if (!m_reportsAdmin->isChecked() || CurrentPage() != ObjectPage::Reports)
        return;
    const int nr = CurrentObjectNr();
    if (nr < 1)
        return;
    const QString path = ChooseSaveFile(QStringLiteral("Speichern"), m_reports->StoredFileName(nr),
                                        ReportFileFilter(), this);
    if (!path.isEmpty())
        guarded([&] { m_reports->SaveDefinition(nr, path); });
}

void TKordaAdmin::ChangeReportPaths()
{
    guarded([this] { m_data->ChangeReportPaths(); });
    RefreshObjects();
}

// The progress dialog is created at the first progress message only.
void TKordaAdmin::TransferReports()
{
    std::shared_ptr<ISplash> progress;
    // The callback captures a local by reference.
    m_data->onProgress = [this, &progress](const QString& text) {
        if (!progress)
            progress = Prompts().Progress(this, text, {}, true);
    };
    guarded([this] { m_data->TransferReports(m_targetDb->text().trimmed()); });
    // Cleared before the local goes out of scope, so m_data keeps no dangling callback.
    m_data->onProgress = nullptr;
    progress.reset();
    RefreshObjects();
}

// Runs only in news admin mode. The name is trimmed, and an empty one or a cancel does nothing.
void TKordaAdmin::NewNewsGroup()
{
    if (!m_newsAdmin->isChecked())
        return;
    const auto caption = InputBox(QStringLiteral("Neue Gruppe"), QStringLiteral("Bezeichnung der Gruppe:"), {}, this);
    if (!caption || caption->trimmed().isEmpty())
        return;
    int nr = -1;
    // After a group with nr above 0 is created, the News tab is selected, which also reloads it
    // through currentChanged. The page is then reloaded and the new group located.
    if (guarded([&] { nr = m_data->NewNewsGroup(QString(), caption->trimmed()); }) && nr > 0) {
        SetPage(ObjectPage::News);
        RefreshObjects();
        LocateObject(nr);
    }
}

// The report number goes to the host as its string id.
void TKordaAdmin::Print(int reportNr)
{
    // Stored reports of the report centre, without restoring stored parameter values.
    if (CallKordaReport)
        CallKordaReport(QString::number(reportNr));
    else
        AlertForm(this)->Msg(services::NotAvailableText(QStringLiteral("KordaReport")));
}

// Returns null when the current object has no holders; otherwise the caller owns the menu. The
// current account's entry is checked, and choosing an entry locates that account.
QMenu* TKordaAdmin::HolderMenu()
{
    const ObjectRow r = CurrentObject();
    if (r.holders.isEmpty())
        return nullptr;
    auto* menu = new QMenu(this);
    const int current = CurrentAccountNr();
    for (const rights::Holder& h : r.holders) {
        QAction* a = menu->addAction(h.name);
        a->setCheckable(true);
        a->setChecked(h.accountNr == current);
        connect(a, &QAction::triggered, this, [this, nr = h.accountNr] { LocateAccount(nr); });
    }
    return menu;
}

// ---------------------------------------------------------------- closing

bool TKordaAdmin::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the report panel changes the report paths, and the event is consumed.
    if (watched == m_reportPanel && event->type() == QEvent::MouseButtonDblClick) {
        ChangeReportPaths();
        return true;
    }
    return TMdiChildForm::eventFilter(watched, event);
}

// The base class's question comes first; a refusal there stops the check.
bool TKordaAdmin::CanClose()
{
    // First the base class's question for an unposted account, then the pending privileges.
    if (!TMdiChildForm::CanClose())
        return false;
    bool canClose = false;
    // A failure in m_data->CanClose leaves canClose false, so the window stays open.
    return guarded([&] { canClose = m_data->CanClose(); }) && canClose;
}

} // namespace kv::admin
