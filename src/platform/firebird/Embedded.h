#pragma once
// Set-up of the embedded engine before the first attach.
#include <QString>

namespace kv::fb {

// Points FIREBIRD_LOCK (and FIREBIRD_TMP) at per-user folders when they are unset, so
// users without write access to the system lock folder can use the embedded engine.
// Runs once per process; later calls return the same folder. Returns the lock folder in use.
QString prepareEmbeddedEngine();

} // namespace kv::fb
