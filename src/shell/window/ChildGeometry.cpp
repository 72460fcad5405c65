/*
 * Computes where MDI business windows go. A new window gets the client area's size less a margin
 * and is parked just above the top edge. When such a window is restored, it moves to the top-left
 * corner. The QMdiSubWindow wrappers read the client size from the MDI viewport and apply these
 * rectangles.
 */
#include "shell/window/ChildGeometry.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace kv {

namespace {
constexpr int kMargin = 100;
constexpr int kMinSide = 100;

QSize clientOf(const QMdiSubWindow* sub) {
    const QMdiArea* mdi = sub ? sub->mdiArea() : nullptr;
    return mdi ? mdi->viewport()->size() : QSize();
}
} // namespace

QRect InitialChildGeometry(const QSize& client) {
    // Example: a 1000×700 client gives 900×600 at (0, −600), and a 150×80 client gives 100×100 at
    // (0, −100).
    const QSize size(std::max(kMinSide, client.width() - kMargin), std::max(kMinSide, client.height() - kMargin));
    return QRect(QPoint(0, -size.height()), size);
}

std::optional<QRect> RestoredChildGeometry(const QRect& current, const QSize& client) {
    // A window whose top is at or below the client's top edge was placed by the user or by Qt, so
    // it keeps its place.
    if (current.top() >= 0)
        return std::nullopt;
    return QRect(QPoint(0, 0), InitialChildGeometry(client).size());
}

void PlaceNewChild(QMdiSubWindow* sub) {
    if (const QSize client = clientOf(sub); client.isValid())
        sub->setGeometry(InitialChildGeometry(client));
}

void PlaceRestoredChild(QMdiSubWindow* sub) {
    const QSize client = clientOf(sub);
    // Without an MDI area the size is invalid and nothing moves; minimised and maximised windows
    // are left to Qt.
    if (!client.isValid() || (sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    if (const auto target = RestoredChildGeometry(sub->geometry(), client))
        sub->setGeometry(*target);
}

} // namespace kv
