#pragma once
// The administration subsystem: the window TKordaAdmin (module 110).
namespace kv {
class Subsystem;
}

namespace kv::admin {
void Register(Subsystem& registry);
} // namespace kv::admin
