/*
 * Decides whether the local installation is older than the files named in an update list and, if
 * so, writes a sh or cmd script that copies the newer files over it. CheckForUpdate picks the list
 * file, parses its name=value lines and resolves the source and target folders. It then asks
 * UpdateScriptWriter for header, delete, mirror and copy lines in the chosen flavor. The footer is
 * added and the script saved only when a copy line was produced outside report-only mode.
 * runCommand gives the program and arguments that run the saved script.
 */
#include "core/SelfUpdate.h"

#include "base/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kv {

namespace {

const QString kDateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");
// Longest part of a bad line quoted in the log; a longer line is cut to 40 characters and gets an
// ellipsis.
constexpr qsizetype kMalformedExcerpt = 40;

// Adds '/' unless the path already ends in either separator, so "C:\Kv" becomes "C:\Kv/". An empty
// path stays empty, so appending a name to it gives a relative name.
QString withSep(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += u'/';
    return dir;
}

// Single-quotes the text for sh. Each embedded quote becomes '\'' (close, escaped quote, reopen),
// so it's becomes 'it'\''s'.
QString shellQuote(const QString& s)
{
    QString q = s;
    q.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + q + u'\'';
}

// A missing file has the platform's zero date.
QString fileDateText(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).toString(kDateTimeFormat);
    return fi.lastModified().toString(kDateTimeFormat);
}

// True only for an existing regular source file whose target is missing or older; a source folder
// or a missing source never counts.
bool sourceIsNewer(const QString& source, const QString& target)
{
    const QFileInfo s(source);
    if (!s.isFile())
        return false;
    const QFileInfo t(target);
    return !t.exists() || t.lastModified() < s.lastModified();
}

} // namespace

ScriptFlavor NativeScriptFlavor()
{
#ifdef Q_OS_WIN
    return ScriptFlavor::Windows;
#else
    return ScriptFlavor::Posix;
#endif
}

QString UpdateEnvironment::localProgram() const
{
    return withSep(installDir) + (flavor == ScriptFlavor::Windows ? QStringLiteral("Kordavent.exe")
                                                                  : QStringLiteral("kordavent"));
}

QString UpdateEnvironment::deniedMarker() const { return withSep(installDir) + QStringLiteral("Kordavent.UpdateDenied"); }

QString UpdateEnvironment::scriptName() const
{
    return flavor == ScriptFlavor::Windows ? QStringLiteral("KV_Update.cmd") : QStringLiteral("KV_Update.sh");
}

// The Windows form turns every slash into a backslash; the POSIX form returns the path unchanged.
QString UpdateScriptWriter::path(const QString& p) const
{
    return m_flavor == ScriptFlavor::Windows ? QDir::toNativeSeparators(p).replace(u'/', u'\\') : p;
}

QStringList UpdateScriptWriter::header(const QDateTime& now, const QString& installDir) const
{
    const QString stamp = now.toString(kDateTimeFormat);
    if (m_flavor == ScriptFlavor::Windows) {
        // Trailing backslashes are dropped, but a drive root such as "C:\" (3 characters) is kept
        // whole.
        QString dir = path(installDir);
        while (dir.endsWith(u'\\') && dir.size() > 3)
            dir.chop(1);
        // cmd needs a separate drive line before cd, so "D:\Apps\Kv\" yields "d:" and "cd
        // \Apps\Kv". A path without a drive letter falls back to "c:" and is used whole as the
        // folder.
        const QString drive = dir.size() >= 2 && dir[1] == u':' ? dir.left(2).toLower() : QStringLiteral("c:");
        const QString folder = dir.size() >= 2 && dir[1] == u':' ? dir.mid(2) : dir;
        return {QStringLiteral("REM Update vom ") + stamp,
                QStringLiteral("@Echo off"),
                QStringLiteral("Echo Warten, bis Kordavent geschlossen wird."),
                QStringLiteral("taskkill /f /im Kordavent.exe"),
                QStringLiteral("timeout 1"),
                drive,
                QStringLiteral("cd ") + folder,
                QStringLiteral("Echo Kopiere Kordavent- Dateien...")};
    }
    // The POSIX header kills the running program by its exact process name and waits a second. If
    // cd into the quoted install folder fails, the script exits instead of going on.
    return {QStringLiteral("#!/bin/sh"),
            QStringLiteral("# Update vom ") + stamp,
            QStringLiteral("echo 'Warten, bis Kordavent geschlossen wird.'"),
            QStringLiteral("pkill -KILL -x kordavent"),
            QStringLiteral("sleep 1"),
            QStringLiteral("cd ") + shellQuote(installDir) + QStringLiteral(" || exit 1"),
            QStringLiteral("echo 'Kopiere Kordavent- Dateien...'")};
}

QString UpdateScriptWriter::deleteLine(const QString& target) const
{
    if (m_flavor == ScriptFlavor::Windows)
        return QStringLiteral("del \"%1\"").arg(path(target));
    return QStringLiteral("rm -f -- ") + shellQuote(target);
}

QString UpdateScriptWriter::mirrorLine(const QString& sourceDir, const QString& targetDir) const
{
    if (m_flavor == ScriptFlavor::Windows)
        return QStringLiteral("robocopy \"%1\" \"%2\" /MIR").arg(path(sourceDir), path(targetDir));
    // The target folder is removed first and then recreated as an attribute-preserving copy of the
    // source, so files that exist only in the target disappear, as with robocopy /MIR.
    return QStringLiteral("rm -rf -- %2 && cp -a -- %1 %2").arg(shellQuote(sourceDir), shellQuote(targetDir));
}

QString UpdateScriptWriter::copyLine(const QString& source, const QString& target) const
{
    if (m_flavor == ScriptFlavor::Windows)
        return QStringLiteral("copy \"%1\" \"%2\" /Y").arg(path(source), path(target));
    return QStringLiteral("cp -f -- %1 %2").arg(shellQuote(source), shellQuote(target));
}

QStringList UpdateScriptWriter::footer(const QString& localProgram) const
{
    if (m_flavor == ScriptFlavor::Windows)
        return {QStringLiteral("Echo Starte lokale Kordavent-Instanz..."),
                QStringLiteral("start \"\" \"%1\"").arg(path(localProgram)),
                QStringLiteral("Echo Ok."),
                QStringLiteral("timeout 1")};
    return {QStringLiteral("echo 'Starte lokale Kordavent-Instanz...'"),
            QStringLiteral("nohup ") + shellQuote(localProgram) + QStringLiteral(" >/dev/null 2>&1 &"),
            QStringLiteral("echo 'Ok.'"),
            QStringLiteral("sleep 1")};
}

// The script path goes in as its own argument and is never spliced into a command string.
std::pair<QString, QStringList> UpdateScriptWriter::runCommand(const QString& scriptPath) const
{
    if (m_flavor == ScriptFlavor::Windows)
        return {QStringLiteral("cmd"), {QStringLiteral("/c"), path(scriptPath)}};
    return {QStringLiteral("/bin/sh"), {scriptPath}};
}

UpdateCheckResult CheckForUpdate(const UpdateEnvironment& env, QStringList& scriptLines, bool reportOnly)
{
    // All logging goes through this lambda, so an UpdateEnvironment without a log callback still
    // works.
    auto log = [&](const QString& line) {
        if (env.log)
            env.log(line);
    };
    UpdateCheckResult result;
    const UpdateScriptWriter writer(env.flavor);

    // The marker file in the install folder stops the check before any list is read; the result
    // stays all false with an empty scriptPath.
    if (QFileInfo::exists(env.deniedMarker())) {
        log(QStringLiteral("Update Denied file detected. Exit."));
        return result;
    }

    // The local copy takes the configured list; any other copy the list beside itself.
    const bool isLocalCopy = env.flavor == ScriptFlavor::Windows
        ? QDir::toNativeSeparators(env.programFile).toUpper() == QDir::toNativeSeparators(env.localProgram()).toUpper()
        : QFileInfo(env.programFile).absoluteFilePath() == QFileInfo(env.localProgram()).absoluteFilePath();
    // Windows compares native paths case-insensitively, and POSIX compares absolute paths. The
    // local copy uses the configured list, which may be empty and then ends the check; any other
    // copy uses the fixed list name in its own folder.
    const QString listFile = isLocalCopy ? env.configuredList
                                         : withSep(QFileInfo(env.programFile).absolutePath())
                                               + QStringLiteral("Kordavent.UpdateList");
    log(QStringLiteral("Running update check using file ") + listFile);
    if (listFile.isEmpty() || !QFileInfo(listFile).isFile()) {
        log(QStringLiteral("No update file found. Exit."));
        return result;
    }

    QFile f(listFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        log(QStringLiteral("No update file found. Exit."));
        return result;
    }
    struct Entry { QString name, value; };
    QList<Entry> entries;
    QString sourceDir, targetDir;
    int lineNo = 0;
    int malformed = 0, firstMalformed = 0, lastMalformed = 0;
    while (!f.atEnd()) {
        ++lineNo;
        // Lines are decoded in the local 8-bit encoding and trimmed. Blank lines are skipped
        // without counting as malformed, but lineNo still advances, so reported numbers match the
        // file.
        const QString line = QString::fromLocal8Bit(f.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // eq <= 0 covers a line without '=' ("foo") and a line with an empty name ("=x").
        if (eq <= 0) {
            // A damaged list can be megabytes of junk: the first bad line is named with a short
            // excerpt, the others are only counted.
            if (malformed++ == 0) {
                firstMalformed = lineNo;
                const QString excerpt = line.size() > kMalformedExcerpt ? line.left(kMalformedExcerpt) + QStringLiteral("…") : line;
                log(QStringLiteral("Skipping malformed update list line %1: %2").arg(lineNo).arg(excerpt));
            }
            lastMalformed = lineNo;
            continue;
        }
        // Split at the first '=', so the value may itself contain '='. The source and target path
        // keys are kept as entries as well and so also pass through the loop below.
        Entry e{line.left(eq), line.mid(eq + 1)};
        if (e.name.compare(QLatin1String("UpdateSourcePath"), Qt::CaseInsensitive) == 0)
            sourceDir = e.value;
        else if (e.name.compare(QLatin1String("UpdateTargetPath"), Qt::CaseInsensitive) == 0)
            targetDir = e.value;
        entries << e;
    }
    // A single bad line was already logged with its excerpt; the summary is only written for two
    // or more.
    if (malformed > 1)
        log(QStringLiteral("Skipped %1 malformed update list lines (lines %2 to %3).")
                .arg(malformed).arg(firstMalformed).arg(lastMalformed));

    // Without a source path, the folder holding the list file is the source.
    sourceDir = withSep(sourceDir.isEmpty() ? QFileInfo(listFile).absolutePath() : sourceDir);
    // Only the default target, the install folder, is created and checked here; a target given in
    // the list is used as it stands.
    if (targetDir.isEmpty()) {
        targetDir = withSep(env.installDir);
        QDir().mkpath(targetDir);
        if (!QFileInfo(targetDir).isDir()) {
            log(QStringLiteral("No target dir ") + targetDir + QStringLiteral(" found. Exit."));
            return result;
        }
    }
    targetDir = withSep(targetDir);

    // The script lives in the target folder, named by flavor.
    result.scriptPath = targetDir + env.scriptName();
    // The header is appended even when nothing turns out to be newer, so the caller's list grows
    // on every check.
    scriptLines << writer.header(env.now(), env.installDir);

    bool found = false;
    for (const Entry& e : entries) {
        const QString source = sourceDir + e.name;
        const QString target = targetDir + e.value;
        // A value of "-" deletes the file named on the left from the target folder, but only if it
        // exists. Delete and mirror lines never set `found`, so on their own they never produce a
        // saved script.
        if (e.value == QLatin1String("-")) {
            const QString doomed = targetDir + e.name;
            if (QFileInfo::exists(doomed)) {
                scriptLines << writer.deleteLine(doomed);
                log(QStringLiteral("Removing file ") + doomed);
            }
        } else if (QFileInfo(source).isDir()) {
            scriptLines << writer.mirrorLine(source, target);
        } else if (sourceIsNewer(source, target)) {
            scriptLines << writer.copyLine(source, target);
            log(QStringLiteral("Update %1 (%2 -> %3)").arg(target, fileDateText(target), fileDateText(source)));
            found = true;
        }
    }

    if (found && !reportOnly) {
        scriptLines << writer.footer(env.localProgram());
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves any earlier script untouched.
        QSaveFile out(result.scriptPath);
        if (!out.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("Das Update-Skript %1 kann nicht geschrieben werden.").arg(result.scriptPath));
        // cmd scripts get CRLF line ends and sh scripts get LF.
        const QByteArray eol = env.flavor == ScriptFlavor::Windows ? QByteArray("\r\n") : QByteArray("\n");
        for (const QString& l : scriptLines)
            out.write(l.toLocal8Bit() + eol);
        if (!out.commit())
            throw Error(QStringLiteral("Das Update-Skript %1 kann nicht geschrieben werden.").arg(result.scriptPath));
        // Adds only the owner's execute bit to the permissions the file already has.
        if (env.flavor == ScriptFlavor::Posix)
            QFile::setPermissions(result.scriptPath, QFile::permissions(result.scriptPath) | QFile::ExeOwner);
        log(QStringLiteral("Running update script and restarting app... "));
        result.updateDue = true;
        result.runScript = true;
    } else if (found) {
        log(QStringLiteral("FDontRunUpdateCopy flag activated. Continue App... "));
        result.updateDue = true;
    } else {
        log(QStringLiteral("App is up-to-date... "));
    }
    return result;
}

} // namespace kv
