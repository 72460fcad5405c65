#pragma once
// The gallery subsystem: the widget gallery window (module 9000, Zeige_Fenster kind 9000).
namespace kv {
class Subsystem;
}

namespace kv::gallery {
void Register(Subsystem& registry);
} // namespace kv::gallery
