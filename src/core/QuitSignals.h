#pragma once
// Ends the program orderly when the system asks it to (SIGTERM, SIGINT, SIGHUP): the signal
// handler only writes a byte to a socket pair; the GUI thread reads it and runs `onQuit`.
// The database client installs handlers of its own that shut its engine down but leave the
// process running, so these replace them. Does nothing where the platform has no such signals.
#include <functional>

class QObject;

namespace kv {

void InstallQuitOnSignals(QObject* context, std::function<void()> onQuit);
// The database client puts its handlers back in front (chaining to ours) when its first
// attachment starts it; called after attaching, this restores ours. Nothing before the install.
void ReassertQuitSignals();

} // namespace kv
