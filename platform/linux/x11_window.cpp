// Window classes and windows of the Win32 layer, over Xlib: creation, showing, minimising, the title
// and the end of a window. One top-level X window per HWND holds the menu bar and, once a pixel format
// is set, the GL child window below it. Only top-level windows are supported; child HWNDs, paint
// messages and WM_CHAR are not. The message queue and event dispatch are x11_messages.cpp's.
#include "platform/linux/x11_internal.h"
#include "platform/linux/x11_menu.h"
#include "platform/linux/x11_wm_properties.h"
#include "platform/report_error.h"

#include <string>
#include <strings.h>

struct HWND__ {
    HWND__* next = nullptr;
    bool alive = true;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    Window frame = 0;  // the top-level X window
    Window bar = 0;    // menu bar row, when the window has a menu
    Window client = 0; // GL child window, made by SetPixelFormat
    int clientWidth = 0;
    int clientHeight = 0;
    HMENU menu = nullptr;
    std::string title;
    HDC__ dc;
    bool mapped = false;    // we asked for it to be shown
    bool everShown = false; // the first show sends the first WM_SIZE
    bool minimised = false;
    int ownUnmaps = 0;   // unmaps we caused, not to be read as iconification
    long askedState = 0; // WM_STATE we asked the window manager for and it has not reached yet
    long leftState = 0;  // the WM_STATE that request set out from
};

namespace {

struct WindowClass {
    WindowClass* next = nullptr;
    std::string name;
    WNDPROC proc = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    UINT style = 0;
    UINT menuId = 0;
    ATOM atom = 0;
};

// Records are never freed, so stale handles stay safe to look at; everything is reachable from here and
// lives until exit, after the global application object is gone.
struct State {
    WindowClass* classes = nullptr;
    ATOM nextAtom = 0xC000;
    HWND__* windows = nullptr;
};

State& state() {
    static State* s = new State;
    return *s;
}

HWND__* Live(HWND window) {
    for (HWND__* w = state().windows; w; w = w->next) {
        if (w == window) {
            return w->alive ? w : nullptr;
        }
    }
    return nullptr;
}

HWND__* ByXWindow(Window xw) {
    for (HWND__* w = state().windows; w; w = w->next) {
        if (w->alive && (w->frame == xw || w->bar == xw || w->client == xw)) {
            return w;
        }
    }
    return nullptr;
}

WindowClass* FindClass(LPCSTR name) {
    if (!name) {
        return nullptr;
    }
    for (WindowClass* c = state().classes; c; c = c->next) {
        if (IS_INTRESOURCE(name) ? c->atom == LOWORD(name) : strcasecmp(c->name.c_str(), name) == 0) {
            return c;
        }
    }
    return nullptr;
}

LRESULT Send(HWND__* w, UINT message, WPARAM wParam, LPARAM lParam) {
    return w->proc ? w->proc(w, message, wParam, lParam) : 0;
}

// The menu bar row across the top of the window.
void AddMenuBar(Display* dpy, HWND__* w, int width, int height) {
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = 0xF0F0F0;
    attributes.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask;
    w->bar = XCreateWindow(dpy, w->frame, 0, 0, width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel | CWEventMask, &attributes);
    XMapWindow(dpy, w->bar);
    menu::Attach(w->menu, w, w->bar);
}

// The top-level window on the root, parent of the menu bar and of the GL child.
Window CreateFrame(Display* dpy, const WindowClass& c, int x, int y, int width, int height) {
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = 0xF0F0F0;
    attributes.event_mask =
        KeyPressMask | KeyReleaseMask | ButtonPressMask | StructureNotifyMask | PropertyChangeMask;
    unsigned long mask = CWBackPixel | CWEventMask;
    if (c.cursor) {
        attributes.cursor = XCreateFontCursor(dpy, c.cursor->shape);
        mask |= CWCursor;
    }
    return XCreateWindow(dpy, RootWindow(dpy, DefaultScreen(dpy)), x, y, width, height, 0, CopyFromParent,
                         InputOutput, CopyFromParent, mask, &attributes);
}

void SendSize(HWND__* w, WPARAM kind) {
    int width = kind == SIZE_MINIMIZED ? 0 : w->clientWidth;
    int height = kind == SIZE_MINIMIZED ? 0 : w->clientHeight;
    Send(w, WM_SIZE, kind, MAKELPARAM(width, height));
}

void SetMinimised(HWND__* w, bool minimised) {
    if (w->minimised == minimised) {
        return;
    }
    w->minimised = minimised;
    if (minimised && w->menu) {
        menu::Close(w->menu);
    }
    SendSize(w, minimised ? SIZE_MINIMIZED : SIZE_RESTORED);
}

// The window's end as Win32 reports it, whether DestroyWindow or another client destroyed it: WM_DESTROY,
// after which no call takes the window.
void EndWindow(HWND__* w) {
    if (w->menu) {
        menu::Close(w->menu);
    }
    Send(w, WM_DESTROY, 0, 0);
    w->alive = false;
    if (w->menu) {
        menu::Detach(w->menu);
    }
}

// The window manager changed WM_STATE: iconified or restored from outside becomes WM_SIZE.
void FollowWmState(HWND__* w) {
    long wmState = x11ReadWmState(x11OpenedDisplay(), w->frame);
    // Our own requests already sent their WM_SIZE; the state they set out from is not news. The
    // property is read when its event is handled, so it may already hold a later change from outside.
    if (w->askedState != 0 && (wmState == w->askedState || wmState == w->leftState)) {
        if (wmState == w->askedState) {
            w->askedState = 0;
        }
        return;
    }
    w->askedState = 0;
    if (wmState == IconicState) {
        SetMinimised(w, true);
    } else if (wmState == NormalState) {
        SetMinimised(w, false);
    }
}

void HandleUnmap(HWND__* w) {
    if (w->ownUnmaps > 0) {
        --w->ownUnmaps;
    } else if (w->menu) {
        menu::Close(w->menu);
    }
}

} // namespace

bool x11IsLive(HWND window) {
    return Live(window) != nullptr;
}

UINT x11ClassStyle(HWND window) {
    HWND__* w = Live(window);
    return w ? w->classStyle : 0;
}

HWND x11WindowAt(Window xw) {
    return ByXWindow(xw);
}

LRESULT x11Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND__* w = Live(window);
    return w ? Send(w, message, wParam, lParam) : 0;
}

bool x11OfferToMenus(const XEvent& event) {
    for (HWND__* w = state().windows; w; w = w->next) {
        if (w->alive && w->menu && menu::HandleEvent(w->menu, event)) {
            return true;
        }
    }
    return false;
}

void x11WindowEvent(HWND window, const XEvent& event) {
    HWND__* w = Live(window);
    if (!w) {
        return;
    }
    switch (event.type) {
    case DestroyNotify:
        if (event.xdestroywindow.window == w->frame) {
            EndWindow(w);
        }
        break;
    case PropertyNotify:
        if (event.xproperty.atom == x11Atoms().wmState && event.xproperty.window == w->frame) {
            FollowWmState(w);
        }
        break;
    case UnmapNotify:
        if (event.xunmap.window == w->frame) {
            HandleUnmap(w);
        }
        break;
    default:
        break;
    }
}

bool x11AnyMenuActive() {
    for (HWND__* w = state().windows; w; w = w->next) {
        if (w->alive && w->menu && menu::IsActive(w->menu)) {
            return true;
        }
    }
    return false;
}

Window x11WindowOf(HWND window) {
    HWND__* w = Live(window);
    return w ? w->frame : 0;
}

HDC x11DeviceContextOf(HWND window) {
    HWND__* w = Live(window);
    return w ? &w->dc : nullptr;
}

Window x11DrawableOf(HDC dc) {
    if (!dc) {
        return 0;
    }
    HWND__* w = Live(dc->window);
    return (w && &w->dc == dc) ? w->client : 0;
}

Window x11CreateClientWindow(HWND window, const XVisualInfo& visual) {
    HWND__* w = Live(window);
    Display* dpy = x11OpenedDisplay();
    if (!w || w->client || !dpy) {
        return 0;
    }
    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(dpy, w->frame, visual.visual, AllocNone);
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.event_mask = kClientPointerEvents;
    int top = w->bar ? menu::kBarHeight : 0;
    w->client =
        XCreateWindow(dpy, w->frame, 0, top, w->clientWidth > 0 ? w->clientWidth : 1,
                      w->clientHeight > 0 ? w->clientHeight : 1, 0, visual.depth, InputOutput, visual.visual,
                      CWColormap | CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
    if (w->client) {
        XMapWindow(dpy, w->client);
        XFlush(dpy);
    }
    return w->client;
}

ATOM RegisterClassExA(const WNDCLASSEXA* wcex) {
    State& s = state();
    if (!wcex || wcex->cbSize != sizeof(WNDCLASSEXA) || !wcex->lpfnWndProc || !wcex->lpszClassName ||
        IS_INTRESOURCE(wcex->lpszClassName) || !*wcex->lpszClassName || FindClass(wcex->lpszClassName)) {
        return 0;
    }
    auto* c = new WindowClass;
    c->name = wcex->lpszClassName;
    c->proc = wcex->lpfnWndProc;
    c->icon = wcex->hIcon;
    c->smallIcon = wcex->hIconSm;
    c->cursor = wcex->hCursor;
    c->style = wcex->style;
    c->menuId = (wcex->lpszMenuName && IS_INTRESOURCE(wcex->lpszMenuName)) ? LOWORD(wcex->lpszMenuName) : 0;
    c->atom = s.nextAtom++;
    c->next = s.classes;
    s.classes = c;
    return c->atom;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD, BOOL menu, DWORD) {
    if (!rect) {
        return FALSE;
    }
    // The window manager draws frame and caption outside our window; only the menu bar is ours.
    if (menu) {
        rect->top -= menu::kBarHeight;
    }
    return TRUE;
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuHandle, HINSTANCE, LPVOID) {
    Display* dpy = x11Display();
    if (!dpy) {
        return nullptr;
    }
    WindowClass* c = FindClass(className);
    if (!c || parent) {
        ReportError("X11", c ? "Child windows are not supported" : "Window class not registered");
        return nullptr;
    }
    State& s = state();

    auto* w = new HWND__;
    w->proc = c->proc;
    w->classStyle = c->style;
    w->title = windowName ? windowName : "";
    w->menu = menuHandle ? menuHandle : (c->menuId ? menu::Load(c->menuId) : nullptr);
    w->dc.window = w;
    int outerWidth = width > 0 ? width : 1;
    int outerHeight = height > 0 ? height : 1;
    int barHeight = w->menu ? menu::kBarHeight : 0;
    w->clientWidth = width > 0 ? width : 0;
    w->clientHeight = height - barHeight > 0 ? height - barHeight : 0;
    if (outerHeight < barHeight + 1) {
        outerHeight = barHeight + 1;
    }

    w->frame = CreateFrame(dpy, *c, x, y, outerWidth, outerHeight);
    if (!w->frame) {
        ReportError("X11", "Failed to create the window");
        delete w;
        return nullptr;
    }

    x11SetWindowHints(dpy, w->frame, c->name, style, x, y, outerWidth, outerHeight);
    x11SetWindowProperties(dpy, w->frame, style);
    x11StoreTitle(dpy, w->frame, w->title);
    x11SetIcons(dpy, w->frame, c->icon, c->smallIcon);
    if (w->menu) {
        AddMenuBar(dpy, w, outerWidth, barHeight);
    }

    w->next = s.windows;
    s.windows = w;
    if (style & WS_VISIBLE) {
        ShowWindow(w, SW_SHOW);
    }
    return w;
}

BOOL ShowWindow(HWND window, int showCommand) {
    HWND__* w = Live(window);
    if (!w) {
        return FALSE;
    }
    Display* dpy = x11OpenedDisplay();
    BOOL wasVisible = w->mapped ? TRUE : FALSE;
    switch (showCommand) {
    case SW_HIDE:
        if (w->mapped) {
            w->mapped = false;
            ++w->ownUnmaps;
            XWithdrawWindow(dpy, w->frame, DefaultScreen(dpy));
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        w->leftState = !w->mapped ? WithdrawnState : (w->minimised ? IconicState : NormalState);
        if (!w->mapped) {
            XWMHints hints = {};
            hints.flags = InputHint | StateHint;
            hints.input = True;
            hints.initial_state = IconicState;
            XSetWMHints(dpy, w->frame, &hints);
            XMapWindow(dpy, w->frame);
            w->mapped = true;
        } else {
            XIconifyWindow(dpy, w->frame, DefaultScreen(dpy));
        }
        w->everShown = true;
        w->askedState = IconicState;
        SetMinimised(w, true);
        break;
    default:
        if (!w->mapped || w->minimised) {
            w->leftState = w->mapped ? IconicState : WithdrawnState;
            XMapWindow(dpy, w->frame);
            w->mapped = true;
            w->askedState = NormalState;
        }
        if (!w->everShown) {
            w->everShown = true;
            w->minimised = false;
            SendSize(w, SIZE_RESTORED);
        } else {
            SetMinimised(w, false);
        }
        break;
    }
    XFlush(dpy);
    return wasVisible;
}

BOOL UpdateWindow(HWND window) {
    HWND__* w = Live(window);
    if (!w) {
        return FALSE;
    }
    XFlush(x11OpenedDisplay());
    return TRUE;
}

BOOL DestroyWindow(HWND window) {
    HWND__* w = Live(window);
    if (!w) {
        return FALSE;
    }
    EndWindow(w);
    Display* dpy = x11OpenedDisplay();
    XDestroyWindow(dpy, w->frame);
    XFlush(dpy);
    return TRUE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    HWND__* w = Live(window);
    if (!w) {
        return FALSE;
    }
    // The loop sets the title every frame: only a change goes to the X server.
    const char* newTitle = text ? text : "";
    if (w->title != newTitle) {
        w->title = newTitle;
        x11StoreTitle(x11OpenedDisplay(), w->frame, w->title);
    }
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    HWND__* w = Live(window);
    if (!w || !rect) {
        return FALSE;
    }
    rect->left = 0;
    rect->top = 0;
    rect->right = w->minimised ? 0 : w->clientWidth;
    rect->bottom = w->minimised ? 0 : w->clientHeight;
    return TRUE;
}

HMENU GetMenu(HWND window) {
    HWND__* w = Live(window);
    return w ? w->menu : nullptr;
}
