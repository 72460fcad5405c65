#include "app/ModuleWindows.h"

#include "shell/admin/AdminModule.h"
#include "shell/modules/ModuleManager.h"

namespace kv {

void RegisterModuleWindows()
{
    RegisterBuiltinModules();        // master data (TStammdaten)
    admin::RegisterAdminModule();    // module 110
}

} // namespace kv
