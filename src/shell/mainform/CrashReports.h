#pragma once
// Crash reports of the main window: the handler's decision, the report text and sending the
// pending report files through the messaging bot. A file is removed only once it was sent.
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace kv::mainform {

// What the handler does with an exception.
enum class TCrashAction {
    PrinterMessage, // "EPrinter": the printer hint, handled
    Handled,        // a short report
    StoreAndSend,   // a long report: stored in the crash report file and sent, handled
    NotHandled,     // a long report without the switch (or while terminating)
};

// Short reports (fewer than 101 lines) count as handled.
TCrashAction DecideCrashAction(const QString& exceptionClass, int reportLines, bool exceptionSwitch,
                               bool terminating);

QString PrinterErrorText();

// The class name the handler decides by: "EPrinter" for printer failures, "EKordavent" for the
// program's own errors, the C++ type name otherwise.
QString ExceptionClassOf(const std::exception& e);

// The report: "name : value" lines, the links of the open windows and the call stack.
QStringList CrashReportLines(const QString& exceptionClass, const QString& message, const QString& user,
                             const QStringList& links, const QStringList& stack);
// The current thread's call stack as text lines (empty where the platform cannot tell).
QStringList CurrentStack();

// A text reduced to letters, digits, "-", "_" and "." (others become "_"), at most `max` long.
QString SafeFileNamePart(const QString& text, int max = 60);
// "%s_(%s)_.txt" of user and exception message, each reduced to safe characters.
QString CrashReportFileName(const QString& user, const QString& exceptionMessage);
// The report text with its " : " separators turned into "=".
QString NormalisedReport(const QString& text);

// Sends one pending report file: a renamed copy ("%s_(%s)_.txt") is written next to it and
// handed to `send`; only when that returns true are copy and original removed. A failed send
// leaves the original in place for the next login. False when nothing was sent.
bool SendCrashReportFile(const QString& path, const QString& label, const QString& user,
                         const std::function<bool(const QString& file)>& send);

// The main window's handler: decides per exception, stores a long report in the configured
// file and sends the pending report files after the login.
class TCrashHandler {
public:
    // How a report file is sent; the messaging bot unless a test replaces it.
    std::function<bool(const QString& file)> sender;
    // The logged-in user and the links of the open windows, for the report.
    std::function<QString()> userName;
    std::function<QStringList()> links;
    // True while the program is closing: long reports are not stored then.
    std::function<bool()> terminating;
    // Where the printer hint is shown.
    std::function<void(const QString& text)> showError;

    // True when the exception needs no further report.
    bool HandleException(const QString& exceptionClass, const QString& message);
    // The decision on a report made: short ones are done, long ones stored and sent.
    bool HandleReport(const QString& exceptionClass, const QStringList& report);
    // Sends the pending report files ("OLD" and "Bug"); a file stays until it was sent.
    void SendPending();

private:
    QString user() const { return userName ? userName() : QString(); }
};

} // namespace kv::mainform
