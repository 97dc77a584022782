// Strings, the main menu and the icon groups of the program, by their resource ids.
#include "platform/resources.h"

#include "resources/resource.h"

namespace res {
namespace {

struct StringEntry {
    UINT id;
    const char* text;
};
const StringEntry strings[] = {
    {IDS_APP_TITLE, "Pellucor"},
    {IDC_PELLUCOR, "PELLUCOR"},
};

const MenuItemTemplate fileItems[] = {{"E&xit", IDM_EXIT}};
const MenuItemTemplate optionItems[] = {{"Draw FPS", IDM_DRAWFPS}};
const PopupTemplate mainPopups[] = {
    {"&File", fileItems, 1},
    {"&Options", optionItems, 1},
};
const MenuTemplate mainMenu = {mainPopups, 2};

} // namespace

const char* String(UINT id) {
    for (const StringEntry& entry : strings) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return nullptr;
}

const MenuTemplate* Menu(UINT id) {
    return id == IDR_MAINMENU ? &mainMenu : nullptr;
}

bool HasIcon(UINT id) {
    return id == IDI_PELLUCOR || id == IDI_SMALL;
}

std::vector<unsigned long> IconProperty(UINT) {
    return {};
}

} // namespace res
