// A top-level window of the program's own windowing layer for tests that need a real window and
// device context: a plain class (DefWindowProcA), registered once per process.
#pragma once

#include "platform/platform.h"

namespace testx {

// Starts the test X server if needed; a WS_CAPTION window with a width × height client area, shown
// unless `show` is false. Null when it cannot be made.
HWND MakeLayerWindow(const char* title, int width, int height, bool show = true);

} // namespace testx
