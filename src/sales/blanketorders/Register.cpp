#include "sales/blanketorders/Register.h"

#include "core/helpers/Alerts.h"
#include "data/services/ServiceRegistry.h"
#include "sales/blanketorders/Rahmenauftrag.h"
#include "sales/blanketorders/RahmenauftragData.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/Subsystem.h"
#include "shell/window/MdiChildForm.h"

namespace kv::sales::blanketorders {

void Register(Subsystem& registry)
{
    registry.AddWindow(QStringLiteral("TRahmenauftrag"), [](const ModuleOpenContext& ctx) -> TMdiChildForm* {
        if (!ctx.host->Connection()) {
            AlertForm(ctx.host->MainWidget())->Msg(services::NotAvailableText(ctx.caption));
            return nullptr;
        }
        return new TRahmenauftrag(*ctx.host->Connection(), ctx.owner);
    });
    // Kind 14: the list positioned on contract number `key`.
    registry.AddShowKind(kBlanketModule, {kBlanketModule, QStringLiteral("TRahmenauftrag"), false, {}});
    // Kinds 106 / 107: the contracts of a customer article / an article group.
    registry.AddShowKinds(kBlanketOfCustomerArticleKind, kBlanketOfArticleKind,
                          {kBlanketModule, QStringLiteral("TRahmenauftrag"), false,
                           [](TMdiChildForm& window, int kind, const QString& key) {
                               try {
                                   window.ShowRecord(kind, TRahmenauftragData::KindCriteria(kind, key));
                               } catch (const kv::Error& e) {
                                   // A key that is no value of the column; the list shows all again.
                                   AlertForm(&window)->Error(e.message());
                               }
                           }});
}

} // namespace kv::sales::blanketorders
