// The README's command blocks as a newcomer pastes them: every script, source file, build program and
// build target that a line names exists, a script knows the options it is given, and a line that starts
// a program of the build starts one only. It runs none of them; what they do is tested elsewhere.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of the README's indented code blocks, continuation lines joined and comments cut off.
std::vector<std::string> CommandLines(const std::string& readme) {
    std::vector<std::string> commands;
    std::istringstream in(readme);
    std::string line, pending;
    bool blank = true, inBlock = false;
    while (std::getline(in, line)) {
        const bool indented = line.rfind("    ", 0) == 0;
        inBlock = indented && (inBlock || blank);
        blank = line.find_first_not_of(' ') == std::string::npos;
        if (!inBlock) {
            continue;
        }
        std::string text = line.substr(line.find_first_not_of(' '));
        if (const size_t hash = text.find(" #"); hash != std::string::npos) {
            text.resize(hash);
        }
        if (text.empty() || text[0] == '#') {
            continue;
        }
        if (text.back() == '\\') {
            pending += text.substr(0, text.size() - 1);
            continue;
        }
        commands.push_back(pending + text);
        pending.clear();
    }
    return commands;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        // A subshell's parentheses and quotes around a word are the shell's, not the name's.
        while (!word.empty() && (word.front() == '(' || word.front() == '"' || word.front() == '\'')) {
            word.erase(0, 1);
        }
        while (!word.empty() && (word.back() == ')' || word.back() == '"' || word.back() == '\'')) {
            word.pop_back();
        }
        words.push_back(word);
    }
    return words;
}

// The build's targets as its generator lists them.
std::set<std::string> BuildTargets() {
    std::set<std::string> targets;
    const std::string command =
        "'" PELLUCOR_CMAKE "' --build '" PELLUCOR_BUILD_DIR "' --target help 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return targets;
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof(buffer), pipe)) {
        std::string line = buffer;
        // Ninja: "name: phony"; Makefiles: "... name".
        if (const size_t colon = line.find(':'); colon != std::string::npos) {
            targets.insert(line.substr(0, colon));
        } else if (line.rfind("... ", 0) == 0) {
            targets.insert(line.substr(4, line.find_first_of(" \n", 4) - 4));
        }
    }
    pclose(pipe);
    return targets;
}

// A program of the build named as README names it (build/...): this build has it, or, for a benchmark
// in a build made without them (the sanitizer build), the benchmark's folder names it.
bool BuildProgramExists(const std::string& word) {
    const fs::path relative = fs::path(word).lexically_relative("build");
    if (fs::is_regular_file(fs::path(PELLUCOR_BUILD_DIR) / relative)) {
        return true;
    }
    const std::string path = relative.generic_string();
    if (PELLUCOR_BENCH || path.rfind("bench/", 0) != 0) {
        return false;
    }
    const std::string rules =
        ReadFile(fs::path(PELLUCOR_SOURCE_DIR) / relative.parent_path() / "CMakeLists.txt");
    // The name as a word of its own, not part of a longer one.
    const std::string name = relative.filename().string();
    auto inWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = rules.find(name); at != std::string::npos; at = rules.find(name, at + 1)) {
        const size_t after = at + name.size();
        if ((at == 0 || !inWord(rules[at - 1])) && (after == rules.size() || !inWord(rules[after]))) {
            return true;
        }
    }
    return false;
}

TEST(ReadmeCommands, NameOnlyWhatExistsAndRunOneProgramALine) {
    const fs::path source = PELLUCOR_SOURCE_DIR;
    const std::vector<std::string> lines = CommandLines(ReadFile(source / "README.md"));
    ASSERT_GT(lines.size(), 20u) << "README.md: too few command lines found";
    // The source tree's own folders, which a command names files of.
    std::set<std::string> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.rfind("build", 0) != 0 && name[0] != '.') {
            folders.insert(name);
        }
    }
    const std::set<std::string> targets = BuildTargets();
    ASSERT_TRUE(targets.count("pellucor")) << "no target list from the build";
    // The sanitizer build is never packaged; the normal build checks the package's lines.
    const bool packaged = std::string(PELLUCOR_DEB_NAME) != "";

    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const std::vector<std::string> words = Words(line);
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[i];
            // A file of the source tree, also as an option's value (-DNAME=cmake/file).
            const std::string name = word.substr(word.rfind('=', word.find('/')) + 1);
            const size_t slash = name.find('/');
            if (slash != std::string::npos && folders.count(name.substr(0, slash))) {
                EXPECT_TRUE(fs::exists(source / name)) << name << ": no such file in the source";
            }
            if (i > 0 && words[i - 1] == "bash" && fs::exists(source / word)) {
                const std::string script = ReadFile(source / word);
                for (size_t j = i + 1; j < words.size() && words[j].rfind("--", 0) == 0; ++j) {
                    EXPECT_NE(script.find(words[j]), std::string::npos) << word << " takes no " << words[j];
                }
            }
            if (i > 0 && words[i - 1] == "--target" && (packaged || word != "package")) {
                EXPECT_TRUE(targets.count(word)) << word << ": no such target";
            }
            if (packaged && word.size() > 4 && word.compare(word.size() - 4, 4, ".deb") == 0) {
                EXPECT_EQ(fs::path(word).filename().string(), PELLUCOR_DEB_NAME)
                    << "the package target's file";
            }
        }
        if (!words.empty() && words[0].rfind("build/", 0) == 0) {
            EXPECT_TRUE(BuildProgramExists(words[0])) << words[0] << ": no such program in the build";
            for (size_t i = 1; i < words.size(); ++i) {
                EXPECT_EQ(words[i].rfind("-", 0), 0u) << words[0] << " takes options only, not " << words[i];
            }
        }
    }
}

} // namespace
