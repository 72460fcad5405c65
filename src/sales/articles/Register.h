#pragma once
// The customer articles subsystem: the batch command "preis".
namespace kv {
class Subsystem;
}

namespace kv::sales::articles {
void Register(Subsystem& registry);
} // namespace kv::sales::articles
