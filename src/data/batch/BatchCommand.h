#pragma once
// The subcommands of kordavent-batch: batch jobs and file writers that run without a window
// (cron on the server, tests). A subsystem adds its commands in its registration call;
// the tool finds them here by name.
#include "base/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QTextStream;

namespace kv {
namespace fb { class Connection; }
}

namespace kv::batch {

// Exit codes of the tool: 0 done, 1 the job failed, 2 bad input (nothing changed).
enum ExitCode : int { kDone = 0, kFailed = 1, kBadInput = 2 };

// Bad input found before anything was changed: the tool prints the message and exits 2.
class BadInput : public Error {
public:
    using Error::Error;
};

// What a command gets from the tool: the database it works on (connected), its options
// (everything after the database) and the two output streams (German text).
struct Context {
    fb::Connection& db;
    QStringList options;
    QTextStream& out;
    QTextStream& err;
};

struct Command {
    QString name;     // "feiertage"
    QString usage;    // options as "kordavent-batch help" shows them: "--jahr N [--anwart KZ]"
    QString summary;  // one German line
    // Returns an exit code; kv::batch::BadInput gives 2, any other kv::Error 1.
    std::function<int(Context&)> run;
};

// Adds a command; a second one of the same name replaces the first.
void AddCommand(Command command);
void RemoveCommand(const QString& name);
const Command* FindCommand(const QString& name);
// Every command, sorted by name.
QList<Command> Commands();

// Option helpers: "--name value". A missing required option or a value that is no whole
// number throws BadInput with a German message.
bool HasOption(const QStringList& options, const QString& name);
QString TextOption(const QStringList& options, const QString& name, const QString& fallback = {});
QString RequiredOption(const QStringList& options, const QString& name);
int IntOption(const QStringList& options, const QString& name);
// Options other than `known` (with their values) are refused with BadInput.
void RefuseUnknownOptions(const QStringList& options, const QStringList& known);

} // namespace kv::batch
