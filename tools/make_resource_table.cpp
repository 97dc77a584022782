// Writes the Linux layer's resource table from the Windows resource script, so that the two cannot
// drift: the string table, the menus and the icon groups (with the bytes of their .ico files). The script
// is read as the resource compiler reads it, its preprocessor conditionals and text escapes included.
// Other statements the script may hold (VERSIONINFO, file resources such as a manifest, LANGUAGE) are
// skipped; anything the layer could not show as written (separators, item flags, MENUEX, dialogs) and
// anything the writer does not read as the compiler would (other directives and escapes) fails the build.
// Usage: make_resource_table SCRIPT.rc IDS.h ROOT OUTPUT.h DEPFILE (file names in the script are relative
// to ROOT, as the resource compiler finds them).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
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

// The names the script may test or use as ids: the id header's and the script's own #defines, and the
// two the resource compiler defines itself.
struct Names {
    std::map<std::string, unsigned> ids;
    std::set<std::string> defined = {"RC_INVOKED", "_WIN32"};
    std::set<std::string> undefined; // by the script's #undef
};

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A number as the C preprocessor writes one (decimal, 0x hex or 0 octal), with nothing after it.
bool Number(const std::string& text, unsigned& value) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    char* end = nullptr;
    unsigned long parsed = std::strtoul(text.c_str(), &end, 0);
    value = static_cast<unsigned>(parsed);
    return *end == '\0' && parsed <= 0xFFFFFFFFul;
}

// Reads the escape after a backslash at src[i] (i is on the character after it) as the resource
// compiler does: \n \t \r \\ \" \xH[H] \o[o[o]]. False for any other escape, whose meaning the compiler
// either guesses at or keeps the backslash for.
bool Escape(const std::string& src, size_t& i, unsigned& value) {
    char e = src[i++];
    switch (e) {
    case 'n':
        value = '\n';
        return true;
    case 't':
        value = '\t';
        return true;
    case 'r':
        value = '\r';
        return true;
    case '\\':
    case '"':
        value = static_cast<unsigned char>(e);
        return true;
    case 'x':
    case 'X': {
        size_t start = i;
        value = 0;
        while (i < src.size() && i - start < 2 && std::isxdigit(static_cast<unsigned char>(src[i]))) {
            char h = static_cast<char>(std::tolower(static_cast<unsigned char>(src[i++])));
            value = value * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : h - 'a' + 10);
        }
        return i > start;
    }
    default:
        if (e < '0' || e > '7') {
            return false;
        }
        value = static_cast<unsigned>(e - '0');
        for (int digits = 1; digits < 3 && i < src.size() && src[i] >= '0' && src[i] <= '7'; ++digits) {
            value = value * 8 + static_cast<unsigned>(src[i++] - '0');
        }
        return value <= 0xFF;
    }
}

// A quoted text from just past its opening quote: "" stands for one quote, and the escapes above. The
// text must close on its line and hold no NUL, which the table's C strings could not keep. On an error
// `i` stops at the end of the line.
std::string QuotedText(const std::string& src, size_t& i, std::string& text) {
    for (; i < src.size() && src[i] != '\n'; ++i) {
        if (src[i] == '"' && i + 1 < src.size() && src[i + 1] == '"') {
            text += '"';
            ++i;
        } else if (src[i] == '"') {
            ++i;
            return {};
        } else if (src[i] == '\\' && i + 1 < src.size() && src[i + 1] != '\n') {
            size_t at = i++;
            unsigned value = 0;
            bool known = Escape(src, i, value);
            std::string escape = src.substr(at, std::max<size_t>(i - at, 2));
            if (!known || value == 0) {
                i = std::min(src.find('\n', at), src.size());
                return known ? "a NUL character in a text: the Linux table's strings cannot hold one"
                             : "the escape '" + escape + "' is not one this writer reads";
            }
            text += static_cast<char>(value);
            --i;
        } else {
            text += src[i];
        }
    }
    return "a text without its closing quote on its line";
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

// The preprocessor lines of the script, run as the resource compiler's preprocessor runs them: the
// conditionals (#if, #ifdef, #ifndef, #elif, #else, #endif) choose the lines that are read, #define and
// #undef change the names, #include is left to the id header. Anything else fails.
class Preprocessor {
  public:
    explicit Preprocessor(Names& names) : names(names) {}

    bool Active() const { return open.empty() || open.back().active; }
    bool Closed() const { return open.empty(); }

    // `line` is one directive without its '#' and comments; empty on success, else why not.
    std::string Directive(const std::string& line) {
        std::istringstream words(line);
        std::string directive;
        words >> directive;
        std::string rest;
        std::getline(words, rest);
        rest = Trim(rest);
        if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
            Branch branch;
            branch.parentActive = Active();
            if (branch.parentActive) {
                bool value = false;
                std::string error =
                    directive == "if" ? Condition(rest, value) : Defined(rest, value, directive == "ifndef");
                if (!error.empty()) {
                    return error;
                }
                branch.active = branch.taken = value;
            }
            open.push_back(branch);
            return {};
        }
        if (directive == "elif" || directive == "else" || directive == "endif") {
            if (open.empty()) {
                return "#" + directive + " without its #if";
            }
            Branch& branch = open.back();
            if (directive == "endif") {
                open.pop_back();
                return {};
            }
            if (branch.sawElse) {
                return "#" + directive + " after its #else";
            }
            bool value = !branch.taken;
            if (directive == "elif" && branch.parentActive && !branch.taken) {
                std::string error = Condition(rest, value);
                if (!error.empty()) {
                    return error;
                }
            }
            branch.sawElse = directive == "else";
            branch.active = branch.parentActive && !branch.taken && value;
            branch.taken = branch.taken || branch.active;
            return {};
        }
        if (!Active() || directive == "include") {
            return {};
        }
        if (directive == "define" || directive == "undef") {
            std::string name = rest.substr(0, rest.find_first_of(" \t("));
            if (name.empty() || !IsNameStart(name[0]) ||
                std::find_if_not(name.begin(), name.end(), IsNameChar) != name.end()) {
                return "#" + directive + " of '" + rest + "': not a name";
            }
            std::string value = Trim(rest.substr(name.size()));
            names.ids.erase(name);
            names.defined.erase(name);
            names.undefined.insert(name);
            if (directive == "define") {
                names.undefined.erase(name);
                if (!value.empty() && value[0] == '(' && rest[name.size()] == '(') {
                    return "#define of " + name + ": macros with parameters are not read";
                }
                names.defined.insert(name);
                unsigned id = 0;
                if (Number(value, id)) {
                    names.ids[name] = id;
                }
            }
            return {};
        }
        return "#" + directive + " is not a directive this writer reads";
    }

  private:
    struct Branch {
        bool parentActive = true;
        bool active = false;
        bool taken = false; // some branch of this #if was read
        bool sawElse = false;
    };
    Names& names;
    std::vector<Branch> open;

    static std::string Trim(const std::string& text) {
        size_t from = text.find_first_not_of(" \t\r");
        size_t to = text.find_last_not_of(" \t\r");
        return from == std::string::npos ? std::string() : text.substr(from, to - from + 1);
    }

    // Whether a name is defined, where the writer can know: the compiler and the system headers define
    // many names of their own.
    std::string Defined(const std::string& name, bool& value, bool negate) {
        if (names.undefined.count(name)) {
            value = negate;
            return {};
        }
        if (!names.defined.count(name)) {
            return "cannot tell whether '" + name +
                   "' is defined: only the id header's and the script's names are known";
        }
        value = !negate;
        return {};
    }

    // One number, one name with a number, or defined NAME, any of them after '!'.
    std::string Condition(const std::string& text, bool& value) {
        std::string term = Trim(text);
        bool negate = !term.empty() && term[0] == '!';
        if (negate) {
            term = Trim(term.substr(1));
        }
        unsigned number = 0;
        if (term.compare(0, 7, "defined") == 0 && term.size() > 7 && !IsNameChar(term[7])) {
            std::string name = Trim(term.substr(7));
            if (name.size() > 2 && name.front() == '(' && name.back() == ')') {
                name = Trim(name.substr(1, name.size() - 2));
            }
            return Defined(name, value, negate);
        }
        if (Number(term, number)) {
            value = (number != 0) != negate;
            return {};
        }
        auto id = names.ids.find(term);
        if (id == names.ids.end()) {
            return "the condition '" + text + "' is not one this writer can evaluate";
        }
        value = (id->second != 0) != negate;
        return {};
    }
};

// The directive from just past its '#' to its line's end, its comments dropped; empty on success.
std::string DirectiveLine(const std::string& src, size_t& i, int& line, std::string& directive) {
    while (i < src.size() && src[i] != '\n') {
        if (src.compare(i, 2, "//") == 0 || src.compare(i, 2, "/*") == 0) {
            int first = line;
            i = SkipComment(src, i, line);
            if (line != first) {
                return "a comment that carries a directive over lines";
            }
            directive += ' ';
        } else if (src[i] == '\\' && (i + 1 == src.size() || src[i + 1] == '\n' || src[i + 1] == '\r')) {
            return "a directive continued on the next line";
        } else {
            directive += src[i++];
        }
    }
    return {};
}

// The script's tokens in the lines the preprocessor keeps; empty on success, else what could not be read
// and where.
std::string Tokenize(const std::string& src, Names& names, std::vector<Token>& tokens) {
    Preprocessor preprocessor(names);
    int line = 1;
    bool lineStart = true;
    size_t i = 0;
    auto failure = [&line](const std::string& what) { return "line " + std::to_string(line) + ": " + what; };
    while (i < src.size()) {
        char c = src[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (src.compare(i, 2, "//") == 0 || src.compare(i, 2, "/*") == 0) {
            int first = line;
            i = SkipComment(src, i, line);
            lineStart = lineStart && line == first;
        } else if (lineStart && c == '#') {
            std::string directive;
            std::string unread = DirectiveLine(src, ++i, line, directive);
            if (!unread.empty()) {
                return failure(unread);
            }
            std::string error = preprocessor.Directive(directive);
            if (!error.empty()) {
                return failure(error);
            }
        } else if (!preprocessor.Active()) {
            // Lines the preprocessor drops: only where their quoted texts end matters.
            ++i;
            if (c == '"') {
                std::string ignored;
                QuotedText(src, i, ignored);
            }
            lineStart = false;
        } else if (c == ',') {
            tokens.push_back({Token::Comma, ",", line});
            lineStart = false;
            ++i;
        } else if (c == '"') {
            ++i;
            std::string text;
            std::string error = QuotedText(src, i, text);
            if (!error.empty()) {
                return failure(error);
            }
            tokens.push_back({Token::Text, text, line});
            lineStart = false;
        } else {
            size_t start = i;
            while (i < src.size() && !std::isspace(static_cast<unsigned char>(src[i])) && src[i] != ',' &&
                   src[i] != '"') {
                ++i;
            }
            // A numbered name stands for its number where it is read, as the preprocessor expands it.
            std::string word = src.substr(start, i - start);
            auto id = names.ids.find(word);
            tokens.push_back({Token::Word, id == names.ids.end() ? word : std::to_string(id->second), line});
            lineStart = false;
        }
    }
    if (!preprocessor.Closed()) {
        return failure("an #if without its #endif");
    }
    tokens.push_back({Token::End, "", line});
    return {};
}

// The id header's #define lines: its numbered names are ids, and every name it defines counts as
// defined.
void ReadIds(const std::string& header, Names& names) {
    std::istringstream lines(header);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string directive, name, value;
        if (words >> directive >> name && directive == "#define") {
            names.defined.insert(name);
            unsigned id = 0;
            if (words >> value && Number(value, id)) {
                names.ids[name] = id;
            }
        }
    }
}

class Parser {
  public:
    explicit Parser(std::vector<Token> tokens) : tokens(std::move(tokens)) {}

    // Empty on success, else what could not be read and where.
    std::string Parse(Script& script) {
        while (error.empty() && Peek().kind != Token::End) {
            Statement(script);
        }
        return error;
    }

  private:
    std::vector<Token> tokens;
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
        Fail("the id '" + token.text + "' is not a number or a name of the id header");
        return 0;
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
            if (Ok() && popup.items.empty()) {
                Fail("an empty popup: the resource compiler makes it a command item");
                return;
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
    Names names;
    ReadIds(header, names);
    std::vector<Token> tokens;
    std::string error = Tokenize(rc, names, tokens);
    if (error.empty()) {
        error = Parser(std::move(tokens)).Parse(script);
    }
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
