// Windows, classes, resources, the message queue and the key state of the Win32 layer, over Xlib.
// One top-level X window per HWND holds the menu bar and, once a pixel format is set, the GL child
// window below it. Only top-level windows are supported; child HWNDs, paint messages and WM_CHAR are not.
#include "platform/linux/resources.h"
#include "platform/report_error.h"
#include "platform/linux/x11_internal.h"
#include "platform/linux/x11_menu.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>

#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

struct HWND__ {
    HWND__* next = nullptr;
    bool alive = true;
    WNDPROC proc = nullptr;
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

// Icons and cursors are tokens naming their resource.
struct HICON__ {
    UINT id;
};
struct HCURSOR__ {
    unsigned int shape;
};

namespace {

struct WindowClass {
    WindowClass* next = nullptr;
    std::string name;
    WNDPROC proc = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    UINT menuId = 0;
    ATOM atom = 0;
};

struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState, netWmName, netWmIcon, netWmPid, netWmWindowType,
        netWmWindowTypeNormal, netWorkarea, utf8String, motifWmHints, netWmPing;
};

// Process-wide state. Records are never freed, so stale handles stay safe to look at; everything is
// reachable from here and lives until exit, after the global application object is gone.
struct State {
    bool opened = false;
    Display* dpy = nullptr;
    Atoms atoms{};
    WindowClass* classes = nullptr;
    ATOM nextAtom = 0xC000;
    HWND__* windows = nullptr;
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
};

State& state() {
    static State* s = new State;
    return *s;
}

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

int ReportLostDisplay(Display*) {
    ReportError("X11", "Lost the connection to the display");
    _exit(1);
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

// Windows-1252 to UTF-8; the five unassigned bytes become U+FFFD.
std::string Utf8FromAnsi(const std::string& text) {
    static const unsigned short high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                            0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    for (unsigned char c : text) {
        unsigned code = (c >= 0x80 && c < 0xA0) ? high[c - 0x80] : c;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

void StoreTitle(HWND__* w) {
    State& s = state();
    std::string utf8 = Utf8FromAnsi(w->title);
    XChangeProperty(s.dpy, w->frame, s.atoms.netWmName, s.atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    // WM_NAME is Latin-1: the bytes Windows-1252 adds in 0x80..0x9F have no place there.
    std::string latin1 = w->title;
    for (char& c : latin1) {
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0) {
            c = '?';
        }
    }
    XChangeProperty(s.dpy, w->frame, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
}

void SetIcons(HWND__* w, const WindowClass& c) {
    std::vector<unsigned long> data = c.icon ? res::IconProperty(c.icon->id) : std::vector<unsigned long>{};
    if (c.smallIcon) {
        // The small group adds its pictures only when they differ from the large group's.
        std::vector<unsigned long> small = res::IconProperty(c.smallIcon->id);
        if (small != data) {
            data.insert(data.end(), small.begin(), small.end());
        }
    }
    if (!data.empty()) {
        State& s = state();
        XChangeProperty(s.dpy, w->frame, s.atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    }
}

// Position, size (fixed unless the style has a sizing frame), input and class hints.
void SetWindowHints(Display* dpy, Window frame, const WindowClass& c, DWORD style, int x, int y, int width,
                    int height) {
    XSizeHints* size = XAllocSizeHints();
    // Static gravity: the position is our window's own, and the manager's frame goes around it, as
    // AdjustWindowRectEx's rectangle goes around the client area on Windows.
    size->flags = USPosition | USSize | PPosition | PSize | PWinGravity;
    size->x = x;
    size->y = y;
    size->win_gravity = StaticGravity;
    size->width = width;
    size->height = height;
    if (!(style & WS_THICKFRAME)) {
        size->flags |= PMinSize | PMaxSize;
        size->min_width = size->max_width = width;
        size->min_height = size->max_height = height;
    }
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XClassHint* classHint = XAllocClassHint();
    std::string resName = c.name;
    for (char& ch : resName) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    std::string resClass = c.name;
    classHint->res_name = resName.data();
    classHint->res_class = resClass.data();
    XSetWMProperties(dpy, frame, nullptr, nullptr, nullptr, 0, size, hints, classHint);
    XFree(size);
    XFree(hints);
    XFree(classHint);
}

// Motif hints: move, minimise and close only, so that the frame offers no resize or maximise.
void SetMotifHints(Display* dpy, Window frame, DWORD style) {
    long motif[5] = {1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};
    if (style & WS_MINIMIZEBOX) {
        motif[1] |= 8;
        motif[2] |= 32;
    }
    if (style & WS_THICKFRAME) {
        motif[1] |= 2;
        motif[2] |= 4;
    }
    Atom hints = state().atoms.motifWmHints;
    XChangeProperty(dpy, frame, hints, hints, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif),
                    5);
}

// The protocols the window answers, its process, its type and what its frame offers.
void SetWindowProperties(Display* dpy, Window frame, DWORD style) {
    State& s = state();
    Atom protocols[] = {s.atoms.wmDeleteWindow, s.atoms.netWmPing};
    XSetWMProtocols(dpy, frame, protocols, 2);
    long pid = static_cast<long>(getpid());
    XChangeProperty(dpy, frame, s.atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XChangeProperty(dpy, frame, s.atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&s.atoms.netWmWindowTypeNormal), 1);
    if (!(style & WS_THICKFRAME) || !(style & WS_MAXIMIZEBOX)) {
        SetMotifHints(dpy, frame, style);
    }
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

// WM_STATE as the window manager keeps it: 1 normal, 3 iconic, 0 withdrawn or unknown.
long ReadWmState(HWND__* w) {
    State& s = state();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = 0;
    if (XGetWindowProperty(s.dpy, w->frame, s.atoms.wmState, 0, 2, False, s.atoms.wmState, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count >= 1) {
        value = reinterpret_cast<long*>(data)[0];
    }
    if (data) {
        XFree(data);
    }
    return value;
}

// ---- events --------------------------------------------------------------------------------------------

// WM_PROTOCOLS: the close box becomes WM_CLOSE; a window manager's ping goes back to the root window
// at once, which tells it the program is alive.
void HandleClientMessage(HWND__* w, const XClientMessageEvent& event) {
    State& s = state();
    if (event.message_type != s.atoms.wmProtocols || event.format != 32) {
        return;
    }
    const Atom protocol = static_cast<Atom>(event.data.l[0]);
    if (protocol == s.atoms.wmDeleteWindow) {
        x11Post(MSG{w, WM_CLOSE, 0, 0, 0, {}});
    } else if (protocol == s.atoms.netWmPing) {
        const Window root = DefaultRootWindow(s.dpy);
        XEvent reply;
        reply.xclient = event;
        reply.xclient.window = root;
        XSendEvent(s.dpy, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
        XFlush(s.dpy);
    }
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
    long wmState = ReadWmState(w);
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

void HandleEvent(XEvent& event) {
    State& s = state();
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    for (HWND__* w = s.windows; w; w = w->next) {
        if (w->alive && w->menu && menu::HandleEvent(w->menu, event)) {
            return;
        }
    }
    HWND__* w = ByXWindow(event.xany.window);
    if (!w) {
        return;
    }
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        x11KeyEvent(w, w->menu, event.xkey);
        break;
    case ButtonPress:
        if (w->menu) {
            menu::Close(w->menu);
        }
        break;
    case ClientMessage:
        if (!x11HandleDndEvent(w, w->frame, event)) {
            HandleClientMessage(w, event.xclient);
        }
        break;
    case SelectionNotify:
        x11HandleDndEvent(w, w->frame, event);
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == w->frame) {
            EndWindow(w);
        }
        break;
    case PropertyNotify:
        if (event.xproperty.atom == s.atoms.wmState && event.xproperty.window == w->frame) {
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

void PumpEvents() {
    State& s = state();
    x11ForgetKeymap();
    if (!s.dpy) {
        return;
    }
    while (XPending(s.dpy) > 0) {
        XEvent event;
        XNextEvent(s.dpy, &event);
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

// ---- connection and internal services --------------------------------------------------------------------

Display* x11Display() {
    State& s = state();
    if (s.opened) {
        return s.dpy;
    }
    s.opened = true;
    s.dpy = XOpenDisplay(nullptr);
    if (!s.dpy) {
        const char* name = XDisplayName(nullptr);
        if (*name != '\0') {
            ReportError("X11", "Cannot open display \"%s\"", name);
        } else {
            ReportError("X11", "Cannot open display: DISPLAY is not set");
        }
        return nullptr;
    }
    XSetErrorHandler(IgnoreXError);
    XSetIOErrorHandler(ReportLostDisplay);
    Bool supported = False;
    XkbSetDetectableAutoRepeat(s.dpy, True, &supported);
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "WM_STATE",
                           "_NET_WM_NAME",
                           "_NET_WM_ICON",
                           "_NET_WM_PID",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WORKAREA",
                           "UTF8_STRING",
                           "_MOTIF_WM_HINTS",
                           "_NET_WM_PING"};
    Atom atoms[sizeof(names) / sizeof(names[0])];
    XInternAtoms(s.dpy, const_cast<char**>(names), sizeof(names) / sizeof(names[0]), False, atoms);
    s.atoms = Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4],  atoms[5],
                    atoms[6], atoms[7], atoms[8], atoms[9], atoms[10], atoms[11]};
    return s.dpy;
}

Display* x11OpenedDisplay() {
    return state().dpy;
}

bool x11AnyMenuActive() {
    for (HWND__* w = state().windows; w; w = w->next) {
        if (w->alive && w->menu && menu::IsActive(w->menu)) {
            return true;
        }
    }
    return false;
}

bool x11Post(const MSG& msg) {
    if (msg.hwnd && !Live(msg.hwnd)) {
        return false;
    }
    state().posted.push_back(msg);
    return true;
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
    Display* dpy = state().dpy;
    if (!w || w->client || !dpy) {
        return 0;
    }
    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(dpy, w->frame, visual.visual, AllocNone);
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    int top = w->bar ? menu::kBarHeight : 0;
    w->client = XCreateWindow(dpy, w->frame, 0, top, w->clientWidth > 0 ? w->clientWidth : 1,
                              w->clientHeight > 0 ? w->clientHeight : 1, 0, visual.depth, InputOutput,
                              visual.visual, CWColormap | CWBackPixmap | CWBorderPixel, &attributes);
    if (w->client) {
        XMapWindow(dpy, w->client);
        XFlush(dpy);
    }
    return w->client;
}

// ---- resources -------------------------------------------------------------------------------------------

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) {
        return 0;
    }
    const char* text = res::String(id);
    if (!text) {
        buffer[0] = '\0';
        return 0;
    }
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(bufferMax - 1)) {
        length = static_cast<size_t>(bufferMax - 1);
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
    if (!IS_INTRESOURCE(name) || !res::HasIcon(LOWORD(name))) {
        return nullptr;
    }
    // One token per icon group, kept for the process as a loaded icon is.
    static std::map<UINT, HICON__>* tokens = new std::map<UINT, HICON__>;
    return &tokens->try_emplace(LOWORD(name), HICON__{LOWORD(name)}).first->second;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
    static HCURSOR__ arrow = {XC_left_ptr};
    return name == IDC_ARROW ? &arrow : nullptr;
}

// ---- classes and windows ---------------------------------------------------------------------------------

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
    c->menuId = (wcex->lpszMenuName && IS_INTRESOURCE(wcex->lpszMenuName)) ? LOWORD(wcex->lpszMenuName) : 0;
    c->atom = s.nextAtom++;
    c->next = s.classes;
    s.classes = c;
    return c->atom;
}

int GetSystemMetrics(int index) {
    Display* dpy = x11Display();
    if (!dpy) {
        return 0;
    }
    int screen = DefaultScreen(dpy);
    switch (index) {
    case SM_CXSCREEN:
        return DisplayWidth(dpy, screen);
    case SM_CYSCREEN:
        return DisplayHeight(dpy, screen);
    case SM_CXFULLSCREEN:
    case SM_CYFULLSCREEN: {
        // The work area of the first desktop where the window manager offers one; the caption height
        // is the window manager's and unknown here.
        int size = index == SM_CXFULLSCREEN ? DisplayWidth(dpy, screen) : DisplayHeight(dpy, screen);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy, RootWindow(dpy, screen), state().atoms.netWorkarea, 0, 4, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data && format == 32 && count >= 4) {
            long value = reinterpret_cast<long*>(data)[index == SM_CXFULLSCREEN ? 2 : 3];
            if (value > 0) {
                size = static_cast<int>(value);
            }
        }
        if (data) {
            XFree(data);
        }
        return size;
    }
    default:
        return 0;
    }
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
    int screen = DefaultScreen(dpy);

    auto* w = new HWND__;
    w->proc = c->proc;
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

    XSetWindowAttributes attributes = {};
    attributes.background_pixel = 0xF0F0F0;
    attributes.event_mask =
        KeyPressMask | KeyReleaseMask | ButtonPressMask | StructureNotifyMask | PropertyChangeMask;
    unsigned long mask = CWBackPixel | CWEventMask;
    if (c->cursor) {
        attributes.cursor = XCreateFontCursor(dpy, c->cursor->shape);
        mask |= CWCursor;
    }
    w->frame = XCreateWindow(dpy, RootWindow(dpy, screen), x, y, outerWidth, outerHeight, 0, CopyFromParent,
                             InputOutput, CopyFromParent, mask, &attributes);
    if (!w->frame) {
        ReportError("X11", "Failed to create the window");
        delete w;
        return nullptr;
    }

    SetWindowHints(dpy, w->frame, *c, style, x, y, outerWidth, outerHeight);
    SetWindowProperties(dpy, w->frame, style);
    StoreTitle(w);
    SetIcons(w, *c);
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
    Display* dpy = state().dpy;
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
    XFlush(state().dpy);
    return TRUE;
}

BOOL DestroyWindow(HWND window) {
    HWND__* w = Live(window);
    if (!w) {
        return FALSE;
    }
    EndWindow(w);
    Display* dpy = state().dpy;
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
        StoreTitle(w);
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

// ---- messages --------------------------------------------------------------------------------------------

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) {
        return FALSE;
    }
    State& s = state();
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
    HWND__* w = Live(msg->hwnd);
    return w ? Send(w, msg->message, msg->wParam, msg->lParam) : 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    return 0;
}

void PostQuitMessage(int exitCode) {
    State& s = state();
    s.quitPosted = true;
    s.quitCode = exitCode;
}

HMENU GetMenu(HWND window) {
    HWND__* w = Live(window);
    return w ? w->menu : nullptr;
}
