/*
 * Registers the customer window under the name "TKunden" with a factory that builds it on the
 * host's connection, and routes show kinds 11, 12, 111 and 112 to that window.
 */
#include "sales/customers/Register.h"

#include "core/helpers/Alerts.h"
#include "data/services/ServiceRegistry.h"
#include "sales/customers/Kunden.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/Subsystem.h"

namespace kv::sales::customers {

void Register(Subsystem& registry)
{
    registry.AddWindow(QStringLiteral("TKunden"), [](const ModuleOpenContext& ctx) -> TMdiChildForm* {
        // Without a database connection the window cannot be built, so the factory shows the
        // not-available notice and returns null, which opens nothing.
        if (!ctx.host->Connection()) {
            AlertForm(ctx.host->MainWidget())->Msg(services::NotAvailableText(ctx.caption));
            return nullptr;
        }
        return new TKunden(*ctx.host->Connection(), *ctx.host, ctx.owner);
    });
    // 11 searches (then in the archive), 12 positions, 111 and 112 filter by criteria lines:
    // TKunden::ShowRecord.
    for (int kind : {11, 12, 111, 112})
        registry.AddShowKind(kind, {kCustomerModule, QStringLiteral("TKunden"), false, {}});
}

} // namespace kv::sales::customers
