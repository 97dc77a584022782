// Runs the resource compiler and reads the .res format: a run of records, each a size, a header with
// type and name and flags, and data, all DWORD-aligned. Strings are UTF-16 and come back in
// Windows-1252 through iconv.
#include "tests/support/resource_compiler.h"

#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace rc {
namespace {

// The numeric type ids Windows gives these resources; Read stores records of these four types and
// passes over any other.
constexpr unsigned kIcon = 3, kMenu = 4, kString = 6, kIconGroup = 14;
constexpr unsigned kPopupFlag = 0x10, kEndFlag = 0x80;

// Wraps the text in single quotes for the shell. A quote inside cannot be escaped there, so it
// ends the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// A cursor over bytes it only refers to, so the string must outlive it. A read past the end clears
// ok, yields 0 and does not move; nothing sets ok again, so callers may do several reads and test
// once.
struct Reader {
    const std::string& data;
    size_t at = 0;
    bool ok = true;

    unsigned U16() {
        if (at + 2 > data.size()) {
            ok = false;
            return 0;
        }
        // Low byte first: the bytes 34 12 give 0x1234.
        unsigned value = static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8;
        at += 2;
        return value;
    }
    unsigned U32() {
        // The low half is read in a statement of its own because the operands of | have no fixed
        // order of evaluation.
        unsigned low = U16();
        return low | U16() << 16;
    }
    // A zero-ended UTF-16 text, as its code units.
    std::u16string Text16() {
        std::u16string text;
        for (unsigned unit = U16(); ok && unit != 0; unit = U16()) {
            text += static_cast<char16_t>(unit);
        }
        return text;
    }
    // Rounds up to a multiple of four counted from the start of data: 5 to 8 all give 8.
    void Align() { at = (at + 3) & ~size_t{3}; }
};

// UTF-16 code units to Windows-1252; false for one that page has no byte for.
bool Ansi(const std::u16string& text, std::string& out) {
    iconv_t convert = iconv_open("WINDOWS-1252", "UTF-16LE");
    if (convert == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    std::string in;
    for (char16_t unit : text) {
        in += static_cast<char>(unit & 0xFF);
        in += static_cast<char>(unit >> 8);
    }
    // Windows-1252 takes one byte for each code unit, so this room is enough; what iconv leaves
    // unused is cut off below.
    std::string result(text.size() + 1, '\0');
    char* from = in.data();
    char* to = result.data();
    size_t fromLeft = in.size(), toLeft = result.size();
    bool ok = iconv(convert, &from, &fromLeft, &to, &toLeft) != static_cast<size_t>(-1);
    iconv_close(convert);
    result.resize(result.size() - toLeft);
    out = result;
    return ok;
}

// A name or type: an ordinal (0xFFFF, number) or a text, which these tests never need.
bool Ordinal(Reader& r, unsigned& value) {
    // In a text the first unit already belongs to the name, so the cursor steps back and reads
    // over the whole text. False then means that value was left as it was.
    if (r.U16() != 0xFFFF) {
        r.at -= 2;
        r.Text16();
        return false;
    }
    value = r.U16();
    return true;
}

// Reads one level of a menu, up to and including the entry with the end flag. A popup has no id:
// its text follows the flags directly, and its children come next, read by a nested call that
// stops at their own end flag.
bool MenuEntries(Reader& r, std::vector<MenuEntry>& entries) {
    for (;;) {
        MenuEntry entry;
        entry.flags = r.U16();
        if (!(entry.flags & kPopupFlag)) {
            entry.id = r.U16();
        }
        // The text is read before r.ok is tested, so a text cut short is caught here too.
        if (!Ansi(r.Text16(), entry.text) || !r.ok) {
            return false;
        }
        // Children are read before the end flag is acted on, since the last popup of a level has
        // children as well.
        if ((entry.flags & kPopupFlag) && !MenuEntries(r, entry.children)) {
            return false;
        }
        bool last = entry.flags & kEndFlag;
        entries.push_back(entry);
        if (last) {
            return true;
        }
    }
}

// Walks the records and returns an empty string on success, else what went wrong; out keeps
// whatever was stored before a failure.
std::string Read(const std::string& res, Compiled& out) {
    Reader r{res};
    while (r.ok && r.at + 8 <= res.size()) {
        size_t start = r.at;
        unsigned dataSize = r.U32();
        unsigned headerSize = r.U32();
        unsigned type = 0, name = 0;
        bool ordinalType = Ordinal(r, type);
        bool ordinalName = Ordinal(r, name);
        // The header size counts from the record's start, so this lands on the data whatever the
        // names were and skips the header fields not read here.
        r.at = start + headerSize;
        if (r.at + dataSize > res.size()) {
            return "a record runs past the end of the .res";
        }
        const std::string data = res.substr(r.at, dataSize);
        r.at += dataSize;
        r.Align();
        // Also passes over the empty record that opens a 32-bit .res file.
        if (!ordinalType || !ordinalName || dataSize == 0) {
            continue;
        }
        // A reader of its own keeps a damaged resource from reading on into the next record.
        Reader d{data};
        if (type == kString) {
            // Block n holds strings (n - 1) * 16 to n * 16 - 1, each a count and its code units.
            for (unsigned i = 0; i < 16 && d.ok; ++i) {
                std::u16string text;
                for (unsigned length = d.U16(); d.ok && length > 0; --length) {
                    text += static_cast<char16_t>(d.U16());
                }
                // Block 2 with i = 3 is string 19. An empty slot gets no entry, so the map tells
                // only of strings that have text.
                if (!text.empty() && !Ansi(text, out.strings[(name - 1) * 16 + i])) {
                    return "string " + std::to_string((name - 1) * 16 + i) + " has no Windows-1252 form";
                }
            }
        } else if (type == kMenu) {
            d.U16();
            // Skips as many further header bytes as this word says. The right side of += is
            // evaluated first, so at already stands past the word when the count is added: a count
            // of 0 leaves it at 4.
            d.at += d.U16();
            if (!MenuEntries(d, out.menus[name])) {
                return "menu " + std::to_string(name) + " could not be read";
            }
        } else if (type == kIconGroup) {
            out.iconGroups[name] = data;
        } else if (type == kIcon) {
            out.icons[name] = data;
        }
        if (!d.ok) {
            return "resource " + std::to_string(name) + " of type " + std::to_string(type) + " is cut short";
        }
    }
    return r.ok ? std::string() : "the .res is cut short";
}

} // namespace

std::string Compile(const std::string& windres, const std::string& script, const std::string& root,
                    const std::vector<std::string>& includeDirs, Compiled& out) {
    char dir[] = "/tmp/resource_compiler.XXXXXX";
    if (!mkdtemp(dir)) {
        return "no temporary folder";
    }
    const std::string res = std::string(dir) + "/script.res";
    // The cd acts only in the shell that popen starts, so the test's own working directory stays
    // as it is.
    std::string command = "cd " + Quoted(root) + " && " + Quoted(windres);
    for (const std::string& include : includeDirs) {
        command += " -I " + Quoted(include);
    }
    command += " -O res " + Quoted(script) + " " + Quoted(res) + " 2>&1";
    std::string said;
    FILE* pipe = popen(command.c_str(), "r");
    char chunk[256];
    // Reading to the end before pclose keeps the compiler from blocking on a full pipe.
    while (pipe && std::fgets(chunk, sizeof(chunk), pipe)) {
        said += chunk;
    }
    // The -1 of a failed popen does not pass WIFEXITED, so it is reported as a failure below.
    int status = pipe ? pclose(pipe) : -1;
    // The result must be in memory before the folder is removed; a file that was never written
    // gives no bytes and counts as a failure.
    std::ifstream in(res, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove_all(dir);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.empty()) {
        return "the resource compiler failed on " + script + ": " + said;
    }
    return Read(bytes, out);
}

std::string IcoFile(const Compiled& compiled, unsigned group) {
    auto found = compiled.iconGroups.find(group);
    if (found == compiled.iconGroups.end() || found->second.size() < 6) {
        return {};
    }
    // The group is the file's directory with each entry's offset replaced by its picture's id.
    const std::string& directory = found->second;
    Reader r{directory};
    r.at = 4;
    const unsigned count = r.U16();
    // A group entry has 14 bytes, 12 shared with the .ico entry and a 2-byte picture id; the .ico
    // entry has 16, with a 4-byte offset in place of the id.
    if (directory.size() < 6 + count * 14u) {
        return {};
    }
    std::string head = directory.substr(0, 6), entries, pictures;
    // Pictures start behind the header and all entries: with two entries at 38, and after a first
    // picture of 100 bytes the second is at 138.
    size_t offset = 6 + count * 16u;
    for (unsigned i = 0; i < count; ++i) {
        const std::string entry = directory.substr(6 + i * 14u, 14);
        Reader e{entry};
        e.at = 12;
        auto picture = compiled.icons.find(e.U16());
        if (picture == compiled.icons.end()) {
            return {};
        }
        entries += entry.substr(0, 12);
        // Writes the offset low byte first. It must come before this picture is appended, as
        // pictures.size() is then the length of those ahead of it.
        for (int shift = 0; shift < 32; shift += 8) {
            entries += static_cast<char>((offset + pictures.size()) >> shift & 0xFF);
        }
        pictures += picture->second;
    }
    return head + entries + pictures;
}

} // namespace rc
