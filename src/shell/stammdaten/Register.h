#pragma once
// The master-data subsystem: TStammdaten for the catalogue modules 800-990.
namespace kv {
class Subsystem;
}

namespace kv::stammdaten {
void Register(Subsystem& registry);
} // namespace kv::stammdaten
