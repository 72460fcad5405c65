#pragma once
// Set-up of the embedded engine before the first attach.
#include <QString>

namespace kv::fb {

// What the embedded engine of this process was set up with.
struct EmbeddedEngine {
    QString lockDir;      // FIREBIRD_LOCK in use
    QString root;         // FIREBIRD in use (empty: the engine's own default)
    bool sharedFiles = false;  // database files may be opened by other processes too
    QString note;         // why sharedFiles is off (English, for the log)
};

// Points FIREBIRD_LOCK (and FIREBIRD_TMP) at per-user folders when they are unset, so
// users without write access to the system lock folder can use the embedded engine, and
// gives the engine a per-user root whose firebird.conf opens database files shared
// (ServerMode SuperClassic), so that two programs of one user can work on one file.
// A FIREBIRD set from outside is kept as it is. Runs once per process, before the
// engine reads its configuration; later calls return the same state.
const EmbeddedEngine& prepareEmbeddedEngine();

// The installed engine's root (the folder with firebird.conf and plugins/), found from
// the client library's location; empty when not found.
QString installedEngineRoot();

// Lays out `target` as an engine root: everything of `installed` linked (the character
// set module copied: the engine does not load it through a link) and a firebird.conf that
// selects the shared server mode and then includes the installed one. Throws nothing;
// returns false with `error` set on failure.
bool writeSharedEngineRoot(const QString& installed, const QString& target, QString* error = nullptr);

} // namespace kv::fb
