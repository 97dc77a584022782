// Holds the Linux layer's resource table (res::) against what the resource compiler made of the script
// it was written from: every string, the menu trees with their ids, and each icon group's pictures. For
// the tests that link a table: the program's own, and the writer's test table.
#pragma once

#include "platform/linux/resources.h"
#include "tests/support/ico_file.h"
#include "tests/support/resource_compiler.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace rc {

inline void ExpectStringsMatch(const Compiled& compiled) {
    for (unsigned id = 0; id <= 0xFFFF; ++id) {
        auto found = compiled.strings.find(id);
        const char* table = res::String(id);
        if (found == compiled.strings.end()) {
            EXPECT_EQ(table, nullptr) << "string " << id << " is only in the Linux table";
        } else if (table == nullptr) {
            ADD_FAILURE() << "string " << id << " is only in the compiled script";
        } else {
            EXPECT_EQ(std::string(table), found->second) << "string " << id;
        }
    }
}

inline void ExpectMenusMatch(const Compiled& compiled) {
    constexpr unsigned kPopup = 0x10, kEnd = 0x80;
    for (unsigned id = 0; id <= 0xFFFF; ++id) {
        const res::MenuTemplate* table = res::Menu(id);
        auto found = compiled.menus.find(id);
        ASSERT_EQ(table != nullptr, found != compiled.menus.end()) << "menu " << id << " is in one only";
        if (!table) {
            continue;
        }
        const std::vector<MenuEntry>& popups = found->second;
        ASSERT_EQ(popups.size(), table->count) << "popups of menu " << id;
        for (size_t p = 0; p < popups.size(); ++p) {
            const res::PopupTemplate& linuxPopup = table->popups[p];
            // The Linux table has no item states: nothing may start checked or greyed.
            EXPECT_EQ(popups[p].flags & ~kEnd, kPopup) << "a plain popup on the bar: " << popups[p].text;
            EXPECT_EQ(popups[p].text, linuxPopup.text);
            ASSERT_EQ(popups[p].children.size(), linuxPopup.count) << "items of " << popups[p].text;
            for (size_t i = 0; i < linuxPopup.count; ++i) {
                const MenuEntry& item = popups[p].children[i];
                EXPECT_EQ(item.flags & ~kEnd, 0u) << "a plain command item: " << item.text;
                EXPECT_EQ(item.text, linuxPopup.items[i].text);
                EXPECT_EQ(item.id, linuxPopup.items[i].id) << item.text;
            }
        }
    }
}

inline void ExpectIconsMatch(const Compiled& compiled) {
    for (unsigned id = 0; id <= 0xFFFF; ++id) {
        ASSERT_EQ(res::HasIcon(id), compiled.iconGroups.count(id) == 1)
            << "icon group " << id << " is in one only";
    }
    for (const auto& [id, directory] : compiled.iconGroups) {
        // The group's pictures as the .ico file they came from, read by the tests' own reader.
        char path[] = "/tmp/resource_table_check.XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        std::ofstream(path, std::ios::binary) << IcoFile(compiled, id);
        std::vector<ico::Picture> pictures;
        const bool read = ico::Read(path, pictures);
        unlink(path);
        ASSERT_TRUE(read) << "icon group " << id << " as an .ico file";
        const std::vector<unsigned long> property = res::IconProperty(id);
        size_t matched = 0;
        for (size_t at = 0; at + 2 <= property.size();) {
            const int width = static_cast<int>(property[at]);
            const int height = static_cast<int>(property[at + 1]);
            at += 2;
            ASSERT_LE(at + static_cast<size_t>(width) * height, property.size()) << "icon " << id;
            for (const ico::Picture& pic : pictures) {
                if (pic.width == width && pic.height == height) {
                    std::vector<uint32_t> shown;
                    for (int i = 0; i < width * height; ++i) {
                        shown.push_back(ico::Visible(static_cast<uint32_t>(property[at + i])));
                    }
                    EXPECT_EQ(shown, pic.argb) << "icon " << id << " at " << width << " x " << height;
                    ++matched;
                }
            }
            at += static_cast<size_t>(width) * height;
        }
        EXPECT_EQ(matched, pictures.size()) << "icon " << id << ": every picture must be in the Linux icon";
    }
}

} // namespace rc
