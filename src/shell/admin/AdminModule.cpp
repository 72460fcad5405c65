/*
 * Registers the factory for the TKordaAdmin window. Without a host connection it shows the
 * not-available text and returns nullptr, so no window opens. Otherwise it reports progress,
 * builds the options from the configuration file and the host's admin mode, and routes the
 * window's picture and report calls back to the host.
 */
#include "shell/admin/AdminModule.h"

#include "base/Error.h"
#include "core/helpers/Alerts.h"
#include "core/helpers/Splash.h"
#include "shell/admin/KordaAdmin.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/Subsystem.h"
#include "data/services/ModuleServices.h"
#include "shell/modules/ModuleTable.h"

namespace kv::admin {

void Register(Subsystem& registry)
{
    registry.AddWindow(QStringLiteral("TKordaAdmin"), [](const ModuleOpenContext& ctx) -> TMdiChildForm* {
        if (!ctx.host->Connection()) {
            AlertForm(ctx.host->MainWidget())->Msg(services::NotAvailableText(ctx.caption));
            return nullptr;
        }
        if (ctx.progress)
            ctx.progress->SetPosText(50, ctx.caption);
        TKordaAdmin::Options options;
        options.config = FindConfig(); // without a configuration file the report upload stays off
        options.adminMode = ctx.host->IsAdminMode();
        auto* w = new TKordaAdmin(*ctx.host->Connection(), ctx.host->Rights(), options, ctx.owner);
        // The lambdas hold the host pointer itself and do not refer to ctx, which is a parameter
        // of this call only.
        IModuleHost* host = ctx.host;
        w->ModulePicture = [host](int imageIndex) { return host->ModulePicture(imageIndex); };
        w->CallKordaReport = [host](const QString& id) { host->CallKordaReport(id); };
        return w;
    });
}

} // namespace kv::admin
