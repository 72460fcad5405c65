#pragma once
// Starting outside programs.
#include <QString>
#include <QStringList>

namespace kv {

enum class ShowMode { Normal, Hidden, Minimized, Maximized };

// Starts the program with its arguments (an argument list, never a command line for a
// shell) in the folder and waits until it ends. Returns the exit code, or -1 when the
// program could not be started or crashed. The show mode applies to Windows only.
int RunAndWait(const QString& program, const QStringList& arguments, const QString& folder = {},
               ShowMode show = ShowMode::Normal);

} // namespace kv
