#pragma once
// Checks a database file page by page with the engine's own validation, through the services
// API as "gfix -v" does. Damage found here otherwise shows up much later
// as "wrong page type" in the middle of some unrelated work.
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv::fb {

struct ValidationResult {
    bool damaged = false;
    QStringList findings; // the validation's report lines, or the engine's error when it gave up
};

// Damage the engine reported itself while working (a page of the wrong kind …): its lines are
// the finding.
ValidationResult DamageSeenByEngine(const FbError& error);

// Validates the database of `params` (local file: the embedded engine; "host/port:path": that
// server's service manager with the same login). Throws FbError only when the check itself
// cannot run (no such file, login refused, the file attached elsewhere in this process); damage
// reported by the engine is a result.
ValidationResult validateDatabase(const ConnectParams& params);

// True when one of the engine's codes means the database file itself is damaged (a page that is
// not what it should be, a failed consistency check). Such an error says little to the user; the
// file is validated and the damage reported instead (TShared_DM).
bool IsDatabaseDamageError(const QList<long>& codes);
// The part of those that names a page read from the file that is not what it must be: damage
// shown by the engine itself. A consistency check alone may also be an engine fault.
bool IsPageDamageError(const QList<long>& codes);

// The German message for a damaged database: what the check found and the cure, a backup and
// restore with gbak.
QString damagedDatabaseMessage(const QString& database, const ValidationResult& result);

} // namespace kv::fb
