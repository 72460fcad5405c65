#pragma once
// The orders subsystem: the orders window (module 10, Zeige_Fenster kinds 10 and 101–105).
namespace kv {
class Subsystem;
}

namespace kv::sales::orders {
void Register(Subsystem& registry);
} // namespace kv::sales::orders
