#pragma once
// Size and place of business windows inside the main window's MDI client area.
#include <QRect>
#include <QSize>

#include <optional>

class QMdiSubWindow;

namespace kv {

// A new window: the client size minus 100 each way (never below 100), placed just above the
// top edge, out of sight, until it is maximised.
QRect InitialChildGeometry(const QSize& client);

// Where a window goes when it is restored: one that sits above the top edge moves to 0,0 with
// the initial size; any other keeps its place (no value).
std::optional<QRect> RestoredChildGeometry(const QRect& current, const QSize& client);

// Gives a sub window of an MDI area its initial geometry.
void PlaceNewChild(QMdiSubWindow* sub);

// Applies RestoredChildGeometry to a sub window in normal state.
void PlaceRestoredChild(QMdiSubWindow* sub);

} // namespace kv
