#pragma once
// The blanket orders subsystem folder: the window "Rahmenauftrag" (module 14).
namespace kv {
class Subsystem;
}

namespace kv::sales::blanketorders {
void Register(Subsystem& registry);
} // namespace kv::sales::blanketorders
