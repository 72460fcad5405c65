/*
 * Builds the master-data window for one module number. TStammdatenData looks the module up in the
 * table map and prepares an editable or read-only query on it. TStammdaten wires that query
 * through one data source into an update bar, a search panel and a grid. The parts go to
 * SetupConventions before the query opens, so the tool panel may already have moved into the main
 * window. Only module 910 gets the holiday button, and kind 1851 positions on the first row
 * instead of searching.
 */
#include "shell/stammdaten/Stammdaten.h"

#include "base/Error.h"
#include "core/helpers/Calendar.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DataBars.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/dbwidgets/TOBK_SearchPanel.h"
#include "shell/stammdaten/PlantCalendarStore.h"
#include "shell/stammdaten/StammdatenTables.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TStammdatenData::TStammdatenData(int module, TOBK_Connection& connection, bool canEdit, QObject* parent)
    : QObject(parent), m_module(module), m_connection(connection) {
    const StammdatenTable* t = StammdatenTableOf(module);
    // The constructor throws before any query exists, so no window is ever built on a module
    // without a table line.
    if (!t)
        throw Error(QStringLiteral("Für das Modul %1 ist keine Stammtabelle hinterlegt.").arg(module));
    m_table = QString::fromLatin1(t->table);
    m_query = new TOBK_Query(connection, nullptr, this);
    m_query->setObjectName(QStringLiteral("obk_query1"));
    // Columns, table and order come from the fixed map, never from input.
    m_query->setSql(QStringLiteral("select %1 from %2 order by %3")
                        .arg(QString::fromLatin1(t->columns), m_table, QString::fromLatin1(t->orderBy)));
    m_query->setTableName(m_table);
    // Edits identify rows by the NR column.
    m_query->setKeyFields({QStringLiteral("NR")});
    m_query->setReadOnly(!canEdit);
    m_query->setDeleteConfirmation(TOBK_Query::deleteConfirmationText());
}

// Repeated calls leave an already active query untouched.
void TStammdatenData::Open() {
    if (!m_query->isActive())
        m_query->open();
}

void TStammdatenData::ErzeugeFeiertage(QWidget* owner, const QDate& today) {
    // Other modules return at once. The store writes through the window's own database, and the
    // callback lets kv::ErzeugeFeiertage refresh the grid's query.
    if (m_module != 910)
        return;
    PlantCalendarStore store(m_connection.database());
    kv::ErzeugeFeiertage(store, owner, today, [this] { m_query->refresh(); });
}

TStammdaten::TStammdaten(int module, TOBK_Connection& connection, bool canEdit, QWidget* parent)
    : TMdiChildForm(parent) {
    m_data = new TStammdatenData(module, connection, canEdit, this);
    m_source = new TOBK_DataSource(&m_data->Query(), this);
    m_source->setObjectName(QStringLiteral("obk_DataSource1"));

    auto* tool = new QWidget(this);
    tool->setObjectName(QStringLiteral("ToolPanel"));
    auto* toolLay = new QHBoxLayout(tool);
    toolLay->setContentsMargins(2, 0, 2, 0);
    m_updateBar = new TOBK_UpdateBar(tool);
    m_updateBar->setObjectName(QStringLiteral("UpdateBar"));
    m_updateBar->setDataSource(m_source);
    toolLay->addWidget(m_updateBar);
    // Only the plant calendar gets the button; without edit rights it is shown but disabled.
    if (module == 910) {
        auto* gen = new QPushButton(QStringLiteral("Erzeuge Feiertage"), tool);
        gen->setObjectName(QStringLiteral("ErzeugeFeiertage"));
        gen->setEnabled(canEdit);
        connect(gen, &QPushButton::clicked, this, [this] { m_data->ErzeugeFeiertage(this, QDate::currentDate()); });
        toolLay->addWidget(gen);
    }
    toolLay->addStretch(1);

    auto* ground = new QFrame(this);
    ground->setObjectName(QStringLiteral("GroundPanel"));
    auto* groundLay = new QVBoxLayout(ground);
    m_searchPanel = new TOBK_SearchPanel(ground);
    m_searchPanel->setObjectName(QStringLiteral("OBK_SearchPanel1"));
    m_searchPanel->setDataSource(m_source);
    m_grid = new TOBK_Grid(ground);
    m_grid->setObjectName(QStringLiteral("OBK_Grid1"));
    m_grid->setDataSource(m_source);
    m_grid->setSearchPanel(m_searchPanel);
    groundLay->addWidget(m_searchPanel);
    groundLay->addWidget(m_grid, 1);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(tool);
    lay->addWidget(ground, 1);

    WindowParts parts;
    parts.toolPanel = tool;
    parts.groundPanel = ground;
    parts.mainGrid = m_grid;
    parts.mainQuery = &m_data->Query();
    SetupConventions(parts);
    // SetupConventions reparents the tool panel into the host's tool panel when there is one, so a
    // panel no longer under this window means that host now carries it.
    if (tool->parentWidget() != this)
        m_updateBar->hide(); // the main window's data bar already serves the active window
    // The ground panel stays hidden while the query opens and the search panel rebuilds from its
    // fields, and is shown only afterwards.
    ground->hide();
    m_data->Open();
    m_searchPanel->rebuild();
    ground->show();
    m_grid->setFocus();
    // Set last, because SetupConventions cleared it; it marks the window as fully built.
    Initialized = true;
}

bool TStammdaten::ShowRecord(int kind, const QStringList& lines) {
    // Kind 1851 ignores the lines. Table 851 orders by nr desc, so first() lands on the highest
    // nr. Every other kind goes through the base search.
    if (kind == 1851)
        return m_data->Query().first(); // newest load lists first
    return TMdiChildForm::ShowRecord(kind, lines);
}

} // namespace kv
