// The Windows resource script and the Linux layer's resource table must say the same: same string texts,
// same menu tree and command ids, same icon groups drawn from the same .ico files. The script is parsed
// here (the subset it uses; anything else fails the test so that it gets looked at).
#include "platform/linux/resources.h"
#include "tests/support/ico_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The #define lines of resource.h: the one place the ids are numbered.
std::map<std::string, UINT> ReadIds(const std::string& header) {
    std::map<std::string, UINT> ids;
    std::istringstream lines(header);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string directive, name, value;
        if (words >> directive >> name >> value && directive == "#define") {
            ids[name] = static_cast<UINT>(std::strtoul(value.c_str(), nullptr, 0));
        }
    }
    return ids;
}

struct RcItem {
    std::string text;
    UINT id = 0;
    std::vector<std::string> flags;
};
struct RcPopup {
    std::string text;
    std::vector<std::string> flags;
    std::vector<RcItem> items;
};
struct RcScript {
    std::map<UINT, std::string> strings;
    std::map<UINT, std::vector<RcPopup>> menus;
    std::map<UINT, std::string> icons;
};

struct Token {
    enum Kind { Word, String, Comma, End } kind;
    std::string text;
};

std::vector<Token> Tokenize(const std::string& src) {
    std::vector<Token> tokens;
    size_t i = 0;
    bool lineStart = true;
    while (i < src.size()) {
        char c = src[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (lineStart && c == '#') {
            // Preprocessor lines: the ids come from resource.h, read separately.
            i = src.find('\n', i);
        } else if (src.compare(i, 2, "//") == 0) {
            i = src.find('\n', i);
        } else if (src.compare(i, 2, "/*") == 0) {
            size_t close = src.find("*/", i + 2);
            i = close == std::string::npos ? src.size() : close + 2;
        } else if (c == ',') {
            tokens.push_back({Token::Comma, ","});
            ++i;
            lineStart = false;
        } else if (c == '"') {
            std::string text;
            for (++i; i < src.size(); ++i) {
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
            tokens.push_back({Token::String, text});
            lineStart = false;
        } else {
            size_t start = i;
            while (i < src.size() && !std::isspace(static_cast<unsigned char>(src[i])) && src[i] != ',' &&
                   src[i] != '"') {
                ++i;
            }
            tokens.push_back({Token::Word, src.substr(start, i - start)});
            lineStart = false;
        }
        if (i == std::string::npos) {
            i = src.size();
        }
    }
    tokens.push_back({Token::End, ""});
    return tokens;
}

class RcParser {
  public:
    RcParser(std::vector<Token> tokens, std::map<std::string, UINT> ids)
        : tokens(std::move(tokens)), ids(std::move(ids)) {}

    // Empty on success, else what could not be read.
    std::string Parse(RcScript& script) {
        while (error.empty() && Peek().kind != Token::End) {
            Statement(script);
        }
        return error;
    }

  private:
    std::vector<Token> tokens;
    std::map<std::string, UINT> ids;
    size_t pos = 0;
    std::string error;

    const Token& Peek() const { return tokens[pos]; }
    Token Next() { return tokens[pos < tokens.size() - 1 ? pos++ : pos]; }
    bool IsBegin() const {
        return Peek().kind == Token::Word && (Peek().text == "BEGIN" || Peek().text == "{");
    }
    bool IsEnd() const { return Peek().kind == Token::Word && (Peek().text == "END" || Peek().text == "}"); }
    bool IsWord(const char* word) const { return Peek().kind == Token::Word && Peek().text == word; }

    void Fail(const std::string& what) {
        if (error.empty()) {
            error = what + " at token " + std::to_string(pos) + " ('" + Peek().text + "')";
        }
    }

    UINT Id(const Token& token) {
        if (token.kind != Token::Word) {
            Fail("expected an id");
            return 0;
        }
        if (std::isdigit(static_cast<unsigned char>(token.text[0]))) {
            return static_cast<UINT>(std::strtoul(token.text.c_str(), nullptr, 0));
        }
        auto it = ids.find(token.text);
        if (it == ids.end()) {
            Fail("id " + token.text + " is not in resource.h");
            return 0;
        }
        return it->second;
    }

    std::string Text() {
        if (Peek().kind != Token::String) {
            Fail("expected a quoted text");
            return {};
        }
        return Next().text;
    }

    // Memory options and the like between a statement's head and its BEGIN.
    void SkipToBegin() {
        while (error.empty() && !IsBegin()) {
            if (Peek().kind == Token::End) {
                Fail("expected BEGIN");
                return;
            }
            Next();
        }
        Next();
    }

    // ", FLAG" words after an item, up to the next item or END.
    std::vector<std::string> Flags() {
        std::vector<std::string> flags;
        while (Peek().kind == Token::Comma || (Peek().kind == Token::Word && !IsEnd() && !IsBegin() &&
                                               !IsWord("MENUITEM") && !IsWord("POPUP"))) {
            Token token = Next();
            if (token.kind == Token::Word) {
                flags.push_back(token.text);
            }
        }
        return flags;
    }

    void Statement(RcScript& script) {
        if (IsWord("STRINGTABLE")) {
            Next();
            SkipToBegin();
            while (error.empty() && !IsEnd()) {
                UINT id = Id(Next());
                if (Peek().kind == Token::Comma) {
                    Next();
                }
                std::string text = Text();
                if (!script.strings.emplace(id, text).second) {
                    Fail("string " + std::to_string(id) + " given twice");
                }
            }
            Next();
            return;
        }
        UINT id = Id(Next());
        Token type = Next();
        if (type.text == "ICON") {
            script.icons[id] = Text();
        } else if (type.text == "MENU") {
            SkipToBegin();
            std::vector<RcPopup>& popups = script.menus[id];
            while (error.empty() && !IsEnd()) {
                if (!IsWord("POPUP")) {
                    Fail("only popups on the menu bar");
                    return;
                }
                Next();
                RcPopup popup;
                popup.text = Text();
                popup.flags = Flags();
                SkipToBegin();
                while (error.empty() && !IsEnd()) {
                    if (!IsWord("MENUITEM")) {
                        Fail("only command items in a popup");
                        return;
                    }
                    Next();
                    RcItem item;
                    item.text = Text();
                    if (Peek().kind == Token::Comma) {
                        Next();
                    }
                    item.id = Id(Next());
                    item.flags = Flags();
                    popup.items.push_back(item);
                }
                Next();
                popups.push_back(popup);
            }
            Next();
        } else {
            Fail("unsupported resource type " + type.text);
        }
    }
};

class ResourceScript : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::string source = PELLUCOR_SOURCE_DIR;
        ids = ReadIds(ReadFile(source + "/resources/resource.h"));
        const std::string rc = ReadFile(source + "/resources/pellucor.rc");
        parseError = rc.empty() ? "resources/pellucor.rc is missing or empty"
                                : RcParser(Tokenize(rc), ids).Parse(script);
    }
    void SetUp() override { ASSERT_EQ(parseError, "") << "reading resources/pellucor.rc"; }

    static std::map<std::string, UINT> ids;
    static RcScript script;
    static std::string parseError;
};
std::map<std::string, UINT> ResourceScript::ids;
RcScript ResourceScript::script;
std::string ResourceScript::parseError;

TEST_F(ResourceScript, StringTableMatchesTheLinuxTable) {
    // The code loads these two by id; the rest of the check is both ways over every id in resource.h.
    ASSERT_TRUE(script.strings.count(ids.at("IDS_APP_TITLE")));
    ASSERT_TRUE(script.strings.count(ids.at("IDC_PELLUCOR")));
    for (const auto& [id, text] : script.strings) {
        const char* table = res::String(id);
        ASSERT_NE(table, nullptr) << "string " << id << " is only in the script";
        EXPECT_EQ(text, table) << "string " << id;
    }
    for (const auto& [name, id] : ids) {
        if (res::String(id)) {
            EXPECT_TRUE(script.strings.count(id)) << "string " << name << " is only in the Linux table";
        }
    }
}

TEST_F(ResourceScript, MenuMatchesTheLinuxTable) {
    ASSERT_TRUE(script.menus.count(ids.at("IDR_MAINMENU")));
    for (const auto& [id, popups] : script.menus) {
        const res::MenuTemplate* table = res::Menu(id);
        ASSERT_NE(table, nullptr) << "menu " << id << " is only in the script";
        ASSERT_EQ(popups.size(), table->count) << "popups of menu " << id;
        for (size_t p = 0; p < popups.size(); ++p) {
            const res::PopupTemplate& linuxPopup = table->popups[p];
            EXPECT_EQ(popups[p].text, linuxPopup.text);
            // The Linux table has no item states: nothing may start checked or greyed.
            EXPECT_TRUE(popups[p].flags.empty()) << popups[p].text;
            ASSERT_EQ(popups[p].items.size(), linuxPopup.count) << "items of " << popups[p].text;
            for (size_t i = 0; i < popups[p].items.size(); ++i) {
                const RcItem& item = popups[p].items[i];
                EXPECT_EQ(item.text, linuxPopup.items[i].text);
                EXPECT_EQ(item.id, linuxPopup.items[i].id) << item.text;
                EXPECT_TRUE(item.flags.empty()) << item.text;
            }
        }
    }
    for (const auto& [name, id] : ids) {
        if (res::Menu(id)) {
            EXPECT_TRUE(script.menus.count(id)) << "menu " << name << " is only in the Linux table";
        }
    }
}

TEST_F(ResourceScript, IconGroupsComeFromTheFilesTheLinuxLayerEmbeds) {
    ASSERT_TRUE(script.icons.count(ids.at("IDI_PELLUCOR")));
    ASSERT_TRUE(script.icons.count(ids.at("IDI_SMALL")));
    for (const auto& [name, id] : ids) {
        EXPECT_EQ(script.icons.count(id) == 1, res::HasIcon(id)) << name;
    }
    for (const auto& [id, file] : script.icons) {
        std::vector<ico::Picture> pictures;
        ASSERT_TRUE(ico::Read(std::string(PELLUCOR_SOURCE_DIR) + "/" + file, pictures)) << file;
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
        EXPECT_EQ(matched, pictures.size())
            << "icon " << id << ": every picture of " << file << " must be in the Linux layer's icon";
    }
}

} // namespace
