/*
 * Registers the gallery window's factory and its show kind with the subsystem.
 */
#include "gallery/Register.h"

#include "core/helpers/Alerts.h"
#include "data/services/ServiceRegistry.h"
#include "gallery/WidgetGallery.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/Subsystem.h"

namespace kv::gallery {

void Register(Subsystem& registry)
{
    registry.AddWindow(QStringLiteral("TWidgetGallery"), [](const ModuleOpenContext& ctx) -> TMdiChildForm* {
        // Without a database connection no window is built: the user sees the not-available
        // message with the caption, and the factory returns nullptr.
        if (!ctx.host->Connection()) {
            AlertForm(ctx.host->MainWidget())->Msg(services::NotAvailableText(ctx.caption));
            return nullptr;
        }
        return new TWidgetGallery(*ctx.host->Connection(), ctx.owner);
    });
    // Kind 9000: the gallery positioned on customer number `key` (the default positioning).
    registry.AddShowKind(kGalleryModule, {kGalleryModule, QStringLiteral("TWidgetGallery"), false, {}});
}

} // namespace kv::gallery
