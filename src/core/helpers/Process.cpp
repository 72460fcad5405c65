/*
 * Runs a program synchronously with QProcess, waiting without timeout, and maps a failed start or
 * a crash to -1.
 */
#include "core/helpers/Process.h"

#include <QProcess>

namespace kv {

int RunAndWait(const QString& program, const QStringList& arguments, const QString& folder, ShowMode)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    // The child's output and errors go straight to this program's own channels instead of being
    // buffered.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return -1;
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace kv
