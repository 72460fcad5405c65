#pragma once
// The customers subsystem: the customer window (module 11, Zeige_Fenster kinds 11, 12, 111, 112).
namespace kv {
class Subsystem;
}

namespace kv::sales::customers {
void Register(Subsystem& registry);
} // namespace kv::sales::customers
