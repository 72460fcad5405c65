/*
 * Turns SIGTERM, SIGINT and SIGHUP into one call of onQuit on the thread of `context`. The handler
 * writes the signal number as a single byte into one end of a non-blocking socket pair. A
 * QSocketNotifier on the other end wakes the event loop, and its slot drains every pending byte
 * before calling onQuit once. The pair is created only on the first install, and
 * ReassertQuitSignals re-registers the handlers only after that install.
 */
#include "core/QuitSignals.h"

#include "core/Log.h"

#include <QObject>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kv {

#ifdef Q_OS_UNIX
namespace {

// Index 0 is the end the handler writes to and index 1 the end the notifier reads from; both stay
// -1 until socketpair succeeds.
int g_signalFds[2] = {-1, -1};

extern "C" void QuitSignalHandler(int signo)
{
    const char byte = char(signo);
    // Only async-signal-safe calls here; a full pipe means a quit is pending already.
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &byte, 1);
}

void SetHandlers()
{
    struct sigaction sa = {};
    sa.sa_handler = QuitSignalHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int signo : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signo, &sa, nullptr);
}

} // namespace

void InstallQuitOnSignals(QObject* context, std::function<void()> onQuit)
{
    if (g_signalFds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalFds) != 0) {
        WriteLogAs(QStringLiteral("QuitSignals"), QStringLiteral("socketpair failed; signals keep their default handling"), LogKind::Warning);
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onQuit = std::move(onQuit)] {
        char byte = 0;
        bool received = false;
        while (::read(g_signalFds[1], &byte, 1) == 1)
            received = true;
        if (!received)
            return;
        WriteLogAs(QStringLiteral("QuitSignals"), QStringLiteral("Signal %1: program ends").arg(int(byte)));
        onQuit();
    });
    SetHandlers();
}

void ReassertQuitSignals()
{
    if (g_signalFds[0] >= 0) // installed
        SetHandlers();
}
#else
void InstallQuitOnSignals(QObject*, std::function<void()>) {}
void ReassertQuitSignals() {}
#endif

} // namespace kv
