#include "shell/mainform/ActiveWindow.h"

namespace kv::mainform {

TTopBarView TopBarView(const TActiveWindowParts& parts)
{
    TTopBarView v;
    v.windowMenus = parts.anyWindow;
    v.dataToolbar = parts.active && !parts.hideDataToolbar;
    int height = 28;
    if (parts.ownTools && parts.toolPanelHeight > 0)
        height = parts.toolPanelHeight;
    // The data panel needs its two rows whatever the window's own tools ask for.
    v.height = v.dataToolbar ? 56 : height;
    v.print = parts.active && parts.printButton;
    v.tablePrint = parts.active && parts.tablePrint;
    v.launcherDue = !parts.anyWindow && parts.rightsLoaded;
    return v;
}

} // namespace kv::mainform
