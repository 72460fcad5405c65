#pragma once
// The price update subsystem: the price calculation service (the price update and its undo,
// modal dialogs), which module 5010 and the customer and article windows call through the
// services registry (IPriceCalculation).
namespace kv {
class Subsystem;
}

namespace kv::sales::priceupdate {
void Register(Subsystem& registry);
} // namespace kv::sales::priceupdate
