// kordavent-gallery [database path] [--screenshot FILE]
// Without a path, a new database from schema/ with the demo company is built in a temporary
// folder. With --screenshot the window is drawn into FILE and the program ends. The window is
// the sample business window of src/gallery.
#include "core/IniFile.h"
#include "core/helpers/Alerts.h"
#include "data/SharedDM.h"
#include "data/grids/GridLayoutStore.h"
#include "data/grids/GridServices.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DataBars.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "gallery/WidgetGallery.h"
#include "gallery/WidgetGalleryData.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Script.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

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
    // Both script runs share one failure record. The demo folder only runs after the schema
    // succeeded, because of the short-circuit in ||. A thrown error reaches main's catch and ends
    // the program with exit code 1.
    if (!kv::fb::runScriptFolder(c, schema, &failure) || !kv::fb::runScriptFolder(c, schema + QStringLiteral("/demo"), &failure))
        throw kv::Error(QStringLiteral("Skript \"%1\": %2").arg(failure.file, failure.message));
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv::InstallQtPrompts();
    QStringList args = app.arguments().mid(1);
    QString screenshot;
    // The option is only taken when a value follows it. For "db.fdb --screenshot out.png", i is 1,
    // screenshot becomes "out.png" and args shrinks to ["db.fdb"].
    if (const qsizetype i = args.indexOf(QStringLiteral("--screenshot")); i >= 0 && i + 1 < args.size()) {
        screenshot = args[i + 1];
        args.remove(i, 2);
    }
    // The folder is declared before the try block, so it outlives the connection and the ini file
    // that use it. It is removed with its contents when main returns.
    QTemporaryDir temp;
    try {
        const QString path = args.isEmpty() ? demoDatabase(temp.path()) : args.first();
        kv::WorkstationSettings udp;
        udp.listenPort = 0; // no workstation messages from the gallery
        kv::TShared_DM dm(udp);
        kv::fb::ConnectParams params;
        params.database = path;
        // A connection or script failure throws kv::Error, which reaches the catch below and exits
        // with 1.
        dm.Connect(params);
        kv::InstallGridServices();
        kv::IniFile ini(temp.path() + QStringLiteral("/Kordavent.ini")); // layouts stay out of the user's file
        kv::InstallLayoutHooks(dm.IB_Connection1(), &ini);

        // The data bars the main window would bring, above the gallery window.
        QWidget window;
        window.setWindowTitle(QStringLiteral("Kordavent – Kunden (Widget-Galerie)"));
        auto* bars = new QHBoxLayout;
        auto* navigation = new kv::TOBK_NavigationBar(&window);
        auto* update = new kv::TOBK_UpdateBar(&window);
        auto* search = new kv::TOBK_SearchBar(&window);
        // The bars are cast to their common base, so the braced list has a single element type.
        for (kv::TOBK_DataBar* bar : {static_cast<kv::TOBK_DataBar*>(navigation), static_cast<kv::TOBK_DataBar*>(update),
                                      static_cast<kv::TOBK_DataBar*>(search)}) {
            bar->followFocus(true);
        }
        bars->addWidget(navigation);
        bars->addSpacing(12);
        bars->addWidget(update);
        bars->addSpacing(12);
        bars->addWidget(search, 1);
        auto* gallery = new kv::gallery::TWidgetGallery(dm.IB_Connection1(), &window);
        // Closing the gallery then does not delete it. Its parent window, which lives on the
        // stack, deletes it at the end of the scope.
        gallery->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(&window);
        layout->addLayout(bars);
        layout->addWidget(gallery, 1);
        window.resize(1180, 680);
        window.show();
        gallery->Grid()->setFocus();
        gallery->Data().Customers().setCurrentRow(1);
        if (!screenshot.isEmpty()) {
            // Pending layout and paint events run first, so grab() captures the window as it was
            // drawn.
            QApplication::processEvents();
            const bool ok = window.grab().save(screenshot);
            // In screenshot mode the event loop never starts. The exit code says only whether the
            // image file was written.
            return ok ? 0 : 1;
        }
        return app.exec();
    } catch (const kv::Error& e) {
        QTextStream(stderr) << e.message() << '\n';
        return 1;
    }
}
