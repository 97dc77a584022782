// The keyboard in menu mode: Alt alone and F10 highlight the bar, Alt with a letter opens its popup, and
// the arrows, Enter, Esc and mnemonics move about the bar and the open popup.
#include "platform/linux/x11_menu_record.h"

#include <X11/keysym.h>

namespace {

using namespace menu;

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

} // namespace

namespace menu {

bool OfferKey(HMENU m, const XKeyEvent& event) {
    if (!m->bar) {
        return false;
    }
    LayOut(m);
    XKeyEvent copy = event;
    KeySym sym = MainBlockKey(XLookupKeysym(&copy, 0));
    bool alt = sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R;
    bool active = IsActive(m);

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
