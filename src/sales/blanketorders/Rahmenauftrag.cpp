#include "sales/blanketorders/Rahmenauftrag.h"

#include "core/helpers/Alerts.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DbEdits.h"
#include "platform/dbwidgets/Panels.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/dbwidgets/TOBK_SearchPanel.h"
#include "sales/blanketorders/RahmenauftragData.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::sales::blanketorders {

template <class F>
void TRahmenauftrag::Run(F&& command)
{
    try {
        command();
    } catch (const DatasetAbort&) {
        // shown already
    } catch (const kv::Error& e) {
        AlertForm(this)->Error(e.message());
    }
}

TRahmenauftrag::TRahmenauftrag(TOBK_Connection& connection, QWidget* parent)
    : TMdiChildForm(parent)
{
    setWindowTitle(QStringLiteral("Rahmenauftrag"));
    m_data = new TRahmenauftragData(connection, WindowTransaction(connection), this);
    TOBK_Query& blanket = m_data->Blanket();
    m_source = new TOBK_DataSource(&blanket, this);

    auto* tool = new QWidget(this);
    tool->setObjectName(QStringLiteral("ToolPanel"));
    auto* toolLay = new QHBoxLayout(tool);
    toolLay->setContentsMargins(2, 0, 2, 0);
    m_plant = new TOBK_ComboBox(tool);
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
    m_panel->setDataSource(m_source);

    auto* details = new TOBK_Panel(ground);
    auto* form = new QFormLayout(details);
    auto* name = new TOBK_DBEdit(details);
    name->setDataField(m_source, QStringLiteral("name"));
    auto* article = new TOBK_DBNumEdit(details);
    article->setDataField(m_source, QStringLiteral("sonpr_nr"));
    auto* menge = new TOBK_DBNumEdit(details);
    menge->setDataField(m_source, QStringLiteral("menge"));
    auto* contract = new TOBK_DBDateEdit(details);
    contract->setDataField(m_source, QStringLiteral("vertragsdatum"));
    auto* start = new TOBK_DBDateEdit(details);
    start->setDataField(m_source, QStringLiteral("startdatum"));
    auto* end = new TOBK_DBDateEdit(details);
    end->setDataField(m_source, QStringLiteral("enddatum"));
    auto* notes = new TOBK_DBMemo(details);
    notes->setDataField(m_source, QStringLiteral("notiz"));
    form->addRow(QStringLiteral("Bezeichnung"), name);
    form->addRow(QStringLiteral("Sonderpreis-Nr."), article);
    form->addRow(QStringLiteral("Menge"), menge);
    form->addRow(QStringLiteral("Vertragsdatum"), contract);
    form->addRow(QStringLiteral("Laufzeit von"), start);
    form->addRow(QStringLiteral("bis"), end);
    form->addRow(QStringLiteral("Notiz"), notes);

    auto* groundLay = new QVBoxLayout(ground);
    groundLay->addWidget(m_panel);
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
    SetupConventions(parts);

    m_data->Open();
    m_source->setFocused();
    Initialized = true;
}

} // namespace kv::sales::blanketorders
