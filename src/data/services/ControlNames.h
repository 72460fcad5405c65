#pragma once
// Finding the search control of a column inside a search panel.
#include <QString>

class QObject;

namespace kv {

// Dynamic property through which an edit or check box names the column it is bound to.
inline constexpr const char* kDataFieldProperty = "dataField";

// The objectName of the first descendant of `panel` bound to `column` (compared ignoring
// case); empty when none.
QString SearchPanelControlName(const QObject* panel, const QString& column);

} // namespace kv
