#pragma once
// The bulk replacement "Suchen und Ersetzen": provides the ISearchReplace service the orders,
// customers and articles windows call.
namespace kv {
class Subsystem;
}

namespace kv::sales::replace {
void Register(Subsystem& registry);
} // namespace kv::sales::replace
