// The menu bar that the layer draws inside a top-level window, and its popups, as the other backend files
// see them (x11_menu.cpp, x11_menu_keys.cpp, x11_menu_drawing.cpp). Private to the X11 backend.
#pragma once

#include "platform/linux/win32_api.h"

#include <X11/Xlib.h>

namespace menu {

// Height of the menu bar row above the client area, in pixels.
constexpr int kBarHeight = 20;

// A menu bar built from menu resource `id`, or null when there is no such resource.
HMENU Load(UINT id);

// Binds the menu to its window: `owner` receives WM_COMMAND, `bar` is the bar's X window.
void Attach(HMENU menu, HWND owner, Window bar);
// Closes any popup and lets the bar go with its window.
void Detach(HMENU menu);

// Leaves menu mode: closes the popup, drops the highlight and the pointer grab.
void Close(HMENU menu);

// True while the bar is highlighted or a popup is open: the menu then takes every key.
bool IsActive(HMENU menu);

// Handles an event for the bar, a popup or the grab; true when the event was the menu's.
bool HandleEvent(HMENU menu, const XEvent& event);
// Offers a key of the owner window to the menu (Alt, F10, mnemonics, arrows); true when consumed.
bool OfferKey(HMENU menu, const XKeyEvent& event);

} // namespace menu
