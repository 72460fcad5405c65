#include "sales/articles/Register.h"

#include "sales/articles/PreisBatch.h"
#include "shell/modules/Subsystem.h"

namespace kv::sales::articles {

void Register(Subsystem& registry)
{
    registry.AddBatchCommand(PreisCommand());
}

} // namespace kv::sales::articles
