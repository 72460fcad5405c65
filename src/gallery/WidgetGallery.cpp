/*
 * Builds the gallery window around one customer query. The data object and a data source over its
 * query are created first, because every widget below binds to that source. Then come the tool
 * panel, the search panel above the grid, the bound detail edits and the lookup panel. The named
 * parts go to SetupConventions, and the query is opened only after all bindings exist.
 */
#include "gallery/WidgetGallery.h"

#include "gallery/WidgetGalleryData.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DataBars.h"
#include "platform/dbwidgets/DbEdits.h"
#include "platform/dbwidgets/Lookup.h"
#include "platform/dbwidgets/Panels.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/dbwidgets/TOBK_LookupEdit.h"
#include "platform/dbwidgets/TOBK_SearchPanel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::gallery {

TWidgetGallery::TWidgetGallery(TOBK_Connection& connection, QWidget* parent)
    : TMdiChildForm(parent)
{
    setWindowTitle(QStringLiteral("Kunden (Widget-Galerie)"));
    // The query gets the window transaction here; parts.transaction below is given the result of
    // the same call.
    m_data = new TWidgetGalleryData(connection, WindowTransaction(connection), this);
    TOBK_Query& customers = m_data->Customers();
    m_source = new TOBK_DataSource(&customers, this);

    // Tool panel: quick search by name, print; the main window's data bar serves the rest.
    auto* tool = new QWidget(this);
    tool->setObjectName(QStringLiteral("ToolPanel"));
    auto* toolLay = new QHBoxLayout(tool);
    toolLay->setContentsMargins(2, 0, 2, 0);
    m_nameSearch = new QLineEdit(tool);
    m_nameSearch->setPlaceholderText(QStringLiteral("Suche nach Name"));
    // Return moves the customer query to the first matching name. The result is not used, so a
    // miss shows nothing.
    connect(m_nameSearch, &QLineEdit::returnPressed, this, [this] { m_data->LocateName(m_nameSearch->text()); });
    auto* print = new QPushButton(QStringLiteral("Drucken"), tool);
    connect(print, &QPushButton::clicked, this, [this] { m_data->Print(); });
    toolLay->addWidget(m_nameSearch);
    toolLay->addWidget(print);
    toolLay->addStretch(1);

    auto* ground = new QWidget(this);
    m_panel = new TOBK_SearchPanel(ground);
    // Lower-case names of columns from TWidgetGalleryData::CustomerSql.
    m_panel->Fields = {QStringLiteral("nr"), QStringLiteral("name"), QStringLiteral("plz"), QStringLiteral("ort"),
                       QStringLiteral("grosshdlrnr")};
    m_panel->Columns = 5;

    m_grid = new TOBK_Grid(ground);
    m_grid->setSearchPanel(m_panel);
    m_grid->setDataSource(m_source);
    m_grid->setOrderingField(QStringLiteral("nr"));
    // The edit buttons of the grid and of the panel both open a lookup on the customer query,
    // aimed at the grid or at the edit that asked.
    m_grid->OnEditButton = [this](TOBK_Grid& g, const QString&) { LookupCall(m_data->Customers(), &g); };
    m_grid->setupLinks(true);
    m_panel->OnEditButton = [this](TOBK_SearchPanel&, const QString&, QLineEdit* edit) {
        LookupCall(m_data->Customers(), edit);
    };
    m_panel->setDataSource(m_source);

    auto* details = new TOBK_Panel(ground);
    auto* form = new QFormLayout(details);
    auto* name = new TOBK_DBEdit(details);
    // Each bound field must be a column of the customer select. kreditversicherung_stand is one of
    // them, though the query hides it from the grid.
    name->setDataField(m_source, QStringLiteral("name"));
    auto* ort = new TOBK_DBEdit(details);
    ort->setDataField(m_source, QStringLiteral("ort"));
    auto* rabatt = new TOBK_DBNumEdit(details);
    rabatt->setDataField(m_source, QStringLiteral("rabatt"));
    auto* stand = new TOBK_DBDateEdit(details);
    stand->setDataField(m_source, QStringLiteral("kreditversicherung_stand"));
    auto* stop = new TOBK_DBCheckBox(QStringLiteral("Lieferstop"), details);
    stop->setDataField(m_source, QStringLiteral("lieferstop"));
    form->addRow(QStringLiteral("Name"), name);
    form->addRow(QStringLiteral("Ort"), ort);
    form->addRow(QStringLiteral("Rabatt"), rabatt);
    form->addRow(QStringLiteral("Kreditvers. Stand"), stand);
    form->addRow(QString(), stop);

    auto* choose = new TOBK_Panel(ground);
    auto* chooseForm = new QFormLayout(choose);
    m_lookupEdit = new TOBK_LookupEdit(choose);
    // The lookup works on the same query object as the grid.
    m_lookupEdit->Query = &customers;
    m_lookupEdit->LookupFieldName = QStringLiteral("grosshdlrnr");
    chooseForm->addRow(QStringLiteral("Kundennr."), m_lookupEdit);
    auto* plant = new TOBK_ComboBox(choose);
    // Fixed entries, bound to no field.
    plant->addPlant(1, QStringLiteral("Werk 1"));
    plant->addPlant(2, QStringLiteral("Werk 2"));
    chooseForm->addRow(QStringLiteral("Werk"), plant);

    auto* lower = new QHBoxLayout;
    lower->addWidget(details, 3);
    lower->addWidget(choose, 2);
    auto* groundLay = new QVBoxLayout(ground);
    groundLay->addWidget(m_panel);
    groundLay->addWidget(m_grid, 1);
    groundLay->addLayout(lower);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(tool);
    lay->addWidget(ground, 1);

    WindowParts parts;
    parts.toolPanel = tool;
    parts.groundPanel = ground;
    parts.printButton = print;
    parts.mainGrid = m_grid;
    // The name box is the only edit handed over as a search edit.
    parts.searchEdits = {m_nameSearch};
    parts.mainQuery = &customers;
    parts.transaction = &WindowTransaction(connection);
    SetupConventions(parts);

    // Opened after all bindings and the conventions exist; Initialized is set only after that.
    m_data->Open();
    m_source->setFocused();
    Initialized = true;
}

} // namespace kv::gallery
