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


// Thrown to end an operation whose message has been shown already.
class SilentAbort {};

} // namespace kv
