#pragma once
// Runs the event loop until a condition holds or the time is up (servers and timers of the
// code under test live in the test's own thread).
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace kvtest {

inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace kvtest
