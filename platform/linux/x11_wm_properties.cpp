// What a top-level window tells the window manager (its title, icons, size and class hints, the
// protocols it answers, the frame it wants) and the WM_STATE read back. The window records are
// x11_window.cpp's.
#include "platform/linux/x11_wm_properties.h"

#include "platform/linux/resources.h"

#include <X11/Xatom.h>

#include <cctype>
#include <unistd.h>
#include <vector>

namespace {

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
    Atom hints = x11Atoms().motifWmHints;
    XChangeProperty(dpy, frame, hints, hints, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif),
                    5);
}

} // namespace

void x11StoreTitle(Display* dpy, Window frame, const std::string& title) {
    const X11Atoms& atoms = x11Atoms();
    std::string utf8 = Utf8FromAnsi(title);
    XChangeProperty(dpy, frame, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    // WM_NAME is Latin-1: the bytes Windows-1252 adds in 0x80..0x9F have no place there.
    std::string latin1 = title;
    for (char& c : latin1) {
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0) {
            c = '?';
        }
    }
    XChangeProperty(dpy, frame, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
}

void x11SetIcons(Display* dpy, Window frame, HICON icon, HICON smallIcon) {
    std::vector<unsigned long> data = icon ? res::IconProperty(icon->id) : std::vector<unsigned long>{};
    if (smallIcon) {
        // The small group adds its pictures only when they differ from the large group's.
        std::vector<unsigned long> small = res::IconProperty(smallIcon->id);
        if (small != data) {
            data.insert(data.end(), small.begin(), small.end());
        }
    }
    if (!data.empty()) {
        XChangeProperty(dpy, frame, x11Atoms().netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    }
}

void x11SetWindowHints(Display* dpy, Window frame, const std::string& className, DWORD style, int x, int y,
                       int width, int height) {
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
    std::string resName = className;
    for (char& ch : resName) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    std::string resClass = className;
    classHint->res_name = resName.data();
    classHint->res_class = resClass.data();
    XSetWMProperties(dpy, frame, nullptr, nullptr, nullptr, 0, size, hints, classHint);
    XFree(size);
    XFree(hints);
    XFree(classHint);
}

void x11SetWindowProperties(Display* dpy, Window frame, DWORD style) {
    const X11Atoms& atoms = x11Atoms();
    Atom protocols[] = {atoms.wmDeleteWindow, atoms.netWmPing};
    XSetWMProtocols(dpy, frame, protocols, 2);
    long pid = static_cast<long>(getpid());
    XChangeProperty(dpy, frame, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XChangeProperty(dpy, frame, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atoms.netWmWindowTypeNormal), 1);
    if (!(style & WS_THICKFRAME) || !(style & WS_MAXIMIZEBOX)) {
        SetMotifHints(dpy, frame, style);
    }
}

long x11ReadWmState(Display* dpy, Window frame) {
    const X11Atoms& atoms = x11Atoms();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = 0;
    if (XGetWindowProperty(dpy, frame, atoms.wmState, 0, 2, False, atoms.wmState, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count >= 1) {
        value = reinterpret_cast<long*>(data)[0];
    }
    if (data) {
        XFree(data);
    }
    return value;
}
