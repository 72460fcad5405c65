/*
 * Registers one shared PriceCalculation as the subsystem's IPriceCalculation service.
 */
#include "sales/priceupdate/Register.h"

#include "sales/priceupdate/PriceCalculation.h"
#include "shell/modules/Subsystem.h"

#include <memory>

namespace kv::sales::priceupdate {

void Register(Subsystem& registry)
{
    registry.AddService<services::IPriceCalculation>(std::make_shared<PriceCalculation>());
}

} // namespace kv::sales::priceupdate
