#pragma once
// Stored colours are BGR integers (0x00BBGGRR) as the old settings and the connection keep them.
// Kept apart from DbColors.h so that layers without data widgets can use it without the dataset.
#include <QColor>

namespace kv {

inline QColor fromBgr(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

} // namespace kv
