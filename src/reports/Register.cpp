/*
 * Registers the report centre with the subsystem: two window factories, show kind 1000, the
 * IReportCalls service and the batch command. The TKordaReport factory gives up with a
 * not-available notice when the host has no connection. Otherwise it builds the centre with the
 * host's login, admin mode, ini file and field dictionary, sends viewers into the host's MDI area
 * and fills the tree. The TReportViewer factory opens an empty preview whose source is marked not
 * alive.
 */
#include "reports/Register.h"

#include "core/Config.h"
#include "core/helpers/Alerts.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "reports/BatchReport.h"
#include "reports/KordaReport.h"
#include "reports/ReportChild.h"
#include "reports/ReportCalls.h"
#include "reports/ReportViewer.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/Subsystem.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kv::reports {

namespace {

QString reportIniFile()
{
    try {
        return Config()->ReportIniFile();
    } catch (const kv::Error&) {
        return {}; // no configuration (tests, a fresh machine): values are not kept
    }
}

} // namespace

void Register(Subsystem& registry)
{
    registry.AddWindow(QStringLiteral("TKordaReport"), [](const ModuleOpenContext& ctx) -> TMdiChildForm* {
        if (!ctx.host->Connection()) {
            AlertForm(ctx.host->MainWidget())->Msg(services::NotAvailableText(ctx.caption));
            return nullptr;
        }
        // The false here is what PreviewCentreAs also passes; CallKordaReport passes true for its
        // dialog.
        auto* centre = new TKordaReport(ctx.host->Connection()->database(), false, ctx.owner);
        IModuleHost* host = ctx.host;
        centre->SetLogin({host->UserName(), host->AccountNr(), host->UserVertreterFilter(), host->UserWerksFilter()});
        centre->SetAdminMode(host->IsAdminMode());
        centre->iniFile = reportIniFile();
        centre->Data().SetFieldDictionary(ctx.host->Connection()->fieldDictionary);
        // Each viewer the centre produces becomes a 900x700 MDI subwindow that is deleted when it
        // closes.
        centre->showViewer = [host](TReportViewer* viewer) {
            QMdiSubWindow* sub = host->MdiArea()->addSubWindow(viewer);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->resize(900, 700);
            sub->show();
        };
        // The tree is filled only after SetLogin and SetAdminMode, so the list is built for this
        // account.
        centre->RefreshTree();
        return centre;
    });
    // Module 1000: an empty preview that opens saved reports.
    registry.AddWindow(QStringLiteral("TReportViewer"), [](const ModuleOpenContext& ctx) -> TMdiChildForm* {
        auto* viewer = new TReportViewer(report::PreparedReport{}, ctx.owner);
        viewer->SetSourceAlive(false);
        return viewer;
    });
    // Show kind 1000 opens the TReportViewer window registered above.
    registry.AddShowKind(1000, {1000, QStringLiteral("TReportViewer"), false, {}});
    registry.AddService<services::IReportCalls>(std::make_shared<ReportCalls>());
    registry.AddBatchCommand(BerichtCommand());
}

} // namespace kv::reports
