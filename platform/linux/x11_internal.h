// State shared by the X11 backend files: the display connection, the device-context record, the resource
// tokens and the services the backend files offer one another. Window records stay private to
// x11_window.cpp, the message queue to x11_messages.cpp, menus to the x11_menu files and fonts to
// ft_font.cpp.
#pragma once

#include "platform/linux/win32_api.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

// One per window, made by GetDC and kept for the window's life.
struct HDC__ {
    HWND window = nullptr;
    HGDIOBJ font = nullptr; // selected font; null stands for the context's default font
    int pixelFormat = 0;    // 1-based format index once SetPixelFormat succeeded
};

// Icons and cursors are tokens naming their resource (x11_resources.cpp).
struct HICON__ {
    UINT id;
};
struct HCURSOR__ {
    unsigned int shape;
};

// The atoms the window files use, interned when the connection opens.
struct X11Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState, netWmName, netWmIcon, netWmPid, netWmWindowType,
        netWmWindowTypeNormal, netWorkarea, utf8String, motifWmHints, netWmPing;
};

// The process's X connection, opened on first use; null when no X server can be reached (said once on
// stderr).
Display* x11Display();

// The connection if it is open already, else null; opens nothing.
Display* x11OpenedDisplay();

// The shared atoms; all None before the connection opens.
const X11Atoms& x11Atoms();

// The X window that OpenGL draws into for this device context (the client child window), or 0.
Window x11DrawableOf(HDC dc);

// The top-level X window of a live window, or 0.
Window x11WindowOf(HWND window);

// The window's one device-context record, or null when `window` is not a live window.
HDC x11DeviceContextOf(HWND window);

// Creates the client child window (below the menu bar, client-sized) with the given visual; 0 when the
// window is not live or already has one.
Window x11CreateClientWindow(HWND window, const XVisualInfo& visual);

// True when `window` names a window that DestroyWindow has not ended.
bool x11IsLive(HWND window);

// The CS_ style of a live window's class; 0 for any other handle.
UINT x11ClassStyle(HWND window);

// The live window whose frame, menu bar or client window is `xw`, or null.
HWND x11WindowAt(Window xw);

// Calls the window procedure of a live window; 0 for any other handle.
LRESULT x11Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Offers an event to the menu of every live window; true when a menu took it.
bool x11OfferToMenus(const XEvent& event);

// The events of a window's own top-level X window: its end, WM_STATE changes and unmaps.
void x11WindowEvent(HWND window, const XEvent& event);

// Queues a message as PostMessageA does; false when it names a window that is not live.
bool x11Post(const MSG& msg);

// True while the menu of some window has the keyboard, as in the modal menu loop of Windows.
bool x11AnyMenuActive();

// A key event of `window`, whose menu (or null) sees it first; what the menu leaves becomes a key message.
void x11KeyEvent(HWND window, HMENU menu, XKeyEvent& event);
// The keymap snapshot that GetAsyncKeyState reads is stale from the next message check on.
void x11ForgetKeymap();

// The pointer events a client window selects: the mouse messages come from them.
constexpr long kClientPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
// A pointer event of `window`'s client window becomes its mouse message (x11_mouse.cpp): buttons 1 to 3
// pressed and released, motion, and buttons 4 and 5 pressed as one wheel notch away or toward the user.
void x11PointerEvent(HWND window, const XEvent& event);

// The XDND messages and the selection reply meant for the window (x11_dnd.cpp), whose top-level X
// window is `frame`; false when the event is none of them.
bool x11HandleDndEvent(HWND window, Window frame, XEvent& event);

// The fonts registered (ft_font.cpp), in registration order: files by their canonical paths, font
// memory by names of its own.
std::vector<std::string> x11RegisteredFonts();
