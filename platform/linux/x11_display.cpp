// The X connection of the Win32 layer: opened on first use with the atoms the window files share, the
// error handlers, and the screen's metrics. Windows, menus and the message queue are elsewhere.
#include "platform/linux/x11_internal.h"
#include "platform/report_error.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <unistd.h>

namespace {

struct Connection {
    bool opened = false;
    Display* dpy = nullptr;
    X11Atoms atoms{};
};

// Lives until exit, after the global application object is gone.
Connection& connection() {
    static Connection* c = new Connection;
    return *c;
}

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

int ReportLostDisplay(Display*) {
    ReportError("X11", "Lost the connection to the display");
    _exit(1);
}

} // namespace

Display* x11Display() {
    Connection& s = connection();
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
    s.atoms = X11Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4],  atoms[5],
                       atoms[6], atoms[7], atoms[8], atoms[9], atoms[10], atoms[11]};
    return s.dpy;
}

Display* x11OpenedDisplay() {
    return connection().dpy;
}

const X11Atoms& x11Atoms() {
    return connection().atoms;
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
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        // Windows' default: a second press within 2 pixels of the first either way.
        return 4;
    case SM_CXFULLSCREEN:
    case SM_CYFULLSCREEN: {
        // The work area of the first desktop where the window manager offers one; the caption height
        // is the window manager's and unknown here.
        int size = index == SM_CXFULLSCREEN ? DisplayWidth(dpy, screen) : DisplayHeight(dpy, screen);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy, RootWindow(dpy, screen), x11Atoms().netWorkarea, 0, 4, False, XA_CARDINAL,
                               &type, &format, &count, &after, &data) == Success &&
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
