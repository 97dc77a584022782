// Writes the Linux layer's resource table from the Windows resource script, so that the two cannot
// drift: the string table, the menus and the icon groups (with the bytes of their .ico files). Other
// statements the script may hold (VERSIONINFO, file resources such as a manifest, LANGUAGE) are skipped;
// anything the layer could not show as written (separators, item flags, MENUEX, dialogs) fails the build.
// Usage: make_resource_table SCRIPT.rc IDS.h ROOT OUTPUT.h DEPFILE (file names in the script are relative
// to ROOT, as the resource compiler finds them).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Item {
    std::string text;
    unsigned id;
};
struct Popup {
    std::string text;
    std::vector<Item> items;
};
struct Script {
    std::map<unsigned, std::string> strings;
    std::map<unsigned, std::vector<Popup>> menus;
    std::map<unsigned, std::string> icons; // id -> file name
};

struct Token {
    enum Kind { Word, Text, Comma, End } kind;
    std::string text;
    int line;
};

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// A quoted text from just past its opening quote: "" stands for one quote, and \ escapes as in C.
std::string QuotedText(const std::string& src, size_t& i) {
    std::string text;
    for (; i < src.size(); ++i) {
        if (src[i] == '"' && i + 1 < src.size() && src[i + 1] == '"') {
            text += '"';
            ++i;
        } else if (src[i] == '"') {
            ++i;
            break;
        } else if (src[i] == '\\' && i + 1 < src.size()) {
            char e = src[++i];
            text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            text += src[i];
        }
    }
    return text;
}

size_t SkipComment(const std::string& src, size_t i, int& line) {
    if (src.compare(i, 2, "//") == 0) {
        size_t end = src.find('\n', i);
        return end == std::string::npos ? src.size() : end;
    }
    size_t close = src.find("*/", i + 2);
    size_t end = close == std::string::npos ? src.size() : close + 2;
    for (size_t k = i; k < end; ++k) {
        line += src[k] == '\n';
    }
    return end;
}

std::vector<Token> Tokenize(const std::string& src) {
    std::vector<Token> tokens;
    int line = 1;
    bool lineStart = true;
    size_t i = 0;
    while (i < src.size()) {
        char c = src[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (lineStart && c == '#') {
            // Preprocessor lines: the ids are read from the id header itself.
            size_t end = src.find('\n', i);
            i = end == std::string::npos ? src.size() : end;
        } else if (src.compare(i, 2, "//") == 0 || src.compare(i, 2, "/*") == 0) {
            i = SkipComment(src, i, line);
        } else if (c == ',') {
            tokens.push_back({Token::Comma, ",", line});
            lineStart = false;
            ++i;
        } else if (c == '"') {
            ++i;
            tokens.push_back({Token::Text, QuotedText(src, i), line});
            lineStart = false;
        } else {
            size_t start = i;
            while (i < src.size() && !std::isspace(static_cast<unsigned char>(src[i])) && src[i] != ',' &&
                   src[i] != '"') {
                ++i;
            }
            tokens.push_back({Token::Word, src.substr(start, i - start), line});
            lineStart = false;
        }
    }
    tokens.push_back({Token::End, "", line});
    return tokens;
}

std::map<std::string, unsigned> ReadIds(const std::string& header) {
    std::map<std::string, unsigned> ids;
    std::istringstream lines(header);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string directive, name, value;
        if (words >> directive >> name >> value && directive == "#define" &&
            std::isdigit(static_cast<unsigned char>(value[0]))) {
            ids[name] = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 0));
        }
    }
    return ids;
}

class Parser {
  public:
    Parser(std::vector<Token> tokens, std::map<std::string, unsigned> ids)
        : tokens(std::move(tokens)), ids(std::move(ids)) {}

    // Empty on success, else what could not be read and where.
    std::string Parse(Script& script) {
        while (error.empty() && Peek().kind != Token::End) {
            Statement(script);
        }
        return error;
    }

  private:
    std::vector<Token> tokens;
    std::map<std::string, unsigned> ids;
    size_t pos = 0;
    std::string error;

    const Token& Peek() const { return tokens[pos]; }
    Token Next() { return tokens[pos + 1 < tokens.size() ? pos++ : pos]; }
    bool IsWord(const char* word) const { return Peek().kind == Token::Word && Peek().text == word; }
    bool IsBegin() const { return IsWord("BEGIN") || IsWord("{"); }
    bool IsEnd() const { return IsWord("END") || IsWord("}"); }
    bool Ok() const { return error.empty(); }

    void Fail(const std::string& what) {
        if (error.empty()) {
            error = "line " + std::to_string(Peek().line) + ": " + what;
        }
    }

    unsigned Id(const Token& token) {
        if (token.kind == Token::Word && std::isdigit(static_cast<unsigned char>(token.text[0]))) {
            return static_cast<unsigned>(std::strtoul(token.text.c_str(), nullptr, 0));
        }
        auto it = ids.find(token.text);
        if (token.kind != Token::Word || it == ids.end()) {
            Fail("the id '" + token.text + "' is not a number or a name of the id header");
            return 0;
        }
        return it->second;
    }

    std::string Text() {
        if (Peek().kind != Token::Text) {
            Fail("expected a quoted text, not '" + Peek().text + "'");
            return {};
        }
        return Next().text;
    }

    void SkipComma() {
        if (Peek().kind == Token::Comma) {
            Next();
        }
    }

    // Memory options and the like between a statement's head and its BEGIN.
    void ToBegin() {
        while (Ok() && !IsBegin()) {
            if (Peek().kind == Token::End) {
                Fail("expected BEGIN");
                return;
            }
            Next();
        }
        Next();
    }

    // True while the block goes on; the end of the script inside a block is an error.
    bool InBlock() {
        if (Peek().kind == Token::End) {
            Fail("a block without its END");
        }
        return Ok() && !IsEnd();
    }

    // A block whose content the layer has no use for, nested blocks and all.
    void SkipBlock() {
        ToBegin();
        int depth = 1;
        while (Ok() && depth > 0) {
            if (!InBlock()) {
                --depth;
            } else if (IsBegin()) {
                ++depth;
            }
            Next();
        }
    }

    void StringTable(Script& script) {
        ToBegin();
        while (InBlock()) {
            unsigned id = Id(Next());
            SkipComma();
            std::string text = Text();
            if (Ok() && !script.strings.emplace(id, text).second) {
                Fail("string " + std::to_string(id) + " is given twice");
            }
        }
        Next();
    }

    void PlainOnly(const std::string& what) {
        if (Peek().kind == Token::Comma || (Peek().kind == Token::Word && !IsBegin() && !IsEnd() &&
                                            !IsWord("MENUITEM") && !IsWord("POPUP"))) {
            Fail(what + " with flags: the Linux layer's menus have no item states");
        }
    }

    void Menu(std::vector<Popup>& popups) {
        ToBegin();
        while (InBlock()) {
            if (!IsWord("POPUP")) {
                Fail("only popups on a menu bar");
                return;
            }
            Next();
            Popup popup{Text(), {}};
            PlainOnly("a popup");
            ToBegin();
            while (InBlock()) {
                if (!IsWord("MENUITEM")) {
                    Fail("only items in a popup: the Linux layer's menus have no submenus");
                    return;
                }
                Next();
                if (Peek().kind != Token::Text) {
                    Fail("only command items in a popup: the Linux layer's menus have no separators");
                    return;
                }
                Item item;
                item.text = Text();
                SkipComma();
                item.id = Id(Next());
                PlainOnly("an item");
                popup.items.push_back(item);
            }
            Next();
            popups.push_back(popup);
        }
        Next();
    }

    void Statement(Script& script) {
        if (IsWord("STRINGTABLE")) {
            Next();
            StringTable(script);
            return;
        }
        if (IsWord("LANGUAGE")) {
            Next();
            Next();
            SkipComma();
            Next();
            return;
        }
        Token name = Next();
        Token type = Next();
        if (type.kind != Token::Word) {
            Fail("expected a resource type after '" + name.text + "'");
        } else if (type.text == "ICON") {
            unsigned id = Id(name);
            script.icons[id] = Text();
        } else if (type.text == "MENU") {
            unsigned id = Id(name);
            if (Ok() && script.menus.count(id)) {
                Fail("menu " + std::to_string(id) + " is given twice");
            }
            Menu(script.menus[id]);
        } else if (type.text == "VERSIONINFO") {
            SkipBlock();
        } else if (Peek().kind == Token::Text) {
            Next(); // a resource read from a file, such as a manifest
        } else {
            Fail("the resource type " + type.text + " is not one the Linux layer can stand in for");
        }
    }
};

// A C++ string literal of `text`, every byte outside plain ASCII as a three-digit octal escape.
std::string Literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\%03o", c);
            out += escape;
        }
    }
    return out + "\"";
}

std::string Bytes(const std::string& data) {
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
        char byte[8];
        std::snprintf(byte, sizeof(byte), "0x%02x,", static_cast<unsigned char>(data[i]));
        out += i % 16 == 0 ? "\n    " : " ";
        out += byte;
    }
    return out;
}

// The table as C++ source, for resources.cpp to include after its record types; false when an icon
// file cannot be read.
bool Write(const Script& script, const std::string& root, std::ostream& out, std::vector<std::string>& read) {
    out << "// Generated by make_resource_table from the resource script; do not edit.\n\n";
    out << "const StringEntry strings[] = {\n";
    for (const auto& [id, text] : script.strings) {
        out << "    {" << id << ", " << Literal(text) << "},\n";
    }
    out << "    {0, nullptr},\n};\n\n";
    for (const auto& [id, popups] : script.menus) {
        for (size_t p = 0; p < popups.size(); ++p) {
            out << "const MenuItemTemplate menu" << id << "Popup" << p << "[] = {\n";
            for (const Item& item : popups[p].items) {
                out << "    {" << Literal(item.text) << ", " << item.id << "},\n";
            }
            out << "    {nullptr, 0},\n};\n";
        }
        out << "const PopupTemplate menu" << id << "[] = {\n";
        for (size_t p = 0; p < popups.size(); ++p) {
            out << "    {" << Literal(popups[p].text) << ", menu" << id << "Popup" << p << ", "
                << popups[p].items.size() << "},\n";
        }
        out << "    {nullptr, nullptr, 0},\n};\n\n";
    }
    out << "const MenuEntry menus[] = {\n";
    for (const auto& [id, popups] : script.menus) {
        out << "    {" << id << ", {menu" << id << ", " << popups.size() << "}},\n";
    }
    out << "    {0, {nullptr, 0}},\n};\n\n";

    std::map<std::string, size_t> files; // each file's bytes once, however many groups show them
    for (const auto& [id, file] : script.icons) {
        if (files.count(file)) {
            continue;
        }
        std::string data;
        if (!ReadFile(root + "/" + file, data) || data.empty()) {
            std::fprintf(stderr, "make_resource_table: %s/%s: cannot be read\n", root.c_str(), file.c_str());
            return false;
        }
        read.push_back(root + "/" + file);
        files[file] = files.size();
        out << "// " << file << "\nconst unsigned char iconFile" << files[file] << "[] = {" << Bytes(data)
            << "\n};\n";
    }
    out << "\nconst IconEntry icons[] = {\n";
    for (const auto& [id, file] : script.icons) {
        out << "    {" << id << ", iconFile" << files[file] << ", sizeof(iconFile" << files[file] << ")},\n";
    }
    out << "    {0, nullptr, 0},\n};\n";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: make_resource_table SCRIPT.rc IDS.h ROOT OUTPUT.h DEPFILE\n");
        return 2;
    }
    const std::string scriptPath = argv[1], idsPath = argv[2], root = argv[3], output = argv[4];
    std::string rc, header;
    for (const auto& [path, text] : {std::pair{&scriptPath, &rc}, std::pair{&idsPath, &header}}) {
        if (!ReadFile(*path, *text)) {
            std::fprintf(stderr, "make_resource_table: %s: cannot be read\n", path->c_str());
            return 1;
        }
    }
    Script script;
    std::string error = Parser(Tokenize(rc), ReadIds(header)).Parse(script);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", scriptPath.c_str(), error.c_str());
        return 1;
    }
    std::ostringstream table;
    std::vector<std::string> read = {scriptPath, idsPath};
    if (!Write(script, root, table, read)) {
        return 1;
    }
    std::ofstream out(output, std::ios::binary);
    out << table.str();
    std::ofstream deps(argv[5], std::ios::binary);
    deps << output << ":";
    for (const std::string& file : read) {
        deps << " ";
        for (char c : file) {
            deps << (c == ' ' ? "\\ " : std::string(1, c));
        }
    }
    deps << "\n";
    if (!out || !deps) {
        std::fprintf(stderr, "make_resource_table: %s: cannot be written\n", output.c_str());
        return 1;
    }
    return 0;
}
