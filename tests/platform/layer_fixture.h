// Windows of the layer for its tests: a recording window procedure, the main window's class and size,
// and a message pump with a bounded wait.
#pragma once

#include <gtest/gtest.h>

#include "platform/platform.h"

#include <chrono>
#include <functional>
#include <vector>

namespace layer {

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message the recording procedure saw, in order; it passes them on to DefWindowProcA.
extern std::vector<Message> received;

// An 800 x 600 client window like the program's, of a class with menu 109 or none, and with
// CS_DBLCLKS when asked; shown when asked.
HWND MakeWindow(bool withMenu, bool show, bool doubleClicks = false);

// Removes and dispatches messages until `done` holds or `timeout` passes; returns `done`'s last value.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(15));

// Whether `received` holds a message of that kind (and, when given, that wParam).
bool Received(UINT message, WPARAM wParam = ~WPARAM(0));

// The WM_SIZE messages received, as (kind, width, height).
std::vector<std::vector<int>> Sizes();

// The window manager's WM_STATE of the window: 1 normal, 3 iconic, 0 none.
long WmState(HWND window);

} // namespace layer
