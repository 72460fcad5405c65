#pragma once
// Helpers around the event loop and windows: the delayed call, the hourglass and
// centring a window.
#include <QObject>

#include <functional>

class QWidget;

namespace kv {

// Calls `call` once, `ms` milliseconds from now, on the GUI thread, after the current
// event is done. Nothing is called when the program is ending by then, nor when
// `context` (a window, usually) has been destroyed in the meantime.
void DelayedCall(int ms, QObject* context, std::function<void()> call);
void DelayedCall(int ms, std::function<void()> call);

// True once the program's event loop is shutting down (set on aboutToQuit).
bool ApplicationTerminating();
// Sets or clears the flag by hand (tests that end a loop and go on).
void SetApplicationTerminating(bool terminating);

// The hourglass cursor for the lifetime of the scope.
class HourglassScope {
public:
    HourglassScope();
    ~HourglassScope();
    HourglassScope(const HourglassScope&) = delete;
    HourglassScope& operator=(const HourglassScope&) = delete;
};

// Sets the hourglass (on) or takes it away again (off).
void Hourglass(bool on);

// Centres the window on its owner window, or on the screen when it has none.
void CenterForm(QWidget* window);

} // namespace kv
