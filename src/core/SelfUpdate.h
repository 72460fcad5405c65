#pragma once
// The self-update check: compares the local installation with the update list of
// the shared installation folder and writes the script that copies newer files.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv {

enum class ScriptFlavor { Windows, Posix };

ScriptFlavor NativeScriptFlavor();

// Everything the check depends on, so that tests can pin it.
struct UpdateEnvironment {
    QString programFile;      // the running program
    QString installDir;       // local installation folder, trailing separator
    QString configuredList;   // "LocalUpdate" / "UpdateFile" of the configuration
    ScriptFlavor flavor = NativeScriptFlavor();
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    std::function<void(const QString&)> log;  // one call per log line

    QString localProgram() const;   // the local copy: install folder + program name
    QString deniedMarker() const;   // install folder + "Kordavent.UpdateDenied"
    QString scriptName() const;     // "KV_Update.cmd" or "KV_Update.sh"
};

// Builds the update script's lines in the Windows or the POSIX form.
class UpdateScriptWriter {
public:
    explicit UpdateScriptWriter(ScriptFlavor flavor) : m_flavor(flavor) {}
    QStringList header(const QDateTime& now, const QString& installDir) const;   // lines 1-8
    QString deleteLine(const QString& target) const;
    QString mirrorLine(const QString& sourceDir, const QString& targetDir) const;
    QString copyLine(const QString& source, const QString& target) const;
    QStringList footer(const QString& localProgram) const;                        // lines 10-13
    // Program and arguments that run a saved script (argument list, never a shell string).
    std::pair<QString, QStringList> runCommand(const QString& scriptPath) const;

private:
    QString path(const QString& p) const;
    ScriptFlavor m_flavor;
};

struct UpdateCheckResult {
    bool updateDue = false;      // the value CheckForUpdate returns
    bool runScript = false;      // script saved, to be run now
    QString scriptPath;
};

// One update check. Appends to scriptLines (never clears them) and, when a newer
// file is found outside report-only mode, saves the script to scriptPath.
UpdateCheckResult CheckForUpdate(const UpdateEnvironment& env, QStringList& scriptLines, bool reportOnly);

} // namespace kv
