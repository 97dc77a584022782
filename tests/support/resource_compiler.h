// What the Windows resource compiler makes of a script: it is run on the script, and the string tables,
// menus and icons of the .res file it writes are read back, so that tests can hold the Linux layer's
// table against the compiler's own reading rather than against a second reading of the script.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace rc {

// A menu entry: a command item, or a popup holding entries of its own.
struct MenuEntry {
    std::string text; // Windows-1252, as the Linux table keeps it
    unsigned flags = 0;
    unsigned id = 0;
    std::vector<MenuEntry> children;
};

struct Compiled {
    std::map<unsigned, std::string> strings; // Windows-1252
    std::map<unsigned, std::vector<MenuEntry>> menus;
    std::map<unsigned, std::string> iconGroups; // group directory as stored
    std::map<unsigned, std::string> icons;      // each picture's bytes, by its RT_ICON id
};

// Runs `windres` on `script` (its #includes found in `includeDirs`, its file names relative to the
// working directory `root`) and reads the .res; empty on success, else what failed.
std::string Compile(const std::string& windres, const std::string& script, const std::string& root,
                    const std::vector<std::string>& includeDirs, Compiled& out);

// The .ico file that icon group `group` was compiled from (directory and pictures), or empty.
std::string IcoFile(const Compiled& compiled, unsigned group);

} // namespace rc
