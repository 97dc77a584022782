// Menu records built from the menu resources, the Win32 menu-state functions, and menu mode: the bar
// highlighted or a popup open, popups as override-redirect windows under a pointer grab, and the pointer
// on them. Items are plain command items (no separators, submenus, greyed or owner-drawn items). The
// keyboard is x11_menu_keys.cpp's, the drawing x11_menu_drawing.cpp's.
#include "platform/linux/fontconfig_loading.h"
#include "platform/linux/resources.h"
#include "platform/linux/x11_internal.h"
#include "platform/linux/x11_menu_record.h"

namespace {

using namespace menu;

HMENU__::Item* FindItem(HMENU menu, UINT id) {
    if (!menu) {
        return nullptr;
    }
    for (HMENU__::Popup& popup : menu->popups) {
        for (HMENU__::Item& item : popup.items) {
            if (item.id == id) {
                return &item;
            }
        }
    }
    return nullptr;
}

void ClosePopup(HMENU m) {
    if (m->popupDraw) {
        XftDrawDestroy(m->popupDraw);
        m->popupDraw = nullptr;
    }
    if (m->popupGc) {
        XFreeGC(m->dpy, m->popupGc);
        m->popupGc = nullptr;
    }
    if (m->popup) {
        XDestroyWindow(m->dpy, m->popup);
        m->popup = 0;
    }
    if (m->grabbed) {
        XUngrabPointer(m->dpy, CurrentTime);
        m->grabbed = false;
    }
    m->open = -1;
    m->popupHot = -1;
}

int BarItemAt(HMENU m, int x, int y) {
    if (y < 0 || y >= menu::kBarHeight) {
        return -1;
    }
    for (size_t i = 0; i < m->popups.size(); ++i) {
        if (x >= m->popups[i].x && x < m->popups[i].x + m->popups[i].width) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int PopupItemAt(HMENU m, int rootX, int rootY) {
    if (m->open < 0 || rootX < m->popupX || rootX >= m->popupX + m->popupW) {
        return -1;
    }
    int row = (rootY - m->popupY - 2);
    if (row < 0) {
        return -1;
    }
    row /= kItemHeight;
    return row < static_cast<int>(m->popups[m->open].items.size()) ? row : -1;
}

// Pointer events on the bar, and every pointer event while the grab lasts, in root coordinates.
void HandlePointer(HMENU m, int type, int rootX, int rootY) {
    int barItem = BarItemAt(m, rootX - m->barRootX, rootY - m->barRootY);
    int popupItem = PopupItemAt(m, rootX, rootY);
    switch (type) {
    case ButtonPress:
        m->altAlone = false;
        if (barItem >= 0) {
            if (barItem == m->open) {
                menu::Close(m);
            } else {
                OpenPopup(m, barItem, false);
            }
        } else if (popupItem < 0 && !(m->open >= 0 && rootX >= m->popupX && rootX < m->popupX + m->popupW &&
                                      rootY >= m->popupY && rootY < m->popupY + m->popupH)) {
            menu::Close(m);
        }
        break;
    case ButtonRelease:
        if (popupItem >= 0) {
            Choose(m, popupItem);
        }
        break;
    case MotionNotify:
        if (m->open >= 0 && barItem >= 0 && barItem != m->open) {
            OpenPopup(m, barItem, false);
        } else if (m->open >= 0 && popupItem >= 0 && popupItem != m->popupHot) {
            // Only the pointer over an item moves the highlight, so that a keyboard-opened popup keeps
            // its item while the pointer rests elsewhere.
            m->popupHot = popupItem;
            DrawPopup(m);
        }
        break;
    default:
        break;
    }
}

} // namespace

namespace menu {

void OpenPopup(HMENU m, int index, bool highlightFirst) {
    if (!m->bar || index < 0 || index >= static_cast<int>(m->popups.size())) {
        return;
    }
    ClosePopup(m);
    Display* dpy = m->dpy;
    int screen = DefaultScreen(dpy);
    const HMENU__::Popup& p = m->popups[index];
    Window child;
    XTranslateCoordinates(dpy, m->bar, RootWindow(dpy, screen), 0, 0, &m->barRootX, &m->barRootY, &child);
    m->popupW = p.popupWidth;
    m->popupH = 4 + static_cast<int>(p.items.size()) * kItemHeight;
    m->popupX = m->barRootX + p.x;
    m->popupY = m->barRootY + menu::kBarHeight;
    // Keep the popup on the screen, above the bar when there is no room below.
    if (m->popupX + m->popupW > DisplayWidth(dpy, screen)) {
        m->popupX = DisplayWidth(dpy, screen) - m->popupW;
    }
    if (m->popupX < 0) {
        m->popupX = 0;
    }
    if (m->popupY + m->popupH > DisplayHeight(dpy, screen)) {
        m->popupY = m->barRootY - m->popupH;
    }

    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    attributes.background_pixel = kPopupColour;
    attributes.event_mask = ExposureMask;
    attributes.save_under = True;
    m->popup = XCreateWindow(dpy, RootWindow(dpy, screen), m->popupX, m->popupY, m->popupW, m->popupH, 0,
                             CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixel | CWEventMask | CWSaveUnder, &attributes);
    m->popupDraw = XftDrawCreate(dpy, m->popup, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen));
    m->popupGc = XCreateGC(dpy, m->popup, 0, nullptr);
    XSetLineAttributes(dpy, m->popupGc, 2, LineSolid, CapButt, JoinMiter);
    XMapRaised(dpy, m->popup);

    // Clicks anywhere now belong to the menu, reported to the bar in root coordinates.
    m->grabbed = XGrabPointer(dpy, m->bar, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                              GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    m->open = index;
    m->hot = index;
    m->popupHot = highlightFirst && !p.items.empty() ? 0 : -1;
    DrawBar(m);
    DrawPopup(m);
}

void Choose(HMENU m, int item) {
    UINT id = m->popups[m->open].items[item].id;
    HWND owner = m->owner;
    menu::Close(m);
    x11Post(MSG{owner, WM_COMMAND, id, 0, 0, {}});
}

void HighlightBar(HMENU m, int index) {
    ClosePopup(m);
    m->hot = index;
    DrawBar(m);
}

HMENU Load(UINT id) {
    const res::MenuTemplate* source = res::Menu(id);
    if (!source) {
        return nullptr;
    }
    // The bar will want its font: fontconfig sets itself up meanwhile, alongside the rest of the window's
    // creation and the GL driver's load.
    fontconfig::StartLoading();
    auto* m = new HMENU__;
    for (size_t p = 0; p < source->count; ++p) {
        HMENU__::Popup popup{Label(source->popups[p].text), {}};
        for (size_t i = 0; i < source->popups[p].count; ++i) {
            popup.items.push_back({Label(source->popups[p].items[i].text), source->popups[p].items[i].id, 0});
        }
        m->popups.push_back(popup);
    }
    return m;
}

void Attach(HMENU m, HWND owner, Window bar) {
    Display* dpy = x11Display();
    m->owner = owner;
    m->dpy = dpy;
    m->bar = bar;
    XWindowAttributes attributes;
    m->barWidth = XGetWindowAttributes(dpy, bar, &attributes) ? attributes.width : 0;
    int screen = DefaultScreen(dpy);
    m->barDraw = XftDrawCreate(dpy, bar, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen));
    // The font is opened and the items measured only when the bar first needs them, after the GL
    // driver has loaded.
    m->laidOut = false;
}

void Detach(HMENU m) {
    Close(m);
    if (m->barDraw) {
        // Xft is not used while fontconfig may still be setting up.
        fontconfig::WaitUntilLoaded();
        XftDrawDestroy(m->barDraw);
        m->barDraw = nullptr;
    }
    m->owner = nullptr;
    m->bar = 0;
}

void Close(HMENU m) {
    if (!m || !m->dpy) {
        return;
    }
    bool wasActive = m->hot >= 0;
    ClosePopup(m);
    m->hot = -1;
    m->altAlone = false;
    if (wasActive) {
        DrawBar(m);
    }
}

bool IsActive(HMENU m) {
    return m && m->hot >= 0;
}

bool HandleEvent(HMENU m, const XEvent& event) {
    if (!m->bar) {
        return false;
    }
    Window window = event.xany.window;
    if (window == m->popup && m->popup) {
        if (event.type == Expose && event.xexpose.count == 0) {
            DrawPopup(m);
        }
        return true;
    }
    if (window != m->bar) {
        return false;
    }
    LayOut(m);
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0) {
            DrawBar(m);
        }
        break;
    case ButtonPress:
    case ButtonRelease:
        if (event.xbutton.button == Button1) {
            if (!m->grabbed) {
                m->barRootX = event.xbutton.x_root - event.xbutton.x;
                m->barRootY = event.xbutton.y_root - event.xbutton.y;
            }
            HandlePointer(m, event.type, event.xbutton.x_root, event.xbutton.y_root);
        } else if (event.type == ButtonPress && m->grabbed) {
            Close(m);
        }
        break;
    case MotionNotify:
        if (m->grabbed) {
            HandlePointer(m, MotionNotify, event.xmotion.x_root, event.xmotion.y_root);
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace menu

UINT GetMenuState(HMENU m, UINT id, UINT flags) {
    HMENU__::Item* item = flags == MF_BYCOMMAND ? FindItem(m, id) : nullptr;
    return item ? item->state : static_cast<UINT>(-1);
}

DWORD CheckMenuItem(HMENU m, UINT id, UINT check) {
    HMENU__::Item* item = FindItem(m, id);
    if (!item || (check & ~MF_CHECKED) != MF_BYCOMMAND) {
        return static_cast<DWORD>(-1);
    }
    DWORD previous = item->state & MF_CHECKED;
    item->state = (item->state & ~MF_CHECKED) | (check & MF_CHECKED);
    DrawPopup(m);
    return previous;
}
