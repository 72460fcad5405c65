/*
 * Maps the dataset's editing, inserting and searching states to background colours; any other
 * state gets an invalid colour.
 */
#include "platform/dbwidgets/DbColors.h"

namespace kv {

QColor stateColor(DatasetState state)
{
    switch (state) {
    case DatasetState::Edit: return fromBgr(kEditingColor);
    case DatasetState::Insert: return fromBgr(kInsertingColor);
    case DatasetState::Search: return fromBgr(kSearchingColor);
    default: return {};
    }
}

} // namespace kv
