// Menu records, the Win32 menu-state functions, and the menu bar the layer draws with Xft: popups are
// override-redirect windows under a pointer grab. Menus are built only from resources; items are plain
// command items (no separators, submenus, greyed or owner-drawn items).
#include "platform/linux/x11_menu.h"

#include "platform/linux/fontconfig_loading.h"
#include "platform/linux/resources.h"
#include "platform/linux/x11_internal.h"

#include <X11/Xft/Xft.h>
#include <X11/keysym.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// A menu text without its '&', and the index of the letter that followed it.
struct Label {
    std::string text;
    int mnemonic = -1;

    explicit Label(const char* source) {
        for (const char* p = source; *p; ++p) {
            if (*p == '&' && p[1] != '\0') {
                ++p;
                if (*p != '&' && mnemonic < 0) {
                    mnemonic = static_cast<int>(text.size());
                }
            }
            text += *p;
        }
    }
    bool Answers(KeySym sym) const {
        return mnemonic >= 0 && sym < 0x80 &&
               std::tolower(static_cast<unsigned char>(text[mnemonic])) == static_cast<int>(sym);
    }
};

constexpr int kBarPadding = 7;    // left and right of a bar item's text
constexpr int kItemHeight = 22;   // a popup item's row
constexpr int kCheckGutter = 26;  // left of a popup item's text, where the check mark goes
constexpr int kItemRightPad = 28; // right of a popup item's text
constexpr int kPopupMinWidth = 110;

constexpr unsigned kBarColour = 0xF0F0F0;
constexpr unsigned kPopupColour = 0xF2F2F2;
constexpr unsigned kBorderColour = 0x979797;
constexpr unsigned kHighlightColour = 0x0078D7;

// The font and colours of every menu, made once.
struct Look {
    XftFont* font = nullptr;
    XftColor text{}, highlightText{}, bar{}, popup{}, border{}, highlight{};
};

XftColor MakeColour(Display* dpy, unsigned rgb) {
    XRenderColor value = {static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257),
                          static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257),
                          static_cast<unsigned short>((rgb & 0xFF) * 257), 0xFFFF};
    XftColor colour{};
    int screen = DefaultScreen(dpy);
    XftColorAllocValue(dpy, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen), &value, &colour);
    return colour;
}

const Look& look(Display* dpy) {
    static Look* l = nullptr;
    if (!l) {
        l = new Look;
        fontconfig::WaitUntilLoaded();
        l->font = XftFontOpenName(dpy, DefaultScreen(dpy), "sans-serif:pixelsize=12");
        l->text = MakeColour(dpy, 0x000000);
        l->highlightText = MakeColour(dpy, 0xFFFFFF);
        l->bar = MakeColour(dpy, kBarColour);
        l->popup = MakeColour(dpy, kPopupColour);
        l->border = MakeColour(dpy, kBorderColour);
        l->highlight = MakeColour(dpy, kHighlightColour);
    }
    return *l;
}

int TextWidth(Display* dpy, const std::string& text, size_t length) {
    const Look& l = look(dpy);
    if (!l.font || length == 0) {
        return 0;
    }
    XGlyphInfo extents;
    XftTextExtents8(dpy, l.font, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(length),
                    &extents);
    return extents.xOff;
}

} // namespace

struct HMENU__ {
    struct Item {
        Label label;
        UINT id;
        UINT state;
    };
    struct Popup {
        Label label;
        std::vector<Item> items;
        int x = 0;     // left edge in the bar
        int width = 0; // width in the bar
        int popupWidth = 0;
    };
    std::vector<Popup> popups;
    HWND owner = nullptr;
    Display* dpy = nullptr;
    Window bar = 0;
    int barWidth = 0;
    XftDraw* barDraw = nullptr;
    bool laidOut = false; // the items' places and widths, measured at the first event

    int hot = -1;      // highlighted bar item
    int open = -1;     // popup shown
    int popupHot = -1; // highlighted item of the open popup
    Window popup = 0;
    XftDraw* popupDraw = nullptr;
    GC popupGc = nullptr;
    int popupX = 0, popupY = 0, popupW = 0, popupH = 0; // root coordinates
    int barRootX = 0, barRootY = 0;
    bool grabbed = false;
    bool altAlone = false; // Alt is down and nothing else happened since
};

namespace {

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

void DrawLabel(HMENU m, XftDraw* draw, const Label& label, int x, int top, int height, bool highlighted) {
    const Look& l = look(m->dpy);
    if (!l.font) {
        return;
    }
    const XftColor& colour = highlighted ? l.highlightText : l.text;
    int baseline = top + (height - (l.font->ascent + l.font->descent)) / 2 + l.font->ascent;
    XftDrawString8(draw, &colour, l.font, x, baseline, reinterpret_cast<const FcChar8*>(label.text.data()),
                   static_cast<int>(label.text.size()));
    if (label.mnemonic >= 0) {
        int from = TextWidth(m->dpy, label.text, label.mnemonic);
        int to = TextWidth(m->dpy, label.text, label.mnemonic + 1);
        XftDrawRect(draw, &colour, x + from, baseline + 2, to - from, 1);
    }
}

// The bar items' places and widths, and each popup's width, from the font's text widths.
void LayOut(HMENU m) {
    if (m->laidOut) {
        return;
    }
    m->laidOut = true;
    int x = 0;
    for (HMENU__::Popup& p : m->popups) {
        p.x = x;
        p.width = TextWidth(m->dpy, p.label.text, p.label.text.size()) + 2 * kBarPadding;
        x += p.width;
        p.popupWidth = kPopupMinWidth;
        for (const HMENU__::Item& item : p.items) {
            int width =
                kCheckGutter + TextWidth(m->dpy, item.label.text, item.label.text.size()) + kItemRightPad;
            if (width > p.popupWidth) {
                p.popupWidth = width;
            }
        }
    }
}

void DrawBar(HMENU m) {
    if (!m->barDraw) {
        return;
    }
    LayOut(m);
    const Look& l = look(m->dpy);
    XftDrawRect(m->barDraw, &l.bar, 0, 0, m->barWidth, menu::kBarHeight);
    for (size_t i = 0; i < m->popups.size(); ++i) {
        const HMENU__::Popup& p = m->popups[i];
        bool highlighted = m->hot == static_cast<int>(i);
        if (highlighted) {
            XftDrawRect(m->barDraw, &l.highlight, p.x, 1, p.width, menu::kBarHeight - 2);
        }
        DrawLabel(m, m->barDraw, p.label, p.x + kBarPadding, 0, menu::kBarHeight, highlighted);
    }
    XFlush(m->dpy);
}

void DrawPopup(HMENU m) {
    if (!m->popupDraw || m->open < 0) {
        return;
    }
    const Look& l = look(m->dpy);
    const HMENU__::Popup& p = m->popups[m->open];
    XftDrawRect(m->popupDraw, &l.border, 0, 0, m->popupW, m->popupH);
    XftDrawRect(m->popupDraw, &l.popup, 1, 1, m->popupW - 2, m->popupH - 2);
    for (size_t i = 0; i < p.items.size(); ++i) {
        const HMENU__::Item& item = p.items[i];
        int top = 2 + static_cast<int>(i) * kItemHeight;
        bool highlighted = m->popupHot == static_cast<int>(i);
        if (highlighted) {
            XftDrawRect(m->popupDraw, &l.highlight, 2, top, m->popupW - 4, kItemHeight);
        }
        if (item.state & MF_CHECKED) {
            // A tick drawn as two strokes, so that it needs no particular glyph.
            int mid = top + kItemHeight / 2;
            XPoint tick[] = {{8, static_cast<short>(mid)},
                             {11, static_cast<short>(mid + 3)},
                             {17, static_cast<short>(mid - 4)}};
            XSetForeground(m->dpy, m->popupGc, highlighted ? 0xFFFFFF : 0x000000);
            XDrawLines(m->dpy, m->popup, m->popupGc, tick, 3, CoordModeOrigin);
        }
        DrawLabel(m, m->popupDraw, item.label, kCheckGutter, top, kItemHeight, highlighted);
    }
    XFlush(m->dpy);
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

void HighlightBar(HMENU m, int index) {
    ClosePopup(m);
    m->hot = index;
    DrawBar(m);
}

int MnemonicPopup(HMENU m, KeySym sym) {
    for (size_t i = 0; i < m->popups.size(); ++i) {
        if (m->popups[i].label.Answers(sym)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int MnemonicItem(const HMENU__::Popup& p, KeySym sym) {
    for (size_t i = 0; i < p.items.size(); ++i) {
        if (p.items[i].label.Answers(sym)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The keypad's arrows and Enter act as the main block's.
KeySym MainBlockKey(KeySym sym) {
    switch (sym) {
    case XK_KP_Up:
        return XK_Up;
    case XK_KP_Down:
        return XK_Down;
    case XK_KP_Left:
        return XK_Left;
    case XK_KP_Right:
        return XK_Right;
    case XK_KP_Enter:
        return XK_Return;
    default:
        return sym;
    }
}

int Wrap(int index, int count) {
    return count > 0 ? (index % count + count) % count : -1;
}

// A key while a popup is open: move in it, go to the next popup, choose, or back to the bar.
void PopupKey(HMENU m, KeySym sym) {
    const HMENU__::Popup& p = m->popups[m->open];
    int count = static_cast<int>(m->popups.size());
    int items = static_cast<int>(p.items.size());
    switch (sym) {
    case XK_Up:
        m->popupHot = Wrap(m->popupHot < 0 ? 0 : m->popupHot - 1, items);
        DrawPopup(m);
        break;
    case XK_Down:
        m->popupHot = Wrap(m->popupHot + 1, items);
        DrawPopup(m);
        break;
    case XK_Left:
        OpenPopup(m, Wrap(m->open - 1, count), true);
        break;
    case XK_Right:
        OpenPopup(m, Wrap(m->open + 1, count), true);
        break;
    case XK_Return:
        if (m->popupHot >= 0) {
            Choose(m, m->popupHot);
        }
        break;
    case XK_Escape:
        // The first Esc closes the popup and leaves its bar item highlighted.
        HighlightBar(m, m->open);
        break;
    default: {
        int item = MnemonicItem(p, sym);
        if (item >= 0) {
            Choose(m, item);
        }
        break;
    }
    }
}

// A key while the bar is highlighted and no popup is open.
void BarKey(HMENU m, KeySym sym) {
    int count = static_cast<int>(m->popups.size());
    switch (sym) {
    case XK_Left:
        HighlightBar(m, Wrap(m->hot - 1, count));
        break;
    case XK_Right:
        HighlightBar(m, Wrap(m->hot + 1, count));
        break;
    case XK_Return:
    case XK_Down:
    case XK_Up:
        OpenPopup(m, m->hot, true);
        break;
    case XK_Escape:
        menu::Close(m);
        break;
    default: {
        int index = MnemonicPopup(m, sym);
        if (index >= 0) {
            OpenPopup(m, index, true);
        }
        break;
    }
    }
}

// True while the bar is highlighted or a popup is open.
bool Active(HMENU m) {
    return m && m->hot >= 0;
}

} // namespace

namespace menu {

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
    return Active(m);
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

bool OfferKey(HMENU m, const XKeyEvent& event) {
    if (!m->bar) {
        return false;
    }
    LayOut(m);
    XKeyEvent copy = event;
    KeySym sym = MainBlockKey(XLookupKeysym(&copy, 0));
    bool alt = sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R;
    bool active = Active(m);

    if (event.type == KeyRelease) {
        if (alt && m->altAlone) {
            // Alt pressed and released alone highlights the bar.
            m->altAlone = false;
            HighlightBar(m, 0);
            return true;
        }
        return active;
    }

    if (alt) {
        if (active) {
            Close(m);
            return true;
        }
        m->altAlone = true;
        return false;
    }
    m->altAlone = false;

    if (sym == XK_F10 && !(event.state & (ShiftMask | ControlMask))) {
        if (active) {
            Close(m);
        } else {
            HighlightBar(m, 0);
        }
        return true;
    }
    if (!active) {
        int index = (event.state & Mod1Mask) ? MnemonicPopup(m, sym) : -1;
        if (index >= 0) {
            OpenPopup(m, index, true);
            return true;
        }
        return false;
    }
    if (m->open >= 0) {
        PopupKey(m, sym);
    } else {
        BarKey(m, sym);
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
