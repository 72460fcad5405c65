#pragma once
// Registers the window factory of every module window the program ships. Business folders sit
// above the shell, so the program — not the module manager — knows them all.
namespace kv {

void RegisterModuleWindows();

} // namespace kv
