/*
 * Runs a private Xvfb X server and drives windows on it with the xdotool command. The constructor
 * starts Xvfb, reads the display number it prints and checks that xdotool can reach the display;
 * failures are left in m_error rather than thrown. Callers start programs with environment(), find
 * windows by process id and exact title with waitForWindow, and send input with keys or type,
 * which focus the window first. Each xdotool call is a separate process with timeouts, and its
 * failure text is kept in m_lastError.
 */
#include "support/VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace kvtest {

namespace {

// xdotool matches titles as extended regular expressions.
QString ExactTitle(const QString& title)
{
    // Regular-expression characters are escaped and the pattern is anchored, so the title "Save
    // (1)" becomes ^Save \(1\)$ and matches only that exact title.
    QString pattern = QStringLiteral("^");
    for (const QChar c : title) {
        if (QStringLiteral("\\^$.|?*+()[]{}").contains(c))
            pattern += u'\\';
        pattern += c;
    }
    return pattern + u'$';
}

} // namespace

VirtualDisplay::VirtualDisplay()
{
    // Xvfb picks a free display number and writes it once it accepts clients.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb did not start (Debian package xvfb): ") + m_server.errorString();
        return;
    }
    QByteArray number;
    const QDeadlineTimer deadline(30000);
    // Output is gathered until a newline arrives, the process exits or 30 seconds pass. A number
    // without a newline counts as no number.
    while (!number.contains('\n') && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(200);
        number += m_server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        m_error =
            QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        return;
    }
    // Example: output "99\n" gives the display name ":99".
    m_name = u':' + QString::fromLatin1(number.trimmed());
    QByteArray out;
    // getdisplaygeometry serves only as a probe; its output is not used.
    if (!xdotool({QStringLiteral("getdisplaygeometry")}, &out))
        m_error = QStringLiteral("xdotool cannot use the display (Debian package xdotool): ") + m_lastError;
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QProcessEnvironment VirtualDisplay::environment(QProcessEnvironment env) const
{
    // Forcing xcb and removing the Wayland and X authority settings makes a started Qt program
    // open its windows on this display rather than in the user's session.
    env.insert(QStringLiteral("DISPLAY"), m_name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    return env;
}

// Returns true only when xdotool starts within 10 s, finishes within 20 s and exits normally with
// code 0. out is filled even on a nonzero exit.
bool VirtualDisplay::xdotool(const QStringList& args, QByteArray* out) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    env.remove(QStringLiteral("XAUTHORITY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(10000)) {
        m_lastError = QStringLiteral("xdotool: ") + p.errorString();
        return false;
    }
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
        m_lastError = QStringLiteral("xdotool %1: no answer").arg(args.join(u' '));
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_lastError = QStringLiteral("xdotool %1: exit %2 %3")
                          .arg(args.join(u' '))
                          .arg(p.exitCode())
                          .arg(QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

QStringList VirtualDisplay::visibleWindows(qint64 pid, const QString& title) const
{
    QByteArray out;
    // Exit 1 means "none found"; without --all any one condition would do.
    xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), ExactTitle(title)},
            &out);
    // A failed search leaves out empty and gives an empty list; each output line is one window id
    // as decimal text.
    return QString::fromLatin1(out).split(u'\n', Qt::SkipEmptyParts);
}

qulonglong VirtualDisplay::waitForWindow(qint64 pid, const QString& title, int timeoutMs) const
{
    // Qt may make a window's X window anew right after showing it: a window counts once the
    // same one is seen twice in a row.
    const QDeadlineTimer deadline(timeoutMs);
    QString seen;
    do {
        const QStringList found = visibleWindows(pid, title);
        // Example: polls finding 5, then 7, then 7 return 7, while a window seen only once is
        // never returned. The result is 0 when nothing stable appears before the timeout.
        if (!found.isEmpty() && found.first() == seen)
            return seen.toULongLong();
        seen = found.value(0);
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return 0;
}

bool VirtualDisplay::waitUntilHidden(qulonglong window, qint64 pid, const QString& title, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (!visibleWindows(pid, title).contains(QString::number(window)))
            return true;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

bool VirtualDisplay::focus(qint64 pid, const QString& title) const
{
    // A window made anew between the search and the focus is looked up again.
    const QDeadlineTimer deadline(30000);
    do {
        // Each round gives waitForWindow what remains of the 30-second budget, at least 1 ms, so a
        // window that keeps being replaced still ends within the deadline.
        const qulonglong window = waitForWindow(pid, title, int(std::max<qint64>(deadline.remainingTime(), 1)));
        if (window == 0) {
            m_lastError = QStringLiteral("no visible window \"%1\" of process %2").arg(title).arg(pid);
            return false;
        }
        // --sync waits until the focus has moved; if the window vanished meanwhile, the loop
        // searches again.
        if (xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)}))
            return true;
    } while (!deadline.hasExpired());
    return false;
}

bool VirtualDisplay::keys(qint64 pid, const QString& title, const QStringList& keyNames) const
{
    // Keys are sent only after focusing succeeded; --clearmodifiers keeps held modifier keys from
    // changing them.
    return focus(pid, title)
        && xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                               QStringLiteral("30")}
                   + keyNames);
}

bool VirtualDisplay::type(qint64 pid, const QString& title, const QString& text) const
{
    // The "--" before the text keeps text that starts with a dash from being read as an option.
    return focus(pid, title)
        && xdotool({QStringLiteral("type"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                    QStringLiteral("20"), QStringLiteral("--"), text});
}

} // namespace kvtest
