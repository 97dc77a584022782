// State shared by the X11 backend files: the display connection and the device-context record.
// Window records and menus stay private to x11_window.cpp; fonts private to ft_font.cpp.
#pragma once

#include "platform/win32_api.h"

#include <X11/Xlib.h>

// One per window, made by GetDC and kept for the window's life.
struct HDC__ {
    HWND window = nullptr;
    HGDIOBJ font = nullptr; // selected font; null stands for the context's default font
};

// The process's X connection, opened on first use; null when no X server can be reached.
Display* x11Display();

// The X window that OpenGL draws into for this device context (the client child window), or 0.
Window x11DrawableOf(HDC dc);
