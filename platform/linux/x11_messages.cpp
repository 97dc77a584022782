// The message queue of the Win32 layer and the dispatch of X events: each goes to a menu, the keyboard,
// the pointer, drag and drop, or the window it names, and what they post waits here for PeekMessageA.
// Window records are x11_window.cpp's.
#include "platform/linux/x11_internal.h"
#include "platform/linux/x11_menu.h"

#include <deque>

namespace {

struct Queue {
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
};

// Lives until exit, after the global application object is gone.
Queue& queue() {
    static Queue* q = new Queue;
    return *q;
}

// WM_PROTOCOLS: the close box becomes WM_CLOSE; a window manager's ping goes back to the root window
// at once, which tells it the program is alive.
void HandleClientMessage(HWND w, const XClientMessageEvent& event) {
    const X11Atoms& atoms = x11Atoms();
    if (event.message_type != atoms.wmProtocols || event.format != 32) {
        return;
    }
    const Atom protocol = static_cast<Atom>(event.data.l[0]);
    if (protocol == atoms.wmDeleteWindow) {
        x11Post(MSG{w, WM_CLOSE, 0, 0, 0, {}});
    } else if (protocol == atoms.netWmPing) {
        Display* dpy = x11OpenedDisplay();
        const Window root = DefaultRootWindow(dpy);
        XEvent reply;
        reply.xclient = event;
        reply.xclient.window = root;
        XSendEvent(dpy, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
        XFlush(dpy);
    }
}

// The pointer in the window itself (the menu bar's events went to the menu): the press that leaves menu
// mode is the menu's; the rest, in the client area, become mouse messages.
void HandlePointer(HWND w, const XEvent& event) {
    HMENU menu = GetMenu(w);
    if (event.type == ButtonPress && menu && menu::IsActive(menu)) {
        menu::Close(menu);
    } else if (event.xany.window == x11DrawableOf(x11DeviceContextOf(w))) {
        x11PointerEvent(w, event);
    }
}

void HandleEvent(XEvent& event) {
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    if (x11OfferToMenus(event)) {
        return;
    }
    HWND w = x11WindowAt(event.xany.window);
    if (!w) {
        return;
    }
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        x11KeyEvent(w, GetMenu(w), event.xkey);
        break;
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
        HandlePointer(w, event);
        break;
    case ClientMessage:
        if (!x11HandleDndEvent(w, x11WindowOf(w), event)) {
            HandleClientMessage(w, event.xclient);
        }
        break;
    case SelectionNotify:
        x11HandleDndEvent(w, x11WindowOf(w), event);
        break;
    case PropertyNotify:
        if (!x11HandleDndEvent(w, x11WindowOf(w), event)) {
            x11WindowEvent(w, event);
        }
        break;
    default:
        x11WindowEvent(w, event);
        break;
    }
}

void PumpEvents() {
    x11ForgetKeymap();
    Display* dpy = x11OpenedDisplay();
    if (!dpy) {
        return;
    }
    while (XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        HandleEvent(event);
    }
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (window && msg.hwnd != window) {
        return false;
    }
    return (filterMin == 0 && filterMax == 0) || (msg.message >= filterMin && msg.message <= filterMax);
}

} // namespace

bool x11Post(const MSG& msg) {
    if (msg.hwnd && !x11IsLive(msg.hwnd)) {
        return false;
    }
    // As on Windows, the pointer's moves merge: of those in a row, only the latest waits.
    std::deque<MSG>& posted = queue().posted;
    if (msg.message == WM_MOUSEMOVE && !posted.empty() && posted.back().message == WM_MOUSEMOVE &&
        posted.back().hwnd == msg.hwnd) {
        posted.back() = msg;
        return true;
    }
    posted.push_back(msg);
    return true;
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) {
        return FALSE;
    }
    Queue& s = queue();
    PumpEvents();
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (Matches(*it, window, filterMin, filterMax)) {
            *msg = *it;
            if (removeFlags & PM_REMOVE) {
                s.posted.erase(it);
            }
            return TRUE;
        }
    }
    // WM_QUIT comes once no other message matches, whatever range the filter asks for.
    if (s.quitPosted) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, 0, {}};
        if (removeFlags & PM_REMOVE) {
            s.quitPosted = false;
        }
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) {
        return 0;
    }
    return x11Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    return 0;
}

void PostQuitMessage(int exitCode) {
    Queue& s = queue();
    s.quitPosted = true;
    s.quitCode = exitCode;
}
