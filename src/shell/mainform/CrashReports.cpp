/*
 * Turns exceptions into crash reports and sends pending report files. HandleException logs the
 * message and builds the report: six header lines, one line per window link, then the call stack.
 * DecideCrashAction then picks the outcome. A report is written to the configured file and passed
 * to sender only when it is long, the switch is on and the program is not closing.
 * SendCrashReportFile writes a renamed copy beside a report and removes the original only after a
 * successful send. That leaves failed reports for SendPending to try again.
 */
#include "shell/mainform/CrashReports.h"

#include "core/Config.h"
#include "base/Error.h"
#include "core/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QSaveFile>

#include <typeinfo>

#if defined(__GLIBC__)
#include <execinfo.h>
#include <cstdlib>
#endif

namespace kv::mainform {

namespace {

const QString kLogSender = QStringLiteral("CrashReports");

const QString kMessageKey = QStringLiteral("exception message");

// A line break would split the message over several report lines and hide it from the key lookup
// in SendCrashReportFile.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

TCrashAction DecideCrashAction(const QString& exceptionClass, int reportLines, bool exceptionSwitch, bool terminating)
{
    // The class is checked before the size, so even a long EPrinter report only shows the printer
    // hint.
    if (exceptionClass == QLatin1String("EPrinter"))
        return TCrashAction::PrinterMessage;
    // A 100-line report counts as handled, while 101 or more lines go on to the switch check.
    if (reportLines < 101)
        return TCrashAction::Handled;
    if (exceptionSwitch && !terminating)
        return TCrashAction::StoreAndSend;
    return TCrashAction::NotHandled;
}

QString PrinterErrorText()
{
    return QStringLiteral("Drucker-Fehler: Bitte stellen Sie im Menü einen gültigen Drucker ein.");
}

QString ExceptionClassOf(const std::exception& e)
{
    // PrinterFault is tested before Error, so a printer fault gets its own name even where it is
    // also an Error.
    if (dynamic_cast<const PrinterFault*>(&e))
        return QStringLiteral("EPrinter");
    if (dynamic_cast<const Error*>(&e))
        return QStringLiteral("EKordavent");
    // typeid names are implementation-specific and often mangled.
    return QString::fromLatin1(typeid(e).name());
}

QStringList CrashReportLines(const QString& exceptionClass, const QString& message, const QString& user,
                             const QStringList& links, const QStringList& stack)
{
    QStringList lines;
    lines << QStringLiteral("date/time : %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")))
          << QStringLiteral("computer name : %1").arg(QHostInfo::localHostName())
          << QStringLiteral("user name : %1").arg(user)
          << QStringLiteral("release : %1").arg(ReleaseText())
          << QStringLiteral("exception class : %1").arg(exceptionClass)
          << QStringLiteral("%1 : %2").arg(kMessageKey, oneLine(message));
    for (const QString& link : links)
        lines << QStringLiteral("link : %1").arg(link);
    lines << stack;
    return lines;
}

QStringList CurrentStack()
{
    QStringList out;
#if defined(__GLIBC__)
    void* frames[128];
    // At most 128 frames are taken. backtrace_symbols returns one malloc'd block, freed once
    // below; on failure it returns null and the list stays empty.
    const int n = ::backtrace(frames, 128);
    if (char** symbols = ::backtrace_symbols(frames, n)) {
        for (int i = 0; i < n; ++i)
            out << QString::fromLocal8Bit(symbols[i]);
        std::free(symbols);
    }
#endif
    return out;
}

QString SafeFileNamePart(const QString& text, int max)
{
    QString out;
    for (const QChar c : text.trimmed()) {
        if (out.size() >= max)
            break;
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                        c == u'-' || c == u'_' || c == u'.';
        out += ok ? c : QChar(u'_');
    }
    // No name part of dots only ("..").
    for (qsizetype i = 0; i < out.size() && out[i] == u'.'; ++i)
        out[i] = u'_';
    return out;
}

QString CrashReportFileName(const QString& user, const QString& exceptionMessage)
{
    // For example, user "admin x" and message "Fehler: 42" give "admin_x_(Fehler__42)_.txt"; each
    // part is capped at 60 characters by default.
    return QStringLiteral("%1_(%2)_.txt").arg(SafeFileNamePart(user), SafeFileNamePart(exceptionMessage));
}

QString NormalisedReport(const QString& text)
{
    QString out = text;
    // "exception message : x" becomes "exception message=x", which is the form the lookup in
    // SendCrashReportFile searches for.
    out.replace(QStringLiteral(" : "), QStringLiteral("="));
    return out;
}

bool SendCrashReportFile(const QString& path, const QString& label, const QString& user,
                         const std::function<bool(const QString& file)>& send)
{
    QFile original(path);
    if (!original.exists() || !send)
        return false;
    if (!original.open(QIODevice::ReadOnly)) {
        WriteLogAs(kLogSender, QStringLiteral("%1: %2 kann nicht gelesen werden.").arg(label, path), LogKind::Warning);
        return false;
    }
    const QString text = NormalisedReport(QString::fromUtf8(original.readAll()));
    original.close();

    QString message;
    for (const QString& line : text.split(u'\n')) {
        // The first matching line wins, compared without case. With no such line, the message part
        // of the copy's name is empty.
        if (line.startsWith(kMessageKey + u'=', Qt::CaseInsensitive)) {
            message = line.mid(kMessageKey.size() + 1).trimmed();
            break;
        }
    }
    const QString copyPath = QFileInfo(path).absolutePath() + u'/' + CrashReportFileName(user, message);
    // Writing the copy over the report and removing it after sending would lose the report, so
    // this case returns before writing.
    if (QFileInfo(copyPath).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return false; // would overwrite the report itself
    {
        // QSaveFile replaces the target only on commit, so a failed write leaves no partial copy.
        QSaveFile copy(copyPath);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(text.toUtf8()) < 0 || !copy.commit()) {
            WriteLogAs(kLogSender, QStringLiteral("%1: Kopie %2 nicht geschrieben.").arg(label, copyPath), LogKind::Warning);
            return false;
        }
    }
    WriteLogAs(kLogSender, QStringLiteral("TBot: SendFile(%1)").arg(label));
    const bool sent = send(copyPath);
    // The copy goes whether or not the send worked; only the original is kept after a failure.
    QFile::remove(copyPath);
    if (!sent) {
        WriteLogAs(kLogSender, QStringLiteral("TBot: SendFile(%1) fehlgeschlagen, Datei bleibt.").arg(label), LogKind::Warning);
        return false;
    }
    QFile::remove(path);
    return true;
}

namespace {
// The handler's lines keep the main window's name.
const QString kWindowLog = QStringLiteral("TMainForm");

QString configuredReportFile(IConfig& config)
{
    try {
        return config.BugReportFile();
    } catch (const Error& e) {
        // No log folder: there is no report file.
        WriteLogAs(kWindowLog, e.message(), LogKind::Warning);
        return {};
    }
}
} // namespace

bool TCrashHandler::HandleException(const QString& exceptionClass, const QString& message)
{
    WriteLogAs(kWindowLog, message, LogKind::Warning);
    return HandleReport(exceptionClass, CrashReportLines(exceptionClass, message, user(),
                                                         links ? links() : QStringList(), CurrentStack()));
}

bool TCrashHandler::HandleReport(const QString& exceptionClass, const QStringList& report)
{
    bool exceptionSwitch = false;
    QString reportFile;
    // Without a configuration the switch stays off and no file is known, so a long report ends as
    // NotHandled.
    if (const IConfigPtr cfg = FindConfig()) {
        exceptionSwitch = cfg->TBotSwitch(2);
        reportFile = configuredReportFile(*cfg);
    }
    // Application shutdown counts as closing even when no terminating callback is set.
    const bool closing = (terminating && terminating()) || QCoreApplication::closingDown();
    switch (DecideCrashAction(exceptionClass, int(report.size()), exceptionSwitch, closing)) {
    case TCrashAction::PrinterMessage:
        if (showError)
            showError(PrinterErrorText());
        return true;
    case TCrashAction::Handled:
        return true;
    case TCrashAction::StoreAndSend: {
        QSaveFile file(reportFile);
        // An empty file name, a failed write and a failed commit all return false, so the
        // exception counts as unhandled.
        if (reportFile.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(report.join(u'\n').toUtf8()) < 0 ||
            !file.commit()) {
            WriteLogAs(kWindowLog, QStringLiteral("Bug-Report nicht gespeichert: ") + reportFile, LogKind::Warning);
            return false;
        }
        // The send result is ignored. After a failed send the stored file stays on disk for
        // SendPending.
        SendCrashReportFile(reportFile, QStringLiteral("Bug"), user(), sender);
        return true;
    }
    case TCrashAction::NotHandled:
        break;
    }
    return false;
}

void TCrashHandler::SendPending()
{
    QString configured;
    if (const IConfigPtr cfg = FindConfig())
        configured = configuredReportFile(*cfg);
    // The report at the fixed install path goes first, then the configured file. Each is removed
    // only after its own send succeeds.
    SendCrashReportFile(AppPaths::installDir() + QStringLiteral("log/bugreport.txt"), QStringLiteral("OLD"), user(),
                        sender);
    if (!configured.isEmpty())
        SendCrashReportFile(configured, QStringLiteral("Bug"), user(), sender);
}

} // namespace kv::mainform
