/*
 * Builds the blanket order window: a tool row with the plant chooser and the jump and print
 * buttons, a search panel and grid over the query of TRahmenauftragData, and a form of edits for
 * the contract's own columns. All row data flows through one TOBK_DataSource on that query, so
 * grid, search panel and form follow the same current row. Buttons and the plant chooser only call
 * rules on the data object, each wrapped in Run. The constructor creates the data object first,
 * because every widget binds to its query, and opens the query only after the widgets and
 * conventions are attached.
 */
#include "sales/blanketorders/Rahmenauftrag.h"

#include "core/helpers/Alerts.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DbEdits.h"
#include "platform/dbwidgets/Lookup.h"
#include "platform/dbwidgets/Panels.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/dbwidgets/TOBK_SearchPanel.h"
#include "sales/blanketorders/RahmenauftragData.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::sales::blanketorders {

template <class F>
void TRahmenauftrag::Run(F&& command)
{
    // DatasetAbort is swallowed because its message was already shown; any other kv::Error becomes
    // an alert on this window, and other exception types propagate.
    try {
        command();
    } catch (const DatasetAbort&) {
        // shown already
    } catch (const kv::Error& e) {
        AlertForm(this)->Error(e.message());
    }
}

TRahmenauftrag::TRahmenauftrag(TOBK_Connection& connection, QWidget* parent) : TMdiChildForm(parent)
{
    setWindowTitle(QStringLiteral("Rahmenauftrag"));
    // The data object reads through the transaction from WindowTransaction; the same call supplies
    // parts.transaction below.
    m_data = new TRahmenauftragData(connection, WindowTransaction(connection), this);
    TOBK_Query& blanket = m_data->Blanket();
    m_source = new TOBK_DataSource(&blanket, this);

    auto* tool = new QWidget(this);
    tool->setObjectName(QStringLiteral("ToolPanel"));
    auto* toolLay = new QHBoxLayout(tool);
    toolLay->setContentsMargins(2, 0, 2, 0);
    m_plant = new TOBK_ComboBox(tool);
    // Plant 0 means all plants; SetPlant maps any number other than 1 or 2 to 0, which clears the
    // plant criterion.
    m_plant->addPlant(0, QStringLiteral("Alle Werke"));
    m_plant->addPlant(1, QStringLiteral("Werk 1"));
    m_plant->addPlant(2, QStringLiteral("Werk 2"));
    m_toOrders = new QPushButton(QStringLiteral("Zum Auftrag..."), tool);
    m_toArticle = new QPushButton(QStringLiteral("Zum Sonderpr..."), tool);
    auto* print = new QPushButton(QStringLiteral("Drucken"), tool);
    toolLay->addWidget(new QLabel(QStringLiteral("Werk"), tool));
    toolLay->addWidget(m_plant);
    toolLay->addWidget(m_toOrders);
    toolLay->addWidget(m_toArticle);
    toolLay->addWidget(print);
    toolLay->addStretch(1);
    // QComboBox::activated fires only on a user choice, not when the index is set in code, so only
    // the user's choice re-filters the list.
    connect(m_plant, &QComboBox::activated, this, [this] { Run([this] { m_data->SetPlant(m_plant->plantNr()); }); });
    connect(m_toOrders, &QPushButton::clicked, this, [this] { Run([this] { m_data->ZumAuftrag(); }); });
    connect(m_toArticle, &QPushButton::clicked, this, [this] { Run([this] { m_data->ZumSonderpreis(); }); });
    connect(print, &QPushButton::clicked, this, [this] { Run([this] { m_data->Print(); }); });

    auto* ground = new QWidget(this);
    m_panel = new TOBK_SearchPanel(ground);
    m_panel->setObjectName(QStringLiteral("OBK_SearchPanel1"));
    m_panel->Fields = {QStringLiteral("werk"), QStringLiteral("kdnr"), QStringLiteral("kundenname"),
                       QStringLiteral("artikelnr"), QStringLiteral("name")};
    m_panel->Columns = 5;
    m_grid = new TOBK_Grid(ground);
    m_grid->setSearchPanel(m_panel);
    m_grid->setDataSource(m_source);
    // The grid's edit button and the search panel's edit button both call LookupCall with the
    // query, whose lookup fields include the customer article selection on sonpr_nr. Each call
    // targets the grid or the edit that was clicked.
    m_grid->OnEditButton = [this](TOBK_Grid& g, const QString&) { LookupCall(m_data->Blanket(), &g); };
    m_grid->setupLinks(true);
    m_panel->OnEditButton = [this](TOBK_SearchPanel&, const QString&, QLineEdit* edit) {
        LookupCall(m_data->Blanket(), edit);
    };
    m_panel->setDataSource(m_source);

    auto* details = new TOBK_Panel(ground);
    auto* form = new QFormLayout(details);
    // Each edit is bound to a column of the shared data source before it is added, so the form
    // shows the grid's current row.
    auto addRow = [this, form](auto* edit, const QString& label, const QString& field) {
        edit->setDataField(m_source, field);
        form->addRow(label, edit);
    };
    addRow(new TOBK_DBEdit(details), QStringLiteral("Bezeichnung"), QStringLiteral("name"));
    // Only the customer article number is edited here; customer, article, plant and dimension
    // columns come from it and are read-only in the list.
    addRow(new TOBK_DBNumEdit(details), QStringLiteral("Sonderpreis-Nr."), QStringLiteral("sonpr_nr"));
    addRow(new TOBK_DBNumEdit(details), QStringLiteral("Menge"), QStringLiteral("menge"));
    addRow(new TOBK_DBDateEdit(details), QStringLiteral("Vertragsdatum"), QStringLiteral("vertragsdatum"));
    addRow(new TOBK_DBDateEdit(details), QStringLiteral("Laufzeit von"), QStringLiteral("startdatum"));
    addRow(new TOBK_DBDateEdit(details), QStringLiteral("bis"), QStringLiteral("enddatum"));
    auto* notes = new TOBK_DBMemo(details);
    notes->setMaximumHeight(72); // the list keeps the room
    addRow(notes, QStringLiteral("Notiz"), QStringLiteral("notiz"));

    auto* groundLay = new QVBoxLayout(ground);
    groundLay->addWidget(m_panel);
    // Stretch 1 gives the grid all height left over by the search panel and the detail form.
    groundLay->addWidget(m_grid, 1);
    groundLay->addWidget(details);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(tool);
    lay->addWidget(ground, 1);

    WindowParts parts;
    parts.toolPanel = tool;
    parts.groundPanel = ground;
    parts.printButton = print;
    parts.mainGrid = m_grid;
    parts.mainQuery = &blanket;
    parts.transaction = &WindowTransaction(connection);
    // SetupConventions receives the panels, print button, main grid, query and transaction
    // together as one WindowParts.
    SetupConventions(parts);

    // Opened last, so the first rows arrive in a window whose grid, search panel and conventions
    // are already wired.
    m_data->Open();
    m_source->setFocused();
    Initialized = true;
}

} // namespace kv::sales::blanketorders
