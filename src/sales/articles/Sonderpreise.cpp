#include "sales/articles/Sonderpreise.h"

#include "core/helpers/Alerts.h"
#include "data/rights/Policy.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DbEdits.h"
#include "platform/dbwidgets/Panels.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "sales/articles/SonderpreiseData.h"
#include "shell/modules/ModuleHost.h"

#include <QAction>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::sales::articles {

namespace {

QString TreeText(const SetTreeNode& n, int depth)
{
    QString text = QString(depth * 4, QLatin1Char(' ')) + QString::number(n.nr) + QStringLiteral("  ") + n.text
        + (n.repeated ? QStringLiteral("  (bereits enthalten)") : QString()) + QLatin1Char('\n');
    for (const SetTreeNode& c : n.children)
        text += TreeText(c, depth + 1);
    return text;
}

} // namespace

template <class F>
void TSonderpreise::Run(F&& command)
{
    try {
        command();
    } catch (const DatasetAbort&) {
        // shown already
    } catch (const kv::Error& e) {
        AlertForm(this)->Error(e.message());
    }
}

TSonderpreise::TSonderpreise(TOBK_Connection& connection, IModuleHost& host, QWidget* parent)
    : TMdiChildForm(parent), m_host(host)
{
    setWindowTitle(QStringLiteral("Artikel"));
    ArticleUser user;
    user.userName = host.UserName();
    user.vertreterFilter = host.UserVertreterFilter();
    user.adminMode = host.IsAdminMode();
    user.plant2 = host.Plant2Filter();
    user.hasRight = [this](const QString& id) { return Right(id); };
    m_data = new TSonderpreiseData(connection, WindowTransaction(connection), user, this);
    m_source = new TOBK_DataSource(&m_data->Articles(), this);
    m_scalesSource = new TOBK_DataSource(&m_data->Scales(), this);
    m_setSource = new TOBK_DataSource(&m_data->SetComponents(), this);

    // Tool panel: print, active-only, the "&Artikel" menu and the quick search edits.
    auto* tool = new QWidget(this);
    auto* toolLay = new QHBoxLayout(tool);
    toolLay->setContentsMargins(2, 0, 2, 0);
    auto* print = new QPushButton(QStringLiteral("Drucken"), tool);
    print->setToolTip(QStringLiteral("Artikelstammblatt"));
    m_activeOnly = new QToolButton(tool);
    m_activeOnly->setObjectName(QStringLiteral("btnActiveOnly"));
    m_activeOnly->setText(QStringLiteral("Aktive"));
    m_activeOnly->setToolTip(QStringLiteral("Alle aktiven Artikel ein/aus"));
    m_activeOnly->setCheckable(true);
    auto* menuButton = new QToolButton(tool);
    menuButton->setText(QStringLiteral("&Artikel"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    menuButton->setMenu(menu);
    m_goto = new QLineEdit(tool);
    m_goto->setPlaceholderText(QStringLiteral("Gehe zur Artikelnr."));
    auto* quickNr = new QLineEdit(tool);
    quickNr->setPlaceholderText(QStringLiteral("Schnellfilter nach Kundenartikelnr."));
    auto* quickName = new QLineEdit(tool);
    quickName->setPlaceholderText(QStringLiteral("Schnellfilter nach Kundenname"));
    for (QWidget* w : std::initializer_list<QWidget*>{print, m_activeOnly, menuButton, m_goto, quickNr, quickName})
        toolLay->addWidget(w);
    toolLay->addStretch(1);

    connect(print, &QPushButton::clicked, this, [this] {
        AlertForm(this)->Info(QString::fromUtf8("Das Artikelstammblatt ist in dieser Version noch nicht verfügbar."));
    });
    connect(m_activeOnly, &QToolButton::toggled, this,
            [this](bool down) { Run([&] { m_data->SetActiveOnly(!down); }); });
    connect(m_goto, &QLineEdit::returnPressed, this, [this] { Run([this] { m_data->GotoArticle(m_goto->text()); }); });
    connect(quickNr, &QLineEdit::returnPressed, this,
            [this, quickNr] { Run([&] { m_data->ApplyQuickFilter(QuickFilter::KdArtnr, quickNr->text()); }); });
    connect(quickName, &QLineEdit::returnPressed, this,
            [this, quickName] { Run([&] { m_data->ApplyQuickFilter(QuickFilter::KdName, quickName->text()); }); });

    QAction* copy = menu->addAction(QStringLiteral("Artikel kopieren"), this, [this] {
        Run([this] {
            m_pages->setCurrentIndex(0);
            m_data->Copy();
        });
    });
    copy->setShortcut(QKeySequence(Qt::Key_F7));
    copy->setEnabled(Right(QStringLiteral("003.003.")));
    QAction* weights = menu->addAction(QString::fromUtf8("Aktualisierung Stückgewicht"), this,
                                       [this] { Run([this] { m_data->UpdatePieceWeights({}); }); });
    weights->setEnabled(Right(QStringLiteral("003.100.")));
    const auto show = [this](int kind, const char* column) {
        Run([&] {
            services::Need<services::IWindowCalls>(QStringLiteral("Fenster"))
                ->Zeige_Fenster(kind, m_data->Articles().value(QLatin1String(column)).toString());
        });
    };
    menu->addAction(QStringLiteral("Zum Kunden..."), this, [show] { show(11, "KDNR"); })
        ->setEnabled(Right(QStringLiteral("002")));
    menu->addAction(QStringLiteral("Zur Artikelgruppe..."), this, [show] { show(810, "ARTIKELNR"); })
        ->setEnabled(Right(QStringLiteral("004")));
    menu->addAction(QString::fromUtf8("Zu den Aufträgen..."), this, [show] { show(103, "NR"); })
        ->setEnabled(Right(QStringLiteral("001")));
    menu->addAction(QStringLiteral("Zum Rahmenauftrag..."), this, [show] { show(106, "NR"); })
        ->setEnabled(Right(QStringLiteral("006")));
    QAction* set = menu->addAction(QStringLiteral("Artikel-&Set"), this, [this] { ShowSetTree(false); });
    set->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QAction* shipTo = menu->addAction(QStringLiteral("belief. Versandadressen"), this, [this] {
        Run([this] {
            const int nr = m_data->Articles().value(QStringLiteral("NR")).toInt();
            const QStringList rows = m_data->ShipTo(nr);
            AlertForm(this)->Msg(m_data->ShipToTitle(nr, int(rows.size())) + QStringLiteral("\n\n")
                                 + rows.join(QLatin1Char('\n')));
        });
    });
    shipTo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));

    // Ground: the article list, the tabs below.
    auto* ground = new QWidget(this);
    m_grid = new TOBK_Grid(ground);
    m_grid->setDataSource(m_source);
    m_grid->setupLinks(true);
    m_pages = new QTabWidget(ground);

    auto* prices = new QWidget(m_pages);
    m_scalesGrid = new TOBK_Grid(prices);
    m_scalesGrid->setDataSource(m_scalesSource);
    auto* pricesLay = new QVBoxLayout(prices);
    pricesLay->addWidget(m_scalesGrid);
    m_pages->addTab(prices, QStringLiteral("Preise"));

    auto* setPage = new QWidget(m_pages);
    m_setGrid = new TOBK_Grid(setPage);
    m_setGrid->setDataSource(m_setSource);
    auto* usedIn = new QPushButton(QStringLiteral("Dieser Artikel wird in Artikelsets verwendet."), setPage);
    usedIn->setFlat(true);
    connect(usedIn, &QPushButton::clicked, this, [this] { ShowSetTree(true); });
    auto* setLay = new QVBoxLayout(setPage);
    setLay->addWidget(usedIn);
    setLay->addWidget(m_setGrid);
    m_pages->addTab(setPage, QStringLiteral("Artikelset"));
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) { Run([&] { TabChanged(index); }); });

    auto* groundLay = new QVBoxLayout(ground);
    groundLay->addWidget(m_grid, 3);
    groundLay->addWidget(m_pages, 2);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(tool);
    lay->addWidget(ground, 1);

    WindowParts parts;
    parts.toolPanel = tool;
    parts.groundPanel = ground;
    parts.printButton = print;
    parts.mainGrid = m_grid;
    parts.searchEdits = {m_goto, quickNr};
    parts.mainQuery = &m_data->Articles();
    parts.transaction = &WindowTransaction(connection);
    SetupConventions(parts);

    m_data->Open();
    TabChanged(m_pages->currentIndex());
    m_source->setFocused();
    m_data->initialised = true;
    Initialized = true;
}

bool TSonderpreise::Right(const QString& id) const
{
    return rights::HasRight(m_host.Rights(), m_host.UserName(), id);
}

void TSonderpreise::TabChanged(int index)
{
    // Only the query of the visible tab is open.
    TOBK_Query* queries[] = {&m_data->Scales(), &m_data->SetComponents()};
    for (int i = 0; i < 2; ++i)
        if (i != index && queries[i]->isActive() && !queries[i]->isEditing())
            queries[i]->close();
    if (index >= 0 && index < 2 && !queries[index]->isActive())
        queries[index]->open();
}

void TSonderpreise::ShowSetTree(bool references)
{
    Run([&] {
        const int nr = m_data->Articles().value(QStringLiteral("NR")).toInt();
        const SetTreeNode tree = m_data->CurrentSetTree(references);
        AlertForm(this)->Msg(TSonderpreiseData::SetTreeCaption(nr, references) + QStringLiteral("\n\n")
                             + TreeText(tree, 0));
    });
}

void TSonderpreise::changeEvent(QEvent* event)
{
    // Rights are read again whenever the window becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_data)
        m_data->ReadRights();
    TMdiChildForm::changeEvent(event);
}

} // namespace kv::sales::articles
