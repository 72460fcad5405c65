#pragma once
// A private X display for tests that run the program itself: Xvfb on a free display number, and
// xdotool to find the program's windows and type into them as a user at the keyboard does
// (both Debian packages of deps/packages.txt).
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kvtest {

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Empty while the display runs; otherwise why it does not.
    QString error() const { return m_error; }
    QString name() const { return m_name; }
    // `env` with this display for a program (the X platform of Qt, no offscreen).
    QProcessEnvironment environment(QProcessEnvironment env) const;

    // The visible window of the process with exactly this title; 0 when none showed in time.
    qulonglong waitForWindow(qint64 pid, const QString& title, int timeoutMs = 30000) const;
    // Waits until that window (found by its title) is no longer visible; false when it still is.
    bool waitUntilHidden(qulonglong window, qint64 pid, const QString& title, int timeoutMs = 30000) const;
    // Gives the process's window with this title the keyboard focus, then presses keys ("Return",
    // "shift+Tab", "ctrl+a") or types text. False (with the reason in lastError()) when there is
    // no such window or xdotool failed.
    bool keys(qint64 pid, const QString& title, const QStringList& keyNames) const;
    bool type(qint64 pid, const QString& title, const QString& text) const;
    QString lastError() const { return m_lastError; }

private:
    QStringList visibleWindows(qint64 pid, const QString& title) const;
    bool xdotool(const QStringList& args, QByteArray* out = nullptr) const;
    bool focus(qint64 pid, const QString& title) const;

    QProcess m_server;
    QString m_name;
    QString m_error;
    mutable QString m_lastError;
};

} // namespace kvtest
