#pragma once
// Wires the widget layer to the program: messages through the message helper, the beep,
// and the columns the column dictionary hides everywhere.
namespace kv {

void InstallGridServices();

} // namespace kv
