// The cross-built pellucor.exe: a 32-bit GUI program that needs no DLL of ours, and, run under Wine in a
// private X server with a window manager, the same program as the native build: its window, title, menu
// and icon, a scene equal to the native build's pixel for pixel and overlay lines of the same widths, and
// a big model's moving frames drawn from its simplified forms. The Windows build's font probe shows that
// aligned text is measured as its lists draw it.
#include "tests/support/x_driver.h"
#include "tests/support/image_writer.h"
#include "tests/support/x_server.h"
#include "tests/support/xdnd_source.h"
#include "tests/support/ico_file.h"
#include "tests/support/shapes.h"
#include "tests/support/unusual_files.h"
#include "tests/windows/scene_compare.h"
#include "tests/windows/wine_prefix.h"

// Before Xlib, whose None and Bool macros would clash with it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string windowsExe = PELLUCOR_WINDOWS_EXE;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

uint32_t Le(const std::string& data, size_t at, int bytes) {
    uint32_t value = 0;
    for (int b = bytes - 1; b >= 0; --b) {
        value = value << 8 | static_cast<unsigned char>(at + b < data.size() ? data[at + b] : 0);
    }
    return value;
}

struct PeFacts {
    uint32_t machine = 0, magic = 0, subsystem = 0;
    std::set<std::string> imports;   // lower case
    std::set<std::string> functions; // "dll!Function", the DLL's name in lower case
};

// The PE headers and the import table's DLL and function names.
bool ReadPe(const std::string& data, PeFacts& facts) {
    const size_t pe = Le(data, 0x3c, 4);
    if (data.compare(0, 2, "MZ") != 0 || data.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
        return false;
    }
    facts.machine = Le(data, pe + 4, 2);
    const size_t sections = Le(data, pe + 6, 2);
    const size_t optional = pe + 24;
    facts.magic = Le(data, optional, 2);
    if (facts.magic != 0x10b) {
        return false;
    }
    facts.subsystem = Le(data, optional + 68, 2);
    const uint32_t importRva = Le(data, optional + 96 + 8, 4);
    const size_t table = optional + Le(data, pe + 20, 2);
    auto offsetOf = [&](uint32_t rva) -> size_t {
        for (size_t s = 0; s < sections; ++s) {
            const size_t h = table + 40 * s;
            const uint32_t va = Le(data, h + 12, 4), size = Le(data, h + 16, 4);
            if (rva >= va && rva < va + size) {
                return Le(data, h + 20, 4) + (rva - va);
            }
        }
        return data.size();
    };
    for (size_t d = offsetOf(importRva); d + 20 <= data.size(); d += 20) {
        const uint32_t nameRva = Le(data, d + 12, 4);
        if (nameRva == 0) {
            break;
        }
        std::string name;
        for (size_t c = offsetOf(nameRva); c < data.size() && data[c]; ++c) {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(data[c])));
        }
        facts.imports.insert(name);
        // The lookup table (or, without one, the address table): a name's RVA per function, or an
        // ordinal with the top bit set.
        const uint32_t lookup = Le(data, d, 4) != 0 ? Le(data, d, 4) : Le(data, d + 16, 4);
        for (size_t t = offsetOf(lookup); t + 4 <= data.size() && Le(data, t, 4) != 0; t += 4) {
            const uint32_t entry = Le(data, t, 4);
            if ((entry & 0x80000000u) == 0) {
                facts.functions.insert(
                    name + "!" + std::string(data.c_str() + std::min(offsetOf(entry) + 2, data.size())));
            }
        }
    }
    return true;
}

TEST(WindowsExe, Is32BitGuiProgramLinkedOnlyAgainstSystemLibraries) {
    if (windowsExe.empty()) {
        ASSERT_FALSE(testwine::kWindowsRequired)
            << "no cross-built pellucor.exe given, which this build requires";
        GTEST_SKIP() << "no cross-built pellucor.exe given (configure with -DPELLUCOR_WINDOWS_EXE=..., "
                        "as tools/test.sh does)";
    }
    PeFacts facts;
    ASSERT_TRUE(ReadPe(ReadFile(windowsExe), facts)) << windowsExe;
    EXPECT_EQ(facts.machine, 0x14cu) << "i386";
    EXPECT_EQ(facts.subsystem, 2u) << "Windows GUI subsystem";
    for (const char* dll : {"opengl32.dll", "glu32.dll", "gdi32.dll", "user32.dll"}) {
        EXPECT_TRUE(facts.imports.count(dll)) << dll;
    }
    // The C++ runtime is linked in: nothing of the toolchain's own (libstdc++-6, libgcc_s_*,
    // libwinpthread-1).
    for (const std::string& dll : facts.imports) {
        EXPECT_NE(dll.rfind("lib", 0), 0u) << dll;
    }
    // What Wine cannot show, as it gives the program no console of its own to attach to: the .exe
    // imports the call that writes to the console of the cmd that started it. Drops are read through the
    // wide API only.
    EXPECT_TRUE(facts.functions.count("kernel32.dll!AttachConsole"));
    EXPECT_TRUE(facts.functions.count("shell32.dll!DragQueryFileW"));
    EXPECT_FALSE(facts.functions.count("shell32.dll!DragQueryFileA"));
}

// ---- What the shared driver does not read: the window's icon.

using testx::milliseconds;
using testx::Rect;

class WindowReader {
  public:
    WindowReader() : dpy(XOpenDisplay(testx::DisplayName().c_str())) {}
    ~WindowReader() {
        if (dpy) {
            XCloseDisplay(dpy);
        }
    }

    // _NET_WM_ICON: per picture its width, height and ARGB pixels.
    std::vector<unsigned long> Icon(Window w) {
        std::vector<unsigned long> values;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (dpy &&
            XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_ICON", False), 0, 1 << 20, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const unsigned long* longs = reinterpret_cast<unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        if (data) {
            XFree(data);
        }
        return values;
    }

  private:
    Display* dpy;
};

scene::Image Grab(testx::Program& program, const Rect& area) {
    scene::Image image;
    image.pixels = program.Screenshot(area);
    if (!image.pixels.empty()) {
        image.width = area.width;
        image.height = area.height;
    }
    return image;
}

// The picture once the map is drawn: all four region colours on screen, twice in a row alike.
bool GrabScene(testx::Program& program, scene::Image& image) {
    const Rect client = program.ClientRect();
    return testx::WaitUntil(
        [&] {
            scene::Image first = Grab(program, client);
            scene::RegionMatch self = scene::CompareRegions(first, first);
            for (int s = scene::Red; s <= scene::Purple; ++s) {
                if (self.share[s] < 0.005) {
                    return false;
                }
            }
            std::this_thread::sleep_for(milliseconds(300));
            image = Grab(program, client);
            return scene::CompareRegions(first, image).agreement > 0.999;
        },
        milliseconds(30000));
}

// The overlay alone: the arrow keys pan the scene away until nothing of it is left outside the overlay's
// corner.
bool GrabOverlay(testx::Program& program, scene::Image& image) {
    const Rect client = program.ClientRect();
    program.Click(client.x + client.width / 2, client.y + client.height - 20);
    if (!program.WaitForFocus()) {
        return false;
    }
    program.Key(XK_Right, true);
    program.Key(XK_Down, true);
    const bool gone = testx::WaitUntil(
        [&] {
            image = Grab(program, client);
            return scene::SceneGone(image);
        },
        milliseconds(60000));
    program.Key(XK_Right, false);
    program.Key(XK_Down, false);
    return gone;
}

const std::regex fpsTitle(R"(Pellucor \| FPS: [0-9]+\.[0-9]{2})");

void NativeScene(scene::Image& native);

class UnderWine : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (windowsExe.empty()) {
            return;
        }
        ready = testx::StartWindowManager() && testwine::CreatePrefix(120);
        if (ready) {
            scene::Image native;
            NativeScene(native);
        }
    }
    static void TearDownTestSuite() { testwine::DestroyPrefix(); }

    void SetUp() override {
        if (windowsExe.empty()) {
            ASSERT_FALSE(testwine::kWindowsRequired)
                << "no cross-built pellucor.exe given, which this build requires";
            GTEST_SKIP() << "no cross-built pellucor.exe given (configure with -DPELLUCOR_WINDOWS_EXE=...)";
        }
        ASSERT_TRUE(ready) << "no X server, window manager or Wine prefix";
    }

    // Starts `path` in `dir` and waits for its window and the client area's child window, which comes
    // with the pixel format just after the window is shown.
    static void Start(testx::Program& program, const std::string& path, const std::string& dir) {
        ASSERT_TRUE(program.Start(path, dir)) << path;
        ASSERT_TRUE(program.WaitForWindow(milliseconds(60000))) << path << ": no window within 60 s\n"
                                                                << program.Stderr();
        ASSERT_TRUE(testx::WaitUntil([&] { return program.ClientRect().height > 100; }, milliseconds(30000)))
            << path << ": no client area within 30 s";
    }
    // Starts the .exe under Wine from a folder holding only it and its working directory's files.
    static void StartExe(testx::Program& program) {
        const std::string run = testwine::MakeRunFolder(fs::path(windowsExe).parent_path().string());
        ASSERT_FALSE(run.empty());
        // Through exec, so that the window's _NET_WM_PID is the process started here.
        const std::string launcher = run + "/start.sh";
        std::ofstream(launcher) << "#!/bin/sh\nexec wine pellucor.exe\n";
        fs::permissions(launcher, fs::perms::owner_all);
        ASSERT_NO_FATAL_FAILURE(Start(program, launcher, run));
    }
    static void ExpectTitle(testx::Program& program, const std::function<bool(const std::string&)>& wanted,
                            const char* what) {
        EXPECT_TRUE(program.WaitForTitle(wanted, milliseconds(15000)))
            << "title \"" << program.Title() << "\", wanted " << what;
    }

    static bool ready;
};
bool UnderWine::ready = false;

TEST_F(UnderWine, WindowTitleIconAndMenuCommands) {
    testx::Program program;
    ASSERT_NO_FATAL_FAILURE(StartExe(program));
    WindowReader reader;

    const Rect window = program.WindowRect();
    const Rect client = program.ClientRect();
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    // Inside the window only the menu bar lies above the client area; caption and borders are the
    // window manager's.
    EXPECT_EQ(client.x, window.x);
    EXPECT_EQ(client.y + client.height, window.y + window.height);
    const int menuBar = client.y - window.y;
    ASSERT_GT(menuBar, 8);

    ExpectTitle(
        program, [](const std::string& t) { return t == "Pellucor"; }, "\"Pellucor\"");

    // The class icon shows the embedded .ico's pictures.
    std::vector<ico::Picture> pictures;
    ASSERT_TRUE(ico::Read(PELLUCOR_SOURCE_DIR "/resources/pellucor.ico", pictures));
    const std::vector<unsigned long> icon = reader.Icon(program.window());
    std::set<std::pair<int, int>> shownSizes;
    for (size_t at = 0; at + 2 <= icon.size();) {
        const int w = static_cast<int>(icon[at]), h = static_cast<int>(icon[at + 1]);
        at += 2;
        ASSERT_LE(at + static_cast<size_t>(w) * h, icon.size());
        for (const ico::Picture& pic : pictures) {
            if (pic.width == w && pic.height == h) {
                std::vector<uint32_t> shown;
                for (int i = 0; i < w * h; ++i) {
                    shown.push_back(ico::Visible(static_cast<uint32_t>(icon[at + i])));
                }
                EXPECT_EQ(shown, pic.argb) << "icon picture " << w << " x " << h;
                shownSizes.insert({w, h});
            }
        }
        at += static_cast<size_t>(w) * h;
    }
    // Wine hands the window manager the large icon's picture only.
    EXPECT_FALSE(shownSizes.empty()) << "no picture of the icon file reaches the window";

    // "Draw FPS" with the mouse: the bar's second title, then the one item of its popup. The titles are
    // found as runs of dark columns in the bar, once it is painted.
    std::vector<std::pair<int, int>> words; // columns [first, last]; gaps of 6 or more split them
    ASSERT_TRUE(testx::WaitUntil(
        [&] {
            const scene::Image bar = Grab(program, {window.x, window.y, window.width, menuBar});
            words.clear();
            for (int x = 0, gap = 99; x < bar.width; ++x) {
                bool dark = false;
                for (int y = 0; y < bar.height; ++y) {
                    const uint32_t p = bar.At(x, y);
                    dark |= ((p >> 16 & 0xff) + (p >> 8 & 0xff) + (p & 0xff)) < 300;
                }
                if (dark && gap >= 6) {
                    words.push_back({x, x});
                } else if (dark) {
                    words.back().second = x;
                }
                gap = dark ? 0 : gap + 1;
            }
            return words.size() >= 2;
        },
        milliseconds(10000)))
        << "menu bar titles: " << words.size();
    std::vector<unsigned long> before = program.Popups();
    program.Click(window.x + (words[1].first + words[1].second) / 2, window.y + menuBar / 2);
    const Rect item = program.WaitForPopup(before);
    ASSERT_GT(item.width, 0) << "the Options popup did not open";
    program.Click(item.x + item.width / 2, item.y + item.height / 2);
    ExpectTitle(
        program, [](const std::string& t) { return std::regex_match(t, fpsTitle); },
        "\"Pellucor | FPS: n.nn\"");

    // And off again from the keyboard: Alt+O opens the popup on its first item, Enter chooses it.
    before = program.Popups();
    program.Tap(XK_o, {XK_Alt_L});
    ASSERT_GT(program.WaitForPopup(before).width, 0) << "Alt+O opened no popup";
    program.Tap(XK_Return);
    ExpectTitle(
        program, [](const std::string& t) { return t == "Pellucor"; }, "\"Pellucor\" again");

    // "E&xit": Alt+F, then its mnemonic.
    before = program.Popups();
    program.Tap(XK_f, {XK_Alt_L});
    ASSERT_GT(program.WaitForPopup(before).width, 0) << "Alt+F opened no popup";
    program.Tap(XK_x);
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
}

TEST_F(UnderWine, CloseBoxEndsWithCodeZero) {
    testx::Program program;
    ASSERT_NO_FATAL_FAILURE(StartExe(program));
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
}

// The Windows build's font probe: right-aligned text must end at the bound, so the renderer measures each
// character by the distance its list moves the pen, and every list that has an advance moves it.
TEST_F(UnderWine, AlignedTextEndsWhereTheFontsListsLeaveThePen) {
    const fs::path probe = fs::path(windowsExe).parent_path().parent_path() / "probe" / "font_probe.exe";
    ASSERT_TRUE(fs::exists(probe)) << probe << " is built with the .exe";
    const std::string run = testwine::MakeRunFolder(probe.parent_path().string());
    ASSERT_FALSE(run.empty());
    const pid_t pid = testwine::Spawn({"wine", "font_probe.exe"}, run);
    ASSERT_NE(pid, 0);
    ASSERT_EQ(testwine::WaitExit(pid, 60), 0) << "the probe did not finish";

    std::istringstream lines(ReadFile(run + "/font_probe.txt"));
    int code = 0, charWidth = 0, codes = 0;
    double listAdvance = 0, end = 0;
    while (lines >> code >> listAdvance >> charWidth >> end) {
        ++codes;
        EXPECT_EQ(end, 700) << "code " << code << ": its list moves the pen " << listAdvance
                            << ", GetCharWidth32A gives " << charWidth;
        if (code == ' ') {
            EXPECT_EQ(listAdvance, charWidth) << "the space moves the pen";
        }
        if (code == 'A' || code == ' ') {
            std::printf("bold '%c': its list moves the pen %g, GetCharWidth32A gives %d\n", code, listAdvance,
                        charWidth);
        }
    }
    EXPECT_EQ(codes, 254) << "codes 1 to 254 measured";
}

// ---- Models of the user's own under Wine: the lighthouse, but not as the run folder's model.obj, must
// bring the native build's default picture.

// The native build's scene with the default model.
void NativeScene(scene::Image& native) {
    // Grabbed once, before any test presses keys, and kept: the default picture is the same all run, and
    // a native program started right after the overlay test's arrow keys has been seen to start one step
    // panned.
    static scene::Image kept;
    if (kept.width > 0) {
        native = kept;
        return;
    }
    testx::Program program;
    const std::string run = testwine::MakeRunFolder(PELLUCOR_NATIVE_RUN_DIR);
    ASSERT_FALSE(run.empty());
    ASSERT_TRUE(program.Start(run + "/" + fs::path(PELLUCOR_NATIVE_EXE).filename().string(), run));
    ASSERT_TRUE(program.WaitForWindow()) << program.Stderr();
    ASSERT_TRUE(testx::WaitUntil([&] { return program.ClientRect().height > 100; }, milliseconds(30000)));
    ASSERT_TRUE(GrabScene(program, native)) << "native build: no map drawn";
    program.Close();
    ASSERT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    kept = native;
}

// The .exe's run folder with its model.obj renamed to `name`, and a launcher there that starts the
// .exe with `arguments` (shell words) in a UTF-8 locale, in which Wine reads the Unix command line.
std::string RunFolderWithModelAs(const std::string& name, const std::string& arguments) {
    const std::string run = testwine::MakeRunFolder(fs::path(windowsExe).parent_path().string());
    if (run.empty()) {
        return run;
    }
    fs::rename(run + "/model.obj", run + "/" + name);
    std::ofstream(run + "/start.sh") << "#!/bin/sh\nLC_ALL=C.UTF-8 exec wine pellucor.exe " << arguments
                                     << "\n";
    fs::permissions(run + "/start.sh", fs::perms::owner_all);
    return run;
}

// Waits until the scene agrees with the native one but for a few edge pixels; the last count.
int WaitForNativeScene(testx::Program& program, const scene::Image& native, scene::Image& windows) {
    int differing = -1;
    testx::WaitUntil(
        [&] {
            if (!GrabScene(program, windows)) {
                return false;
            }
            differing = scene::SceneDifferences(native, windows, 0);
            return differing <= 300;
        },
        milliseconds(30000));
    return differing;
}

// The wide command line: a name with spaces and letters outside every ANSI code page opens.
TEST_F(UnderWine, ModelNamedOnTheCommandLineWithAnyCharactersOpens) {
    scene::Image native, windows;
    ASSERT_NO_FATAL_FAILURE(NativeScene(native));
    const std::string run = RunFolderWithModelAs("ωραίο μοντέλο ü.obj", "'ωραίο μοντέλο ü.obj'");
    ASSERT_FALSE(run.empty());
    testx::Program program;
    ASSERT_NO_FATAL_FAILURE(Start(program, run + "/start.sh", run));
    const int differing = WaitForNativeScene(program, native, windows);
    EXPECT_LE(differing, 300) << "scene pixels that differ from the native build's default picture";
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    if (HasFailure()) {
        scene::SavePpm(windows, testing::TempDir() + "pellucor-windows-named.ppm");
        scene::SavePpm(native, testing::TempDir() + "pellucor-native-named.ppm");
    }
}

// Wine turns an XDND drop on a window that takes files into WM_DROPFILES. Names outside every ANSI code
// page, a character beyond UTF-16's first plane, and one whose ANSI reading would pass for UTF-8 of
// another name ("\xc3\xa9", the UTF-8 of "é", in Windows-1252).
TEST_F(UnderWine, DroppedModelReplacesTheEmptyOne) {
    scene::Image native, windows;
    ASSERT_NO_FATAL_FAILURE(NativeScene(native));
    for (const char* name : {"dropped 模型.obj", "модель 🗿.obj", "Ã©.obj"}) {
        SCOPED_TRACE(name);
        const std::string run = RunFolderWithModelAs(name, "");
        ASSERT_FALSE(run.empty());
        testx::Program program;
        ASSERT_NO_FATAL_FAILURE(Start(program, run + "/start.sh", run));
        ASSERT_TRUE(GrabScene(program, windows)) << "no map drawn";
        EXPECT_GT(scene::SceneDifferences(native, windows, 0), 300) << "no model.obj: no model yet";
        const Rect client = program.ClientRect();
        const testx::DropResult drop =
            testx::DropUris(program.window(), client.x + client.width / 2, client.y + client.height / 2,
                            {testx::FileUri(run + "/" + name)});
        EXPECT_GT(drop.targetVersion, 0) << "Wine's window is no XDND target";
        EXPECT_TRUE(drop.accepted);
        const int differing = WaitForNativeScene(program, native, windows);
        EXPECT_LE(differing, 300) << "scene pixels that differ from the native build's default picture\n"
                                  << program.Stderr();
        program.Close();
        EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
        if (HasFailure()) {
            scene::SavePpm(windows, testing::TempDir() + "pellucor-windows-dropped.ppm");
        }
    }
}

// A shortcut of one's own, "Open with" or cmd in another folder start the .exe elsewhere: it finds its
// model and font beside itself.
TEST_F(UnderWine, StartedFromAnotherFolderFindsItsFilesBesideItself) {
    scene::Image native, windows;
    ASSERT_NO_FATAL_FAILURE(NativeScene(native));
    const std::string run = testwine::MakeRunFolder(fs::path(windowsExe).parent_path().string());
    ASSERT_FALSE(run.empty());
    const std::string elsewhere = run + "-elsewhere";
    ASSERT_TRUE(fs::create_directory(elsewhere));
    std::ofstream(elsewhere + "/start.sh") << "#!/bin/sh\nexec wine '" << run << "/pellucor.exe'\n";
    fs::permissions(elsewhere + "/start.sh", fs::perms::owner_all);
    testx::Program program;
    ASSERT_NO_FATAL_FAILURE(Start(program, elsewhere + "/start.sh", elsewhere));
    const int differing = WaitForNativeScene(program, native, windows);
    EXPECT_LE(differing, 300) << "scene pixels that differ from the native build's default picture";
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    EXPECT_EQ(testx::DataFileLines(program.Stderr()), std::vector<std::string>{}) << program.Stderr();
    if (HasFailure()) {
        scene::SavePpm(windows, testing::TempDir() + "pellucor-windows-elsewhere.ppm");
    }
}

// Streams the starter redirected stay where they point, and stderr reaches its file as each line is
// written, not at exit.
TEST_F(UnderWine, RedirectedStreamsStayAndStderrIsWrittenAsItGoes) {
    const std::string run = RunFolderWithModelAs("not the default.obj", "--version > version.txt");
    ASSERT_FALSE(run.empty());
    const pid_t version = testwine::Spawn({run + "/start.sh"}, run);
    ASSERT_EQ(version ? testwine::WaitExit(version, 60) : -1, 0);
    EXPECT_EQ(ReadFile(run + "/version.txt"), "pellucor 1.0.0\r\n");
    // --help speaks of the .exe's folder, the installer and "Open with", not of a Linux installation.
    std::ofstream(run + "/start.sh") << "#!/bin/sh\nexec wine pellucor.exe --help > help.txt\n";
    const pid_t help = testwine::Spawn({run + "/start.sh"}, run);
    ASSERT_EQ(help ? testwine::WaitExit(help, 60) : -1, 0);
    const std::string helpText = ReadFile(run + "/help.txt");
    for (const char* words : {"from the folder of pellucor.exe", "installer", "\"Open with\""}) {
        EXPECT_NE(helpText.find(words), std::string::npos) << words << " in\n" << helpText;
    }
    EXPECT_EQ(helpText.find("/usr/share"), std::string::npos) << helpText;

    std::ofstream(run + "/start.sh") << "#!/bin/sh\nexec wine pellucor.exe\n";
    testx::Program program;
    ASSERT_NO_FATAL_FAILURE(Start(program, run + "/start.sh", run));
    EXPECT_TRUE(testx::WaitUntil([&] { return !testx::DataFileLines(program.Stderr()).empty(); },
                                 milliseconds(30000)))
        << "no line on stderr while the window is open";
    EXPECT_EQ(testx::DataFileLines(program.Stderr()),
              std::vector<std::string>{"model.obj: No such file or directory"});
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
}

// The light is the same GL state in both builds: a sphere without normals, shaded by --shade, shows the
// same picture natively and under Wine, and a shaded one (many pixels of no flat colour) at that.
TEST_F(UnderWine, ShadedModelMatchesTheNativeBuild) {
    // Small enough to leave each colour's ground in sight.
    const std::string sphere = testshape::Sphere(2.0f, 2.5f, 2.0f, 2.5f);
    scene::Image native, windows;
    {
        const std::string run = testwine::MakeRunFolder(PELLUCOR_NATIVE_RUN_DIR);
        ASSERT_FALSE(run.empty());
        std::ofstream(run + "/sphere.obj") << sphere;
        testx::Program program;
        ASSERT_TRUE(program.Start(run + "/" + fs::path(PELLUCOR_NATIVE_EXE).filename().string(), run, {},
                                  {"--shade", "sphere.obj"}));
        ASSERT_TRUE(program.WaitForWindow()) << program.Stderr();
        ASSERT_TRUE(testx::WaitUntil([&] { return program.ClientRect().height > 100; }, milliseconds(30000)));
        ASSERT_TRUE(GrabScene(program, native)) << "native build: no map drawn";
        program.Close();
        ASSERT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    }
    const std::string run = RunFolderWithModelAs("model.obj", "--shade sphere.obj");
    ASSERT_FALSE(run.empty());
    std::ofstream(run + "/sphere.obj") << sphere;
    testx::Program program;
    ASSERT_NO_FATAL_FAILURE(Start(program, run + "/start.sh", run));
    const int differing = WaitForNativeScene(program, native, windows);
    EXPECT_LE(differing, 300) << "scene pixels that differ from the native build's shaded picture";
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    int shadedPixels = 0;
    for (uint32_t pixel : native.pixels) {
        shadedPixels += scene::Classify(pixel) == scene::Other;
    }
    EXPECT_GT(shadedPixels, 10000) << "pixels of the shaded spheres";
    if (HasFailure()) {
        scene::SavePpm(windows, testing::TempDir() + "pellucor-windows-shaded.ppm");
        scene::SavePpm(native, testing::TempDir() + "pellucor-native-shaded.ppm");
    }
}

// A textured box and a box in its material's Kd, their files named with a backslash and another case
// than on disk: the .exe reads and decodes them as the native build does.
void WriteTexturedModel(const std::string& run) {
    std::string obj = "mtllib Boxes.MTL\n";
    for (int b = 0; b < 2; ++b) {
        const float x = 3.5f * static_cast<float>(b);
        for (int c = 0; c < 8; ++c) {
            obj += "v " + std::to_string(x + 2.0f * static_cast<float>(c & 1)) + " " +
                   std::to_string(2.0f * static_cast<float>(c >> 1 & 1)) + " " +
                   std::to_string(2.0f * static_cast<float>(c >> 2)) + "\n";
        }
    }
    obj += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    const char* const sides[6] = {"1 3 4 2", "5 6 8 7", "1 2 6 5", "3 7 8 4", "1 5 7 3", "2 4 8 6"};
    for (int b = 0; b < 2; ++b) {
        obj += b == 0 ? "usemtl checker\n" : "usemtl paint\n";
        for (const char* side : sides) {
            obj += "f";
            int k = 0;
            for (const char* p = side; *p; ++p) {
                if (*p != ' ') {
                    obj += " " + std::to_string(8 * b + (*p - '0')) + "/" + std::to_string(++k);
                }
            }
            obj += "\n";
        }
    }
    std::ofstream(run + "/boxes.obj") << obj;
    std::ofstream(run + "/boxes.mtl") << "newmtl checker\nKd 1 1 1\nmap_Kd -s 1 1 1 Maps\\Checker.PNG\n"
                                         "newmtl paint\nKd 0.9 0.9 0.2\n";
    fs::create_directories(run + "/maps");
    std::ofstream(run + "/maps/checker.png", std::ios::binary) << testx::EncodedImage(
        testx::ImageFormat::Png, 12, 10, testx::Checker(12, 10, 3, 0xF08020, 0x2040A0));
}

TEST_F(UnderWine, TexturedModelMatchesTheNativeBuild) {
    scene::Image native, windows;
    {
        const std::string run = testwine::MakeRunFolder(PELLUCOR_NATIVE_RUN_DIR);
        ASSERT_FALSE(run.empty());
        WriteTexturedModel(run);
        testx::Program program;
        ASSERT_TRUE(program.Start(run + "/" + fs::path(PELLUCOR_NATIVE_EXE).filename().string(), run, {},
                                  {"--materials", "boxes.obj"}));
        ASSERT_TRUE(program.WaitForWindow()) << program.Stderr();
        ASSERT_TRUE(testx::WaitUntil([&] { return program.ClientRect().height > 100; }, milliseconds(30000)));
        ASSERT_TRUE(GrabScene(program, native)) << "native build: no map drawn";
        program.Close();
        ASSERT_EQ(program.WaitForExit(milliseconds(20000)), 0);
        EXPECT_EQ(program.Stderr(), "");
    }
    // The native picture shows the texture's two colours and the paint.
    std::set<uint32_t> colours(native.pixels.begin(), native.pixels.end());
    EXPECT_EQ(colours.count(0xF08020) + colours.count(0x2040A0) + colours.count(0xE6E633), 3u);
    const std::string run = RunFolderWithModelAs("model.obj", "--materials boxes.obj");
    ASSERT_FALSE(run.empty());
    WriteTexturedModel(run);
    testx::Program program;
    ASSERT_NO_FATAL_FAILURE(Start(program, run + "/start.sh", run));
    const int differing = WaitForNativeScene(program, native, windows);
    EXPECT_LE(differing, 300) << "scene pixels that differ from the native build's textured picture";
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    if (HasFailure()) {
        scene::SavePpm(windows, testing::TempDir() + "pellucor-windows-textured.ppm");
        scene::SavePpm(native, testing::TempDir() + "pellucor-native-textured.ppm");
    }
}

// A left drag across the client area turns the .exe's picture, and R brings the start picture back.
TEST_F(UnderWine, LeftDragTurnsTheViewAndRBringsItBack) {
    testx::Program program;
    ASSERT_NO_FATAL_FAILURE(StartExe(program));
    scene::Image start, turned, back;
    ASSERT_TRUE(GrabScene(program, start)) << "no map drawn";
    const Rect client = program.ClientRect();
    program.MoveTo(client.x + 300, client.y + 300);
    program.Button(1, true);
    for (int i = 1; i <= 20; ++i) {
        program.MoveTo(client.x + 300 + i * 10, client.y + 300);
    }
    program.Button(1, false);
    EXPECT_TRUE(testx::WaitUntil(
        [&] { return GrabScene(program, turned) && scene::SceneDifferences(start, turned, 0) > 20000; },
        milliseconds(30000)))
        << "the drag did not turn the picture";
    ASSERT_TRUE(program.WaitForFocus());
    program.Tap(XK_r);
    EXPECT_TRUE(testx::WaitUntil(
        [&] { return GrabScene(program, back) && scene::SceneDifferences(start, back, 0) == 0; },
        milliseconds(30000)))
        << "R did not bring the start picture back";
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
}

// A lit copy's pixel, lifted toward white in every channel; the ground and the overlay's text each
// lack one.
bool OnCopy(uint32_t pixel) {
    return (pixel >> 16 & 0xFF) >= 40 && (pixel >> 8 & 0xFF) >= 40 && (pixel & 0xFF) >= 40;
}

// The client area once two grabs a third of a second apart agree, but for the overlay's corner.
bool GrabStill(testx::Program& program, scene::Image& image) {
    const Rect client = program.ClientRect();
    return testx::WaitUntil(
        [&] {
            const scene::Image first = Grab(program, client);
            std::this_thread::sleep_for(milliseconds(300));
            image = Grab(program, client);
            if (image.pixels.empty() || first.pixels.size() != image.pixels.size()) {
                return false;
            }
            // The overlay's corner holds the changing frame rate.
            for (size_t i = 0; i < image.pixels.size(); ++i) {
                const int x = static_cast<int>(i % image.width), y = static_cast<int>(i / image.width);
                if ((x > 330 || y > 160) && first.pixels[i] != image.pixels[i]) {
                    return false;
                }
            }
            return true;
        },
        milliseconds(30000));
}

// The pixels of the copy seen at (x, y): copy pixels reached from there through copy pixels.
long CopyPixels(const scene::Image& image, int x, int y) {
    std::vector<char> seen(image.pixels.size(), 0);
    std::vector<std::pair<int, int>> open = {{x, y}};
    long count = 0;
    while (!open.empty()) {
        const auto [px, py] = open.back();
        open.pop_back();
        if (px < 0 || py < 0 || px >= image.width || py >= image.height) {
            continue;
        }
        const size_t i = static_cast<size_t>(py) * image.width + px;
        if (seen[i] || !OnCopy(image.pixels[i])) {
            continue;
        }
        seen[i] = 1;
        ++count;
        open.insert(open.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
    }
    return count;
}

// The .exe's mouse under Wine: five wheel notches over a copy keep it under the pointer and draw it
// larger, and a double click on it frames it to over 30 % of the drawing area.
TEST_F(UnderWine, TheWheelZoomsTowardThePointerAndADoubleClickFramesACopy) {
    const std::string run = RunFolderWithModelAs("model.obj", "--fit --shade box.obj");
    ASSERT_FALSE(run.empty());
    std::ofstream(run + "/box.obj") << testshape::Box(0.0f, 0.0f, 0.0f, 4.0f, 3.0f, 4.0f);
    testx::Program program;
    ASSERT_NO_FATAL_FAILURE(Start(program, run + "/start.sh", run));
    scene::Image start, zoomed, framed;
    ASSERT_TRUE(GrabStill(program, start));
    // A copy amid those shown, clear of the overlay's corner.
    long sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < start.height; ++y) {
        for (int x = 0; x < start.width; ++x) {
            if (OnCopy(start.At(x, y))) {
                sumX += x, sumY += y, ++count;
            }
        }
    }
    ASSERT_GT(count, 1000) << "no lit copies";
    int x = -1, y = -1;
    long best = -1;
    for (int py = 0; py < start.height; ++py) {
        for (int px = 0; px < start.width; ++px) {
            const long dx = px - sumX / count, dy = py - sumY / count;
            if ((px > 330 || py > 160) && OnCopy(start.At(px, py)) &&
                (best < 0 || dx * dx + dy * dy < best)) {
                best = dx * dx + dy * dy, x = px, y = py;
            }
        }
    }
    ASSERT_GE(x, 0);
    const Rect client = program.ClientRect();
    for (int notch = 0; notch < 5; ++notch) {
        program.Click(client.x + x, client.y + y, 4);
    }
    ASSERT_TRUE(testx::WaitUntil(
        [&] { return GrabStill(program, zoomed) && CopyPixels(zoomed, x, y) > 2 * CopyPixels(start, x, y); },
        milliseconds(30000)))
        << "the copy under the pointer did not grow: " << CopyPixels(start, x, y) << " pixels, then "
        << CopyPixels(zoomed, x, y);
    EXPECT_TRUE(OnCopy(zoomed.At(x, y))) << "the copy left the pointer";

    program.Click(client.x + x, client.y + y);
    program.Click(client.x + x, client.y + y);
    double share = 0.0;
    EXPECT_TRUE(testx::WaitUntil(
        [&] {
            share = GrabStill(program, framed)
                        ? static_cast<double>(CopyPixels(framed, framed.width / 2, framed.height / 2)) /
                              framed.pixels.size()
                        : 0.0;
            return share >= 0.3;
        },
        milliseconds(30000)))
        << "the framed copy covers " << share * 100.0 << " % of the drawing area";
    std::printf(
        "under Wine: the copy under the pointer from %ld to %ld pixels in 5 notches; framed, %.1f %%\n",
        CopyPixels(start, x, y), CopyPixels(zoomed, x, y), share * 100.0);
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    if (HasFailure()) {
        scene::SavePpm(zoomed, testing::TempDir() + "pellucor-windows-zoomed.ppm");
        scene::SavePpm(framed, testing::TempDir() + "pellucor-windows-framed.ppm");
    }
}

// Last of the suite: a program started right after its arrow keys has been seen to start one step
// panned.
// A big handed-over model while the view moves: Left and Right held together keep the camera moving where
// it stands, so each frame is drawn as a moving one, from the simplified forms. Such a frame differs
// from the still frames' full detail only along the copies' edges, where boxes cover the ground about
// each copy. A still frame is drawn in full each time, which the rate in the title counts.
TEST_F(UnderWine, ABigModelMovingIsDrawnSimplifiedNotAsBoxes) {
    const std::string run = RunFolderWithModelAs("model.obj", "big.obj");
    ASSERT_FALSE(run.empty());
    const std::string make = std::string(PELLUCOR_MAKE_MODEL) + " --triangles 200160 '" + run + "/big.obj'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    testx::Program program;
    ASSERT_NO_FATAL_FAILURE(Start(program, run + "/start.sh", run));
    scene::Image still, moving;
    ASSERT_TRUE(GrabScene(program, still)) << "no map drawn";
    const Rect client = program.ClientRect();
    program.Click(client.x + client.width / 2, client.y + client.height - 20);
    ASSERT_TRUE(program.WaitForFocus());
    const std::vector<unsigned long> before = program.Popups();
    program.Tap(XK_o, {XK_Alt_L});
    ASSERT_GT(program.WaitForPopup(before).width, 0) << "Alt+O opened no popup";
    program.Tap(XK_Return);
    // Frames drawn: each shows its own rate in the title.
    auto waitForFrames = [&](int frames) {
        std::string last = program.Title();
        int changes = 0;
        return testx::WaitUntil(
            [&] {
                const std::string now = program.Title();
                changes += now != last && std::regex_match(now, fpsTitle);
                last = now;
                return changes >= frames;
            },
            milliseconds(60000));
    };
    ASSERT_TRUE(waitForFrames(3)) << program.Title();
    still = Grab(program, client);
    const std::string stillTitle = program.Title();
    program.Key(XK_Left, true);
    program.Key(XK_Right, true);
    const bool moved = waitForFrames(3);
    moving = Grab(program, client);
    const std::string movingTitle = program.Title();
    program.Key(XK_Left, false);
    program.Key(XK_Right, false);
    EXPECT_TRUE(moved) << program.Title();
    const int differing = scene::SceneDifferences(still, moving, 24);
    std::printf("moving frame: %d scene pixels differ from the still one; still \"%s\", moving \"%s\"\n",
                differing, stillTitle.c_str(), movingTitle.c_str());
    EXPECT_LE(differing, 1500) << "a moving frame's pixels that differ from the still one's";
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    if (HasFailure()) {
        scene::SavePpm(still, testing::TempDir() + "pellucor-windows-still.ppm");
        scene::SavePpm(moving, testing::TempDir() + "pellucor-windows-moving.ppm");
    }
}

TEST_F(UnderWine, PictureMatchesTheNativeBuild) {
    scene::Image native, windows, nativeOverlay, windowsOverlay;
    {
        testx::Program program;
        const std::string run = testwine::MakeRunFolder(PELLUCOR_NATIVE_RUN_DIR);
        ASSERT_FALSE(run.empty());
        ASSERT_NO_FATAL_FAILURE(
            Start(program, run + "/" + fs::path(PELLUCOR_NATIVE_EXE).filename().string(), run));
        ASSERT_TRUE(GrabScene(program, native)) << "native build: no map drawn";
        ASSERT_TRUE(GrabOverlay(program, nativeOverlay)) << "native build: the scene did not pan away";
        program.Close();
        ASSERT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    }
    {
        testx::Program program;
        ASSERT_NO_FATAL_FAILURE(StartExe(program));
        const bool drawn = GrabScene(program, windows);
        const bool panned = drawn && GrabOverlay(program, windowsOverlay);
        program.Close();
        EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
        ASSERT_TRUE(drawn) << "Windows build: no map drawn";
        ASSERT_TRUE(panned) << "Windows build: the scene did not pan away";
    }

    const scene::RegionMatch regions = scene::CompareRegions(native, windows);
    EXPECT_GT(regions.agreement, 0.995) << "region colours in the same places";
    // Lines whose text stands out well enough in the native picture must stand at the same rows in the
    // Windows one; the glyphs come from different font engines, so their shapes may differ a little.
    const std::vector<int> lines = scene::TextBaselines(native);
    EXPECT_GE(lines.size(), 4u) << "overlay lines in the native picture";
    for (int line : lines) {
        const scene::LineMatch match = scene::MatchLine(native, windows, line);
        EXPECT_LE(std::abs(match.shift), 1) << "overlay line with its bottom at row " << line;
        EXPECT_GT(match.overlap, 0.6) << "overlay line with its bottom at row " << line;
    }
    EXPECT_NEAR(scene::TextLeftEdge(windows), scene::TextLeftEdge(native), 2) << "overlay's left edge";

    // The same GL calls through the same rasteriser: outside the overlay the scene is the native one,
    // but for a few edge pixels.
    const int differing = scene::SceneDifferences(native, windows, 0);
    EXPECT_LE(differing, 300) << "scene pixels that differ from the native build's";
    // Every line as wide as the native build prints it, spaces included. The rate's digits vary.
    const std::vector<int> nativeWidths = scene::LineWidths(nativeOverlay),
                           windowsWidths = scene::LineWidths(windowsOverlay);
    const char* const lineNames[] = {"title",  "FPS",   "Model Info",    "Objects",
                                     "Points", "Faces", "Rendered Copys"};
    for (size_t line = 0; line < nativeWidths.size(); ++line) {
        if (line != 1) {
            EXPECT_NEAR(windowsWidths[line], nativeWidths[line], 1)
                << "width of the line " << lineNames[line];
        }
    }
    std::printf("scene pixels differing: %d; \"Model Info\" %d px wide natively, %d px under Wine\n",
                differing, nativeWidths[2], windowsWidths[2]);
    if (HasFailure()) {
        const std::string dir = testing::TempDir();
        scene::SavePpm(native, dir + "pellucor-native.ppm");
        scene::SavePpm(windows, dir + "pellucor-windows.ppm");
        scene::SavePpm(nativeOverlay, dir + "pellucor-native-overlay.ppm");
        scene::SavePpm(windowsOverlay, dir + "pellucor-windows-overlay.ppm");
        ADD_FAILURE() << "pictures saved as " << dir << "pellucor-{native,windows}{,-overlay}.ppm";
    }
}

} // namespace
