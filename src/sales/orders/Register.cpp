#include "sales/orders/Register.h"

#include "core/helpers/Alerts.h"
#include "data/services/ServiceRegistry.h"
#include "sales/orders/Auftrag.h"
#include "sales/orders/AuftragData.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/Subsystem.h"

namespace kv::sales::orders {

void Register(Subsystem& registry)
{
    registry.AddWindow(QStringLiteral("TAuftrag"), [](const ModuleOpenContext& ctx) -> TMdiChildForm* {
        if (!ctx.host->Connection()) {
            AlertForm(ctx.host->MainWidget())->Msg(services::NotAvailableText(ctx.caption));
            return nullptr;
        }
        return new TAuftrag(*ctx.host->Connection(), *ctx.host, ctx.owner);
    });
    // 10: order nr (line 2 the position); 100 order nr (line 2 the delivery note); 101 invoice number; 102/103 orders of a customer
    // article; 104 orders of a customer; 105 order nr. TAuftrag::ShowRecord does each.
    registry.AddShowKind(kAuftragModule, {kAuftragModule, QStringLiteral("TAuftrag"), false, {}});
    registry.AddShowKind(100, {kAuftragModule, QStringLiteral("TAuftrag"), false, {}});
    registry.AddShowKinds(101, 105, {kAuftragModule, QStringLiteral("TAuftrag"), false, {}});
}

} // namespace kv::sales::orders
