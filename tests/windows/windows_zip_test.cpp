// The Windows zip as a user gets it: unpacked into an empty folder it holds one folder with the .exe,
// its working directory's files, a README, the program's licence and the font's, as Windows text; the .exe
// started from there under Wine shows its window with the title and ends with code 0 on E&xit. The .exe's own
// records (version, manifest, icon groups) are read back from it with the cross toolchain's windres.
#include "tests/support/x_driver.h"
#include "tests/support/x_server.h"
#include "tests/windows/wine_prefix.h"

// Before Xlib, whose None and Bool macros would clash with it.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using testx::milliseconds;

const std::string kZip = PELLUCOR_WINDOWS_ZIP;
const std::string kFolder = "pellucor-" PELLUCOR_VERSION "-win32";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What `command` writes to stdout; empty when it fails.
std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return text;
    }
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        text.append(buffer, n);
    }
    return pclose(pipe) == 0 ? text : std::string();
}

std::string WithoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

class WindowsZip : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!kZip.empty()) {
            ready = testx::StartWindowManager() && testwine::CreatePrefix(120);
        }
    }
    static void TearDownTestSuite() { testwine::DestroyPrefix(); }

    void SetUp() override {
        if (kZip.empty()) {
            ASSERT_FALSE(testwine::kWindowsRequired) << "no Windows zip given, which this build requires";
            GTEST_SKIP()
                << "no Windows zip given (configure with -DPELLUCOR_WINDOWS_ZIP=..., as tools/test.sh does)";
        }
        ASSERT_TRUE(ready) << "no X server, window manager or Wine prefix";
        const pid_t unzip = testwine::Spawn({"unzip", "-q", kZip, "-d", unpacked.path()}, unpacked.path());
        ASSERT_EQ(unzip ? testwine::WaitExit(unzip, 60) : -1, 0) << "unzip " << kZip;
        folder = unpacked.path() + "/" + kFolder;
    }

    testx::TempDir unpacked;
    std::string folder;
    static bool ready;
};
bool WindowsZip::ready = false;

TEST_F(WindowsZip, HoldsOneFolderWithTheProgramItsFilesAndTheirNotices) {
    std::set<std::string> top, inside;
    for (const auto& entry : fs::directory_iterator(unpacked.path())) {
        top.insert(entry.path().filename().string());
    }
    EXPECT_EQ(top, std::set<std::string>{kFolder});
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        inside.insert(entry.path().filename().string());
    }
    EXPECT_EQ(inside,
              (std::set<std::string>{"pellucor.exe", "model.obj", "AFTED___.TTF", "README.txt", "LICENSE.txt",
                                     "FONT-LICENSE.txt", "MESHOPTIMIZER-LICENSE.txt"}));

    const fs::path built = fs::path(PELLUCOR_WINDOWS_EXE).parent_path();
    for (const char* file : {"model.obj", "AFTED___.TTF"}) {
        EXPECT_TRUE(ReadFile(folder + "/" + file) == ReadFile((built / file).string())) << file;
    }
    // Every text file as Windows reads it: CR LF at every line end, and no CR of its own.
    int texts = 0;
    for (const std::string& name : inside) {
        if (fs::path(name).extension() != ".txt") {
            continue;
        }
        ++texts;
        const std::string text = ReadFile(folder + "/" + name);
        size_t crlf = 0;
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
            ++crlf;
        }
        EXPECT_GT(crlf, 0u) << name;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), crlf) << name << ": a line end without CR";
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), crlf) << name << ": a CR without LF";
    }
    EXPECT_EQ(texts, 4);
    const std::string readme = ReadFile(folder + "/README.txt");
    EXPECT_NE(readme.find("pellucor.exe"), std::string::npos);
    const std::string licence = ReadFile(folder + "/LICENSE.txt");
    EXPECT_EQ(WithoutCarriageReturns(licence), ReadFile(PELLUCOR_SOURCE_DIR "/LICENSE"));
    // The .exe holds meshoptimizer, whose licence asks for its notice.
    const std::string simplifierLicence = ReadFile(folder + "/MESHOPTIMIZER-LICENSE.txt");
    EXPECT_NE(simplifierLicence.find("Permission is hereby granted"), std::string::npos) << simplifierLicence;

    // The font's terms, the "Files: *" paragraph of Debian's copyright file, as plain text: each of its
    // licence's lines, and no path of a Debian system.
    const std::string fontLicence = WithoutCarriageReturns(ReadFile(folder + "/FONT-LICENSE.txt"));
    const std::string notice = ReadFile(PELLUCOR_FONT_NOTICE);
    const size_t files = notice.find("\nFiles: *\n");
    ASSERT_NE(files, std::string::npos) << PELLUCOR_FONT_NOTICE;
    std::istringstream paragraph(notice.substr(files + 1, notice.find("\n\n", files) - files - 1));
    int lines = 0;
    for (std::string line; std::getline(paragraph, line);) {
        if (line.size() > 2 && line[0] == ' ' && line != " .") {
            ++lines;
            line.erase(line.find_last_not_of(' ') + 1);
            EXPECT_NE(fontLicence.find("\n" + line.substr(1) + "\n"), std::string::npos) << line;
        }
    }
    EXPECT_GT(lines, 10);
    for (const char* debianOnly : {"/usr/", "debian/", "Files:", "License:"}) {
        EXPECT_EQ(fontLicence.find(debianOnly), std::string::npos) << debianOnly << "\n" << fontLicence;
    }
    EXPECT_NE(readme.find("MIT licence"), std::string::npos);
}

// The resources that the Windows shell reads: Explorer's details, the manifest, the icons at every size.
TEST_F(WindowsZip, ExeCarriesItsVersionManifestAndIcons) {
    const std::string rc =
        Output("'" PELLUCOR_WINDRES "' -i '" + folder + "/pellucor.exe' -O rc 2>/dev/null");
    ASSERT_NE(rc, "") << "windres cannot read the .exe";
    const std::string version = std::regex_replace(PELLUCOR_VERSION, std::regex("\\."), ", ");
    EXPECT_NE(rc.find(" FILEVERSION " + version + ", 0\n"), std::string::npos) << "FILEVERSION " << version;
    for (const char* value :
         {"\"ProductName\", \"Pellucor\"", "\"ProductVersion\", \"" PELLUCOR_VERSION "\"",
          "\"FileVersion\", \"" PELLUCOR_VERSION "\"", "\"OriginalFilename\", \"pellucor.exe\"",
          "\"FileDescription\", \"Pellucor, a real-time 3-D demo\"",
          "\"LegalCopyright\", \"Copyright (c) 2026 The Pellucor developers. MIT licence.\""}) {
        EXPECT_NE(rc.find("VALUE " + std::string(value)), std::string::npos) << value;
    }

    // The manifest as windres prints it: quoted lines, quotes doubled.
    const size_t start = rc.find("1 24 /* RT_MANIFEST */\nBEGIN\n");
    ASSERT_NE(start, std::string::npos) << "no manifest";
    std::string manifest;
    std::istringstream lines(rc.substr(start, rc.find("\nEND", start) - start));
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find('"'), close = line.rfind('"');
        if (open != close) {
            manifest += std::regex_replace(line.substr(open + 1, close - open - 1), std::regex("\"\""), "\"");
        }
    }
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
    // Windows 10 and 11 share the last id.
    for (const char* os : {"e2011457-1546-43c5-a5fe-008deee3d3f0", "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
                           "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                           "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"}) {
        EXPECT_NE(manifest.find("<supportedOS Id=\"{" + std::string(os) + "}\"/>"), std::string::npos) << os;
    }

    // Both icon groups hold pictures of 32, 16, 48 and 256 (written 0) px, 32 bits with alpha.
    for (const char* group : {"107 14 /* RT_GROUP_ICON */", "108 14 /* RT_GROUP_ICON */"}) {
        const size_t at = rc.find(group);
        ASSERT_NE(at, std::string::npos) << group;
        const std::string body = rc.substr(at, rc.find("\nEND", at) - at);
        EXPECT_NE(body.find("Has 4 elements"), std::string::npos) << body;
        for (const char* size : {"\\040\\040", "\\020\\020", "\\060\\060", "\\000\\000"}) {
            EXPECT_NE(body.find(std::string("\"") + size + "\\000\\000\", 1, 32,"), std::string::npos)
                << group << " lacks " << size << "\n"
                << body;
        }
    }
}

TEST_F(WindowsZip, ExeRunsFromTheUnpackedFolderAndExits) {
    // Through exec, so that the window's _NET_WM_PID is the process started here; the script lies
    // elsewhere, so that the folder holds only what the zip put there.
    testx::TempDir scripts;
    const std::string launcher = scripts.path() + "/start.sh";
    std::ofstream(launcher) << "#!/bin/sh\nexec wine pellucor.exe\n";
    fs::permissions(launcher, fs::perms::owner_all);

    testx::Program program;
    ASSERT_TRUE(program.Start(launcher, folder));
    ASSERT_TRUE(program.WaitForWindow(milliseconds(60000))) << "no window within 60 s\n" << program.Stderr();
    EXPECT_TRUE(program.WaitForTitle([](const std::string& t) { return t == "Pellucor"; }))
        << program.Title();
    ASSERT_TRUE(testx::WaitUntil([&] { return program.ClientRect().height > 100; }, milliseconds(30000)))
        << "no client area within 30 s";
    const testx::Rect client = program.ClientRect();
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);

    program.Click(client.x + client.width / 2, client.y + client.height - 20);
    ASSERT_TRUE(program.WaitForFocus());
    const std::vector<unsigned long> before = program.Popups();
    program.Tap(XK_f, {XK_Alt_L});
    ASSERT_GT(program.WaitForPopup(before).width, 0) << "Alt+F opened no popup";
    program.Tap(XK_x);
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
}

} // namespace
