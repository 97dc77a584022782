// The demo's main window for the benchmarks: string resources, class, centred 800 x 600 client area with
// the menu, shown. WM_SIZE reaches theApp.Resize.
#pragma once

#include "platform/platform.h"

namespace bench {

// `title` receives string 103 (100 characters). Null when the window cannot be made.
HWND OpenDemoWindow(char* title);

} // namespace bench
