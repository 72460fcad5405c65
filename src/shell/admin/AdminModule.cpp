#include "shell/admin/AdminModule.h"

#include "core/Error.h"
#include "core/helpers/Alerts.h"
#include "core/helpers/Splash.h"
#include "shell/MainForm.h"
#include "shell/admin/KordaAdmin.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/ModuleManager.h"
#include "shell/modules/ModuleTable.h"

#include <QPointer>

namespace kv::admin {

void RegisterAdminModule()
{
    RegisterModuleFactory(QStringLiteral("TKordaAdmin"), [](const ModuleOpenContext& ctx) -> TMdiChildForm* {
        if (!ctx.host->Connection()) {
            AlertForm(ctx.host->MainWidget())->Msg(TModuleManager::NotAvailableText(ctx.caption));
            return nullptr;
        }
        if (ctx.progress)
            ctx.progress->SetPosText(50, ctx.caption);
        TKordaAdmin::Options options;
        try {
            options.config = Config();
        } catch (const kv::Error&) {
            // Without a configuration file the report upload stays off.
        }
        auto* main = qobject_cast<TMainForm*>(ctx.host->MainWidget());
        options.adminMode = main && main->IsAdminMode();
        auto* w = new TKordaAdmin(*ctx.host->Connection(), ctx.host->Rights(), options, ctx.owner);
        IModuleHost* host = ctx.host;
        w->ModulePicture = [host](int imageIndex) { return host->ModulePicture(imageIndex); };
        if (main)
            w->CallKordaReport = [form = QPointer<TMainForm>(main)](const QString& id) {
                if (form)
                    form->CallKordaReport(id);
            };
        return w;
    });
}

} // namespace kv::admin
