/*
 * Registers the customer articles subsystem with the shell: the factory of the "TSonderpreise"
 * window, the show kind for module 13 and the "preis" batch command.
 */
#include "sales/articles/Register.h"

#include "core/helpers/Alerts.h"
#include "data/services/ServiceRegistry.h"
#include "sales/articles/PreisBatch.h"
#include "sales/articles/Sonderpreise.h"
#include "sales/articles/SonderpreiseData.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/Subsystem.h"

namespace kv::sales::articles {

void Register(Subsystem& registry)
{
    registry.AddWindow(QStringLiteral("TSonderpreise"), [](const ModuleOpenContext& ctx) -> TMdiChildForm* {
        // Without a database connection the factory shows the not-available notice for the caption
        // and returns nullptr, so no window opens.
        if (!ctx.host->Connection()) {
            AlertForm(ctx.host->MainWidget())->Msg(services::NotAvailableText(ctx.caption));
            return nullptr;
        }
        return new TSonderpreise(*ctx.host->Connection(), *ctx.host, ctx.owner);
    });
    // Kind 13: the list positioned on customer article `key`.
    registry.AddShowKind(kArtikelModule, {kArtikelModule, QStringLiteral("TSonderpreise"), false, {}});
    registry.AddBatchCommand(PreisCommand());
}

} // namespace kv::sales::articles
