// What a top-level window tells the window manager, and the WM_STATE it keeps (x11_wm_properties.cpp).
// Private to the X11 backend.
#pragma once

#include "platform/linux/x11_internal.h"

#include <string>

// _NET_WM_NAME in UTF-8 and WM_NAME in Latin-1 from a Windows-1252 title.
void x11StoreTitle(Display* dpy, Window frame, const std::string& title);
// _NET_WM_ICON from the large and small icon groups (either may be null).
void x11SetIcons(Display* dpy, Window frame, HICON icon, HICON smallIcon);
// Position, size (fixed unless the style has a sizing frame), input and class hints.
void x11SetWindowHints(Display* dpy, Window frame, const std::string& className, DWORD style, int x, int y,
                       int width, int height);
// The protocols the window answers, its process, its type and what its frame offers.
void x11SetWindowProperties(Display* dpy, Window frame, DWORD style);
// WM_STATE as the window manager keeps it: 1 normal, 3 iconic, 0 withdrawn or unknown.
long x11ReadWmState(Display* dpy, Window frame);
