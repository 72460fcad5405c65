// kordavent-gallery [database path] [--screenshot FILE]
// Without a path, a new database from schema/ with the demo company is built in a temporary
// folder. With --screenshot the window is drawn into FILE and the program ends.
#include "core/IniFile.h"
#include "data/SharedDM.h"
#include "data/grids/GridLayoutStore.h"
#include "data/grids/GridServices.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DataBars.h"
#include "platform/dbwidgets/DbEdits.h"
#include "platform/dbwidgets/Lookup.h"
#include "platform/dbwidgets/Panels.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/dbwidgets/TOBK_LookupEdit.h"
#include "platform/dbwidgets/TOBK_SearchPanel.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Script.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

QString demoDatabase(const QString& folder)
{
    const QString path = folder + QStringLiteral("/gallery.fdb");
    kv::fb::ConnectParams p;
    p.database = path;
    kv::fb::Connection::createDatabase(p, 8192, false);
    kv::fb::Connection c(p);
    kv::fb::ScriptFailure failure;
    const QString schema = QStringLiteral(KV_SCHEMA_SOURCE_DIR);
    if (!kv::fb::runScriptFolder(c, schema, &failure) || !kv::fb::runScriptFolder(c, schema + QStringLiteral("/demo"), &failure))
        throw kv::Error(QStringLiteral("Skript \"%1\": %2").arg(failure.file, failure.message));
    return path;
}

class GalleryWindow : public QWidget {
public:
    explicit GalleryWindow(kv::TOBK_Connection& connection)
    {
        setWindowTitle(QStringLiteral("Kordavent – Kunden (Widget-Galerie)"));
        m_customers = new kv::TOBK_Query(connection, nullptr, this);
        m_customers->setSql(QStringLiteral("select nr, name, plz, ort, telefon, rabatt, kreditlimit, lieferstop,"
                                           " ist_grosshdlrnr, grosshdlrnr, neuanlage, kreditversicherung_stand"
                                           " from t_kunden order by nr"));
        m_customers->setTableName(QStringLiteral("t_kunden"));
        m_customers->fieldsTrimming = {QStringLiteral("NR=2"), QStringLiteral("KREDITLIMIT=1")};
        m_customers->fieldsDisplayFormat = {QStringLiteral("KREDITLIMIT=#,##0.00"), QStringLiteral("RABATT=#,##0.00"),
                                            QStringLiteral("NEUANLAGE=dd.mm.yyyy")};
        m_customers->fieldsDisplayLabel = {QStringLiteral("KREDITLIMIT=Kreditlimit"), QStringLiteral("NEUANLAGE=Neuanlage")};
        m_customers->fieldsDisplayWidth = {QStringLiteral("NR=70"), QStringLiteral("NAME=200"), QStringLiteral("PLZ=55"),
                                           QStringLiteral("ORT=120"), QStringLiteral("TELEFON=120"), QStringLiteral("RABATT=60"),
                                           QStringLiteral("KREDITLIMIT=95"), QStringLiteral("LIEFERSTOP=70"),
                                           QStringLiteral("IST_GROSSHDLRNR=115"), QStringLiteral("GROSSHDLRNR=90"),
                                           QStringLiteral("NEUANLAGE=85")};
        m_customers->fieldsVisible = {QStringLiteral("KREDITVERSICHERUNG_STAND=False")};
        kv::TOBK_LookupField lookup;
        lookup.FieldName = QStringLiteral("grosshdlrnr");
        lookup.PreparedQueryNr = 1;
        m_customers->LookupFields << lookup;
        m_source = new kv::TOBK_DataSource(m_customers, this);

        auto* search = new kv::TOBK_SearchBar(this);
        auto* navigation = new kv::TOBK_NavigationBar(this);
        auto* update = new kv::TOBK_UpdateBar(this);
        for (kv::TOBK_DataBar* bar : {static_cast<kv::TOBK_DataBar*>(search), static_cast<kv::TOBK_DataBar*>(navigation),
                                      static_cast<kv::TOBK_DataBar*>(update)})
            bar->followFocus(true);
        auto* bars = new QHBoxLayout;
        bars->addWidget(navigation);
        bars->addSpacing(12);
        bars->addWidget(update);
        bars->addSpacing(12);
        bars->addWidget(search, 1);

        auto* panel = new kv::TOBK_SearchPanel(this);
        panel->Fields = {QStringLiteral("nr"), QStringLiteral("name"), QStringLiteral("plz"), QStringLiteral("ort"),
                         QStringLiteral("grosshdlrnr")};
        panel->Columns = 5;

        m_grid = new kv::TOBK_Grid(this);
        m_grid->setSearchPanel(panel);
        m_grid->setDataSource(m_source);
        m_grid->setOrderingField(QStringLiteral("nr"));
        m_grid->OnEditButton = [this](kv::TOBK_Grid& g, const QString&) { kv::LookupCall(*m_customers, &g); };
        m_grid->setupLinks(true);
        panel->OnEditButton = [this](kv::TOBK_SearchPanel&, const QString&, QLineEdit* edit) {
            kv::LookupCall(*m_customers, edit);
        };
        panel->setDataSource(m_source);

        auto* details = new kv::TOBK_Panel(this);
        auto* form = new QFormLayout(details);
        auto* name = new kv::TOBK_DBEdit(details);
        name->setDataField(m_source, QStringLiteral("name"));
        auto* ort = new kv::TOBK_DBEdit(details);
        ort->setDataField(m_source, QStringLiteral("ort"));
        auto* rabatt = new kv::TOBK_DBNumEdit(details);
        rabatt->setDataField(m_source, QStringLiteral("rabatt"));
        auto* stand = new kv::TOBK_DBDateEdit(details);
        stand->setDataField(m_source, QStringLiteral("kreditversicherung_stand"));
        auto* stop = new kv::TOBK_DBCheckBox(QStringLiteral("Lieferstop"), details);
        stop->setDataField(m_source, QStringLiteral("lieferstop"));
        form->addRow(QStringLiteral("Name"), name);
        form->addRow(QStringLiteral("Ort"), ort);
        form->addRow(QStringLiteral("Rabatt"), rabatt);
        form->addRow(QStringLiteral("Kreditvers. Stand"), stand);
        form->addRow(QString(), stop);

        auto* choose = new kv::TOBK_Panel(this);
        auto* chooseForm = new QFormLayout(choose);
        m_lookupEdit = new kv::TOBK_LookupEdit(choose);
        m_lookupEdit->Query = m_customers;
        m_lookupEdit->LookupFieldName = QStringLiteral("grosshdlrnr");
        m_lookupEdit->setText(QStringLiteral("100003"));
        chooseForm->addRow(QStringLiteral("Kundennr."), m_lookupEdit);
        auto* plant = new kv::TOBK_ComboBox(choose);
        plant->addPlant(1, QStringLiteral("Werk 1"));
        plant->addPlant(2, QStringLiteral("Werk 2"));
        chooseForm->addRow(QStringLiteral("Werk"), plant);

        auto* lower = new QHBoxLayout;
        lower->addWidget(details, 3);
        lower->addWidget(choose, 2);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(bars);
        layout->addWidget(panel);
        layout->addWidget(m_grid, 1);
        layout->addLayout(lower);
        resize(1180, 640);

        m_customers->open();
        m_source->setFocused();
        m_customers->setCurrentRow(1);
    }

private:
    kv::TOBK_Query* m_customers;
    kv::TOBK_DataSource* m_source;
    kv::TOBK_Grid* m_grid;
    kv::TOBK_LookupEdit* m_lookupEdit;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString screenshot;
    if (const qsizetype i = args.indexOf(QStringLiteral("--screenshot")); i >= 0 && i + 1 < args.size()) {
        screenshot = args[i + 1];
        args.remove(i, 2);
    }
    QTemporaryDir temp;
    try {
        const QString path = args.isEmpty() ? demoDatabase(temp.path()) : args.first();
        kv::WorkstationSettings udp;
        udp.listenPort = 0; // no workstation messages from the gallery
        kv::TShared_DM dm(udp);
        kv::fb::ConnectParams params;
        params.database = path;
        dm.Connect(params);
        kv::InstallGridServices();
        kv::IniFile ini(temp.path() + QStringLiteral("/Kordavent.ini")); // layouts stay out of the user's file
        kv::InstallLayoutHooks(dm.IB_Connection1(), &ini);

        GalleryWindow window(dm.IB_Connection1());
        window.show();
        if (!screenshot.isEmpty()) {
            QApplication::processEvents();
            const bool ok = window.grab().save(screenshot);
            return ok ? 0 : 1;
        }
        return app.exec();
    } catch (const kv::Error& e) {
        QTextStream(stderr) << e.message() << '\n';
        return 1;
    }
}
