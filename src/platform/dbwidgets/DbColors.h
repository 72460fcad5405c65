#pragma once
// Colours of grids and data-aware controls, as BGR integers; fromBgr (BgrColor.h) turns them into QColor.
#include "platform/dataset/Dataset.h"
#include "platform/dbwidgets/BgrColor.h"

namespace kv {

inline constexpr int kGridAlternateColor = 16316664;  // even rows
inline constexpr int kGridFixedColor = 15658734;      // header cells
inline constexpr int kEditingColor = 13303807;
inline constexpr int kInsertingColor = 13828050;
inline constexpr int kDeletingColor = 11184895;
inline constexpr int kSearchingColor = 16777173;

// Background of a data control in the dataset's state; invalid for the window colour.
QColor stateColor(DatasetState state);

// The "dataField" dynamic property that names the column of a data-aware control.
inline constexpr const char* kDataFieldName = "dataField";

} // namespace kv
