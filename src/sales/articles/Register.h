#pragma once
// The customer articles subsystem: the article window (module 13, Zeige_Fenster kind 13) and
// the batch command "preis".
namespace kv {
class Subsystem;
}

namespace kv::sales::articles {
void Register(Subsystem& registry);
} // namespace kv::sales::articles
