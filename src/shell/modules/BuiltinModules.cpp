/*
 * Registers the factory for the "TStammdaten" class with the module manager's factory registry.
 * Without a table for the module or without a shared connection the factory shows the
 * not-available message and returns null, and no window is made.
 */
#include "shell/modules/ModuleManager.h"

#include "core/helpers/Alerts.h"
#include "core/helpers/Splash.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/ModuleTable.h"
#include "shell/stammdaten/Stammdaten.h"
#include "shell/stammdaten/StammdatenTables.h"

namespace kv {

void RegisterBuiltinModules() {
    RegisterModuleFactory(QStringLiteral("TStammdaten"), [](const ModuleOpenContext& ctx) -> TMdiChildForm* {
        if (!StammdatenTableOf(ctx.module) || !ctx.host->Connection()) {
            AlertForm(ctx.host->MainWidget())->Msg(TModuleManager::NotAvailableText(ctx.caption));
            return nullptr;
        }
        if (ctx.progress)
            ctx.progress->SetPosText(50, ctx.caption);
        // Only granted modules get here; the window edits what its policy grants.
        return new TStammdaten(ctx.module, *ctx.host->Connection(), true, ctx.owner);
    });
}

} // namespace kv
