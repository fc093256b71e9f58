// The tool bar's image list: painted icons, drawn when asked for (a few microseconds each).
#pragma once

#include <QIcon>

namespace qor::app {

enum ToolImage : int {
    kImageSave = 0,
    kImageLoad = 1,
    kImageExit = 2,
    kImageSettings = 3,
    kImagePortClosed = 4,
    kImagePortOpen = 5,
    kImageLoggedIn = 6,   // shown on TB_LOG while logged in ("断开")
    kImageLoggedOut = 7,  // shown on TB_LOG while logged out ("注册")
    kToolImageCount = 8,
};

// The icon at index 0..7; an empty icon for any other index.
QIcon ToolImageIcon(int index);

}  // namespace qor::app
