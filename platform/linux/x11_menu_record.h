// The menu record that the x11_menu files share (popups, items and their labels, the menu-mode state,
// the popup window) and what each of them offers the others. Private to x11_menu.cpp, x11_menu_keys.cpp
// and x11_menu_drawing.cpp.
#pragma once

#include "platform/linux/x11_menu.h"

#include <X11/Xft/Xft.h>

#include <cctype>
#include <string>
#include <vector>

namespace menu {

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

constexpr int kItemHeight = 22; // a popup item's row
constexpr unsigned kPopupColour = 0xF2F2F2;

} // namespace menu

struct HMENU__ {
    struct Item {
        menu::Label label;
        UINT id;
        UINT state;
    };
    struct Popup {
        menu::Label label;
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

namespace menu {

// x11_menu_drawing.cpp: the bar items' places and widths and each popup's width, measured once with the
// menu font; the bar and the open popup drawn.
void LayOut(HMENU m);
void DrawBar(HMENU m);
void DrawPopup(HMENU m);

// x11_menu.cpp: opens popup `index` (closing any other), its first item highlighted when asked.
void OpenPopup(HMENU m, int index, bool highlightFirst);
// Closes the popup and highlights bar item `index`.
void HighlightBar(HMENU m, int index);
// Leaves menu mode and posts the open popup's item `item` as WM_COMMAND to the owner.
void Choose(HMENU m, int item);

} // namespace menu
