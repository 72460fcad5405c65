#pragma once
// Registers the window factory of the administration (class "TKordaAdmin", module 110).
namespace kv::admin {

void RegisterAdminModule();

} // namespace kv::admin
