#include "shell/stammdaten/Register.h"

#include "core/helpers/Alerts.h"
#include "core/helpers/Splash.h"
#include "data/services/ServiceRegistry.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/Subsystem.h"
#include "shell/stammdaten/HolidayBatch.h"
#include "shell/stammdaten/Stammdaten.h"
#include "shell/stammdaten/StammdatenTables.h"

namespace kv::stammdaten {

void Register(Subsystem& registry)
{
    registry.AddWindow(QStringLiteral("TStammdaten"), [](const ModuleOpenContext& ctx) -> TMdiChildForm* {
        if (!StammdatenTableOf(ctx.module) || !ctx.host->Connection()) {
            AlertForm(ctx.host->MainWidget())->Msg(services::NotAvailableText(ctx.caption));
            return nullptr;
        }
        if (ctx.progress)
            ctx.progress->SetPosText(50, ctx.caption);
        // Only granted modules get here; the window edits what its policy grants.
        return new TStammdaten(ctx.module, *ctx.host->Connection(), true, ctx.owner);
    });

    // Zeige_Fenster: the catalogue kinds open their own module; 1851 is the second view of 851.
    const auto table = [](int module) { return ShowKind{module, QStringLiteral("TStammdaten"), false, {}}; };
    for (int kind = 800; kind <= 890; ++kind)
        registry.AddShowKind(kind, table(kind));
    registry.AddShowKind(914, table(914));
    registry.AddShowKind(919, table(919));
    registry.AddShowKind(1851, table(851));

    registry.AddBatchCommand(FeiertageCommand());
}

} // namespace kv::stammdaten
