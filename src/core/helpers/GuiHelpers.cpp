#include "core/helpers/GuiHelpers.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace kv {

namespace {

bool g_terminating = false;
bool g_hourglass = false;

// Marks the program as ending as soon as quitting is asked for, not only once the
// event loop has wound down, so calls still queued behind the request stay silent.
class QuitWatcher final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
            g_terminating = true;
        return false;
    }
};

void WatchForQuit()
{
    static bool connected = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (connected || !app)
        return;
    connected = true;
    app->installEventFilter(new QuitWatcher(app));
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { g_terminating = true; });
}

} // namespace

bool ApplicationTerminating()
{
    return g_terminating || QCoreApplication::closingDown();
}

void SetApplicationTerminating(bool terminating)
{
    g_terminating = terminating;
}

void DelayedCall(int ms, QObject* context, std::function<void()> call)
{
    WatchForQuit();
    QObject* target = context ? context : QCoreApplication::instance();
    // The timer belongs to the target: when a window is gone, so is its call.
    QTimer::singleShot(qMax(ms, 0), target, [call = std::move(call)] {
        if (!ApplicationTerminating())
            call();
    });
}

void DelayedCall(int ms, std::function<void()> call)
{
    DelayedCall(ms, nullptr, std::move(call));
}

HourglassScope::HourglassScope()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

HourglassScope::~HourglassScope()
{
    QApplication::restoreOverrideCursor();
}

void Hourglass(bool on)
{
    if (on == g_hourglass)
        return;
    g_hourglass = on;
    if (on)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

void CenterForm(QWidget* window)
{
    if (!window)
        return;
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QRect area;
    if (owner && owner != window)
        area = owner->frameGeometry();
    else if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    else
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

} // namespace kv
