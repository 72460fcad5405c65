#pragma once
// How the command-line tools (kordavent-db, kordavent-batch) reach the database named on
// their command line: the login, local file or server, and the checks before they write.
#include "platform/firebird/Connection.h"

#include <QString>

namespace kv::dbtool {

// Parameters for `database` (a file, or "host/port:path" for a server). The server login comes
// from ISC_USER/ISC_PASSWORD as Firebird's own tools take it, so no password is in the process list.
kv::fb::ConnectParams connectParams(const QString& database);

// "host/port:/path" or "host:/path" goes to a server; anything else is a local file.
bool isLocalPath(const QString& path);

// For a local path: empty when the file can be opened for writing as a database, else the German
// reason to refuse. Looks at the file only (existence, write permission, Firebird header page).
QString checkLocalDatabaseFile(const QString& path);

// Attaches `connection` to a Kordavent database a tool is going to write to. Empty when attached;
// otherwise the German reason to refuse, with nothing touched (a missing local file is never created).
// With `validate` the engine's page validation runs first and a damaged database is refused.
QString openForWriting(const kv::fb::ConnectParams& params, kv::fb::Connection& connection, bool validate = false);

// Fault injection for the kill-and-rerun tests: with $KORDAVENT_DB_KILL_AFTER=N the tool ends
// at once with kKilledExitCode right after its N-th database statement or commit, leaving the
// file as a power cut or "kill -9" would (no rollback, no detach). Unset: does nothing.
inline constexpr int kKilledExitCode = 86;
void statementDone();

} // namespace kv::dbtool
