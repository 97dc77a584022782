// Menu records and the Win32 menu-state functions. Drawing and input come later.
#include "platform/x11_menu.h"

#include "platform/resources.h"

#include <string>
#include <vector>

// Load copies a menu template from the resources into a heap record of popups and their items, and
// GetMenuState and CheckMenuItem then find an item by its id to read or change its state bits.
// Attach and Detach only set and clear the owner window and the bar. The event and key handlers
// take nothing: they answer false.
struct HMENU__ {
    struct Item {
        std::string text;
        UINT id = 0;
        UINT state = 0;
    };
    struct Popup {
        std::string text;
        std::vector<Item> items;
    };
    std::vector<Popup> popups;
    HWND owner = nullptr;
    Window bar = 0;
};

namespace {

// The first match in menu order wins if an id occurs twice. The pointer leads into the popup's
// vector, so adding items or popups can invalidate it.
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

} // namespace

namespace menu {

HMENU Load(UINT id) {
    const res::MenuTemplate* source = res::Menu(id);
    if (!source) {
        return nullptr;
    }
    auto* m = new HMENU__;
    for (size_t p = 0; p < source->count; ++p) {
        HMENU__::Popup popup;
        popup.text = source->popups[p].text;
        for (size_t i = 0; i < source->popups[p].count; ++i) {
            popup.items.push_back({source->popups[p].items[i].text, source->popups[p].items[i].id, 0});
        }
        m->popups.push_back(popup);
    }
    return m;
}

void Attach(HMENU m, HWND owner, Window bar) {
    m->owner = owner;
    m->bar = bar;
}

void Detach(HMENU m) {
    m->owner = nullptr;
    m->bar = 0;
}

bool Active(HMENU) {
    return false;
}

void Close(HMENU) {}

bool HandleEvent(HMENU, const XEvent&) {
    return false;
}

bool HandleKey(HMENU, const XKeyEvent&) {
    return false;
}

} // namespace menu

// Any flags but MF_BYCOMMAND count as not found, which gives all bits set.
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
    // The other state bits stay. Checking an unchecked item returns 0; checking it again returns
    // MF_CHECKED.
    item->state = (item->state & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}
