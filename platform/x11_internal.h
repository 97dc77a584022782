// State shared by the X11 backend files: the display connection, the device-context record and the
// few window services the GLX code needs. Window records stay private to x11_window.cpp, menus to
// x11_menu.cpp and fonts to ft_font.cpp.
#pragma once

#include "platform/win32_api.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// One per window, made by GetDC and kept for the window's life.
struct HDC__ {
    HWND window = nullptr;
    HGDIOBJ font = nullptr; // selected font; null stands for the context's default font
    int pixelFormat = 0;    // 1-based format index once SetPixelFormat succeeded
};

// The process's X connection, opened on first use; null when no X server can be reached (said once on
// stderr).
Display* x11Display();

// The X window that OpenGL draws into for this device context (the client child window), or 0.
Window x11DrawableOf(HDC dc);

// The top-level X window of a live window, or 0.
Window x11WindowOf(HWND window);

// The window's one device-context record, or null when `window` is not a live window.
HDC x11DeviceContextOf(HWND window);

// Creates the client child window (below the menu bar, client-sized) with the given visual; 0 when the
// window is not live or already has one.
Window x11CreateClientWindow(HWND window, const XVisualInfo& visual);
