// The keyboard of the Win32 layer: virtual keys from keysyms and back, key events turned into key
// messages (after the menu has had its say), and GetAsyncKeyState over the server's keymap.
#include "platform/linux/x11_internal.h"
#include "platform/linux/x11_menu.h"

#include <X11/keysym.h>

namespace {

struct KeyName {
    int vk;
    KeySym sym;
};
const KeyName keyNames[] = {
    {VK_BACK, XK_BackSpace},
    {VK_TAB, XK_Tab},
    {VK_RETURN, XK_Return},
    {VK_RETURN, XK_KP_Enter},
    {VK_SHIFT, XK_Shift_L},
    {VK_SHIFT, XK_Shift_R},
    {VK_CONTROL, XK_Control_L},
    {VK_CONTROL, XK_Control_R},
    {VK_MENU, XK_Alt_L},
    {VK_MENU, XK_Alt_R},
    {VK_ESCAPE, XK_Escape},
    {VK_SPACE, XK_space},
    {0x21, XK_Prior},
    {0x22, XK_Next},
    {0x23, XK_End},
    {0x24, XK_Home},
    {VK_LEFT, XK_Left},
    {VK_UP, XK_Up},
    {VK_RIGHT, XK_Right},
    {VK_DOWN, XK_Down},
    {0x2D, XK_Insert},
    {0x2E, XK_Delete},
};

struct KeyState {
    bool pressedSince[256] = {};
    // A query saw the key down; its press event, read later, is then not a new press.
    bool seenDown[256] = {};
    // The menu had the key while it went down: it reads as up until it is released.
    bool taken[256] = {};
    char keymap[32] = {};
    bool keymapValid = false;
};

KeyState& keys() {
    static KeyState* k = new KeyState;
    return *k;
}

// The virtual key of an unshifted keysym, or 0.
int VirtualKeyOf(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) {
        return 'A' + static_cast<int>(sym - XK_a);
    }
    if (sym >= XK_0 && sym <= XK_9) {
        return '0' + static_cast<int>(sym - XK_0);
    }
    if (sym >= XK_F1 && sym <= XK_F12) {
        return 0x70 + static_cast<int>(sym - XK_F1);
    }
    for (const KeyName& k : keyNames) {
        if (k.sym == sym) {
            return k.vk;
        }
    }
    return 0;
}

// The keysyms that make up a virtual key (two for the left and right modifiers).
int KeysymsOf(int vk, KeySym out[2]) {
    if (vk >= 'A' && vk <= 'Z') {
        out[0] = XK_a + (vk - 'A');
        return 1;
    }
    if (vk >= '0' && vk <= '9') {
        out[0] = XK_0 + (vk - '0');
        return 1;
    }
    if (vk >= 0x70 && vk <= 0x7B) {
        out[0] = XK_F1 + (vk - 0x70);
        return 1;
    }
    int n = 0;
    for (const KeyName& k : keyNames) {
        if (k.vk == vk && n < 2) {
            out[n++] = k.sym;
        }
    }
    return n;
}

bool IsDown(Display* dpy, const char keymap[32], int vk) {
    KeySym syms[2];
    int n = KeysymsOf(vk, syms);
    for (int i = 0; i < n; ++i) {
        KeyCode code = XKeysymToKeycode(dpy, syms[i]);
        if (code != 0 && (keymap[code / 8] & (1 << (code % 8)))) {
            return true;
        }
    }
    return false;
}

} // namespace

void x11KeyEvent(HWND window, HMENU menu, XKeyEvent& event) {
    KeyState& k = keys();
    bool press = event.type == KeyPress;
    int vk = VirtualKeyOf(XLookupKeysym(&event, 0));
    bool menuWasActive = menu && menu::IsActive(menu);
    bool forMenu = menu && menu::OfferKey(menu, event);
    if (vk) {
        if (press && (forMenu || menuWasActive)) {
            k.taken[vk] = true;
        } else if (press && !k.seenDown[vk] && !k.taken[vk]) {
            k.pressedSince[vk] = true;
        }
        if (!press) {
            k.seenDown[vk] = false;
            k.taken[vk] = false;
        }
    }
    if (forMenu || !vk) {
        return;
    }
    bool system = (event.state & Mod1Mask) || vk == VK_MENU || vk == VK_F10;
    UINT message = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM flags = press ? 1 : static_cast<LPARAM>(0xC0000001u);
    x11Post(MSG{window, message, static_cast<WPARAM>(vk), flags, static_cast<DWORD>(event.time), {}});
}

void x11ForgetKeymap() {
    keys().keymapValid = false;
}

SHORT GetAsyncKeyState(int virtualKey) {
    KeyState& k = keys();
    Display* dpy = x11OpenedDisplay();
    if (virtualKey <= 0 || virtualKey > 255 || !dpy) {
        return 0;
    }
    // One snapshot of the keyboard serves every query until the next message check, so a frame that
    // samples several keys costs one round trip.
    if (!k.keymapValid) {
        XQueryKeymap(dpy, k.keymap);
        k.keymapValid = true;
    }
    bool down = IsDown(dpy, k.keymap, virtualKey);
    // A key held while a menu had the keyboard counts again from its next press; a release that went
    // to another window shows here.
    const bool menuActive = x11AnyMenuActive();
    if (!down) {
        k.taken[virtualKey] = false;
    } else if (menuActive) {
        k.taken[virtualKey] = true;
    }
    if (menuActive || k.taken[virtualKey]) {
        return 0;
    }
    bool pressed = k.pressedSince[virtualKey];
    k.pressedSince[virtualKey] = false;
    if (down) {
        k.seenDown[virtualKey] = true;
    }
    return static_cast<SHORT>((down ? 0x8000 : 0) | (pressed ? 1 : 0));
}
