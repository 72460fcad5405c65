#pragma once
// Server errors become German messages with an outcome: go on, end the operation
// silently, end the program, or leave the error as it is.
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

enum class ErrorOutcome {
    Raise,          // not translated: the error goes on with the server's text
    Continue,       // suppressed; the operation goes on (the user's edit stays open)
    AbortSilently,  // the operation ends without a further message
    EndProgram,     // the connection is unusable: the program ends
};

enum class ErrorBox { None, Warning, Error };

struct TranslatedError {
    ErrorOutcome outcome = ErrorOutcome::Raise;
    ErrorBox box = ErrorBox::None;
    QString message;  // lines joined with "\n"
};

// code: the main ISC code; lines: the server's message lines.
TranslatedError TranslateDatabaseError(long code, const QStringList& lines);

// True when one of the engine's codes means the database file itself is damaged (a page that is
// not what it should be, a failed consistency check). Such an error says little to the user; the
// file is validated and the damage reported instead (TShared_DM).
bool IsDatabaseDamageError(const QList<long>& codes);
// The part of those that names a page read from the file that is not what it must be: damage
// shown by the engine itself. A consistency check alone may also be an engine fault.
bool IsPageDamageError(const QList<long>& codes);

// Thrown to end an operation whose message has been shown already.
class SilentAbort {};

} // namespace kv
