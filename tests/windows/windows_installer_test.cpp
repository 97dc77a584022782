// The Windows installer as a user runs it, silently, in a fresh Wine prefix: it puts the program's
// files into the user's programs folder with a Start-menu entry that starts it there, an entry among
// the installed apps and "Open with" for .obj files; the installed .exe shows its window and ends with
// code 0 on E&xit; the uninstaller, run as that entry says, takes all of it away again, and nothing
// that was there before: another program's hold on .obj, the shared programs folder.
#include "tests/support/x_driver.h"
#include "tests/support/x_server.h"
#include "tests/windows/wine_prefix.h"

// Before Xlib, whose None and Bool macros would clash with it.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testx::milliseconds;

const std::string kZip = PELLUCOR_WINDOWS_ZIP;
const std::string kUninstallKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pellucor";
const std::string kClasses = "HKCU\\Software\\Classes";
const std::string kAppKey = kClasses + "\\Applications\\pellucor.exe";
const std::string kProgId = "Pellucor.obj.1";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a shell command in the prefix's environment: its exit code and what it wrote.
int Shell(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return -1;
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        text.append(buffer, n);
    }
    if (output) {
        *output = text;
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every file and folder of the prefix's drive C, but the temporary folders: the uninstaller runs from a
// copy there, which the system removes later, as with any uninstaller of its kind.
std::set<std::string> DriveC() {
    const fs::path drive = fs::path(testwine::WorkFolder()) / "prefix" / "drive_c";
    std::set<std::string> entries;
    for (auto it = fs::recursive_directory_iterator(drive); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name == "Temp" || name == "temp")) {
            it.disable_recursion_pending();
            continue;
        }
        entries.insert(it->path().lexically_relative(drive).string());
    }
    return entries;
}

// The Windows user's profile folder below drive C, as Wine names it.
fs::path Profile() {
    for (const auto& entry :
         fs::directory_iterator(fs::path(testwine::WorkFolder()) / "prefix/drive_c/users")) {
        if (entry.path().filename() != "Public" && fs::is_directory(entry.path() / "AppData")) {
            return entry.path();
        }
    }
    return {};
}

// The shell link's text as UTF-16 (its working directory is kept so): every other byte of ASCII text.
std::string Utf16(const std::string& text) {
    std::string wide;
    for (char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

// `wine reg query KEY /s`: its exit code, and every line of its output with the key's values.
int Query(const std::string& key, std::string& output) {
    return Shell("wine reg query '" + key + "' /s", &output);
}

// The registration that "Open with" reads, for the program installed in `folder` (a Windows path).
void ExpectRegistered(const std::string& folder) {
    const std::string command = "\"" + folder + "\\pellucor.exe\" --fit --shade --materials \"%1\"";
    std::string output;
    ASSERT_EQ(Query(kAppKey, output), 0) << output;
    for (const std::string& value : {std::string("SupportedTypes"), std::string(".obj    REG_SZ"),
                                     "(Default)    REG_SZ    " + command}) {
        EXPECT_NE(output.find(value), std::string::npos) << value << "\n" << output;
    }
    ASSERT_EQ(Query(kClasses + "\\" + kProgId, output), 0) << output;
    EXPECT_NE(output.find("(Default)    REG_SZ    " + command), std::string::npos) << output;
    ASSERT_EQ(Query(kClasses + "\\.obj\\OpenWithProgids", output), 0) << output;
    EXPECT_NE(output.find(kProgId + "    REG_NONE"), std::string::npos) << output;
}

void ExpectNotRegistered() {
    std::string output;
    EXPECT_NE(Query(kAppKey, output), 0) << output;
    EXPECT_NE(Query(kClasses + "\\" + kProgId, output), 0) << output;
    Query(kClasses + "\\.obj", output);
    EXPECT_EQ(output.find(kProgId), std::string::npos) << output;
}

class WindowsInstaller : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!kZip.empty()) {
            ready = testx::StartWindowManager() && testwine::CreatePrefix(120);
        }
    }
    static void TearDownTestSuite() { testwine::DestroyPrefix(); }

    void SetUp() override {
        if (kZip.empty()) {
            ASSERT_FALSE(testwine::kWindowsRequired)
                << "no Windows packages given, which this build requires";
            GTEST_SKIP() << "no Windows packages given (configure with -DPELLUCOR_WINDOWS_ZIP=..., as "
                            "tools/test.sh does; the installer lies beside the zip)";
        }
        ASSERT_TRUE(ready) << "no X server, window manager or Wine prefix";
        setup = (fs::path(kZip).parent_path() / ("pellucor-" PELLUCOR_VERSION "-win32-setup.exe")).string();
        ASSERT_TRUE(fs::is_regular_file(setup)) << setup;
    }

    // Waits (bounded) until every process of the prefix has ended and its server has gone.
    static void WaitForIdlePrefix() {
        const pid_t waiter = testwine::Spawn({"wineserver", "-w"}, testwine::WorkFolder());
        ASSERT_EQ(waiter ? testwine::WaitExit(waiter, 60) : -1, 0) << "the prefix did not go idle";
    }

    std::string setup;
    static bool ready;
};
bool WindowsInstaller::ready = false;

void RunInstalled(const std::string& folder) {
    // Through exec, so that the window's _NET_WM_PID is the process started here.
    testx::TempDir scripts;
    const std::string launcher = scripts.path() + "/start.sh";
    std::ofstream(launcher) << "#!/bin/sh\nexec wine pellucor.exe\n";
    fs::permissions(launcher, fs::perms::owner_all);
    testx::Program program;
    ASSERT_TRUE(program.Start(launcher, folder));
    ASSERT_TRUE(program.WaitForWindow(milliseconds(60000))) << "no window within 60 s\n" << program.Stderr();
    EXPECT_TRUE(program.WaitForTitle([](const std::string& t) { return t == "Pellucor"; }))
        << program.Title();
    ASSERT_TRUE(testx::WaitUntil([&] { return program.ClientRect().height == 600; }, milliseconds(30000)))
        << "no 800 x 600 client area within 30 s";
    const testx::Rect client = program.ClientRect();
    program.Click(client.x + client.width / 2, client.y + client.height - 20);
    ASSERT_TRUE(program.WaitForFocus());
    program.Tap(XK_f, {XK_Alt_L});
    std::this_thread::sleep_for(milliseconds(300));
    program.Tap(XK_x);
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    // The driver's record of the program's stderr, which is no file of the installation.
    fs::remove(folder + "/stderr.log");
}

TEST_F(WindowsInstaller, InstallsSilentlyRunsAndUninstallsWithoutATrace) {
    ASSERT_NO_FATAL_FAILURE(WaitForIdlePrefix());
    const std::set<std::string> before = DriveC();

    std::string output;
    ASSERT_EQ(Shell("wine '" + setup + "' /S", &output), 0) << output;
    const fs::path profile = Profile();
    ASSERT_FALSE(profile.empty());
    const fs::path folder = profile / "AppData/Local/Programs/Pellucor";
    std::set<std::string> installed;
    for (const auto& entry : fs::directory_iterator(folder)) {
        installed.insert(entry.path().filename().string());
    }
    EXPECT_EQ(installed,
              (std::set<std::string>{"pellucor.exe", "model.obj", "AFTED___.TTF", "README.txt", "LICENSE.txt",
                                     "FONT-LICENSE.txt", "MESHOPTIMIZER-LICENSE.txt", "Uninstall.exe"}));
    for (const char* file : {"model.obj", "AFTED___.TTF"}) {
        EXPECT_TRUE(ReadFile((folder / file).string()) ==
                    ReadFile((fs::path(PELLUCOR_WINDOWS_EXE).parent_path() / file).string()))
            << file;
    }

    // The Start-menu entry names the program and starts it in its folder, where its files are.
    const std::string windowsFolder =
        "C:\\users\\" + profile.filename().string() + "\\AppData\\Local\\Programs\\Pellucor";
    const std::string link =
        ReadFile((profile / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Pellucor.lnk").string());
    ASSERT_FALSE(link.empty()) << "no Start-menu entry";
    EXPECT_NE(link.find(windowsFolder + "\\pellucor.exe"), std::string::npos) << "the entry's target";
    EXPECT_NE(link.find(Utf16(windowsFolder)), std::string::npos) << "the entry's working folder";

    // The entry among the installed apps, with the commands that remove it.
    ASSERT_EQ(Shell("wine reg query '" + kUninstallKey + "'", &output), 0) << output;
    for (const std::string& value : std::vector<std::string>{
             "DisplayName    REG_SZ    Pellucor", "DisplayVersion    REG_SZ    " PELLUCOR_VERSION,
             "QuietUninstallString    REG_SZ    \"" + windowsFolder + "\\Uninstall.exe\" /S"}) {
        EXPECT_NE(output.find(value), std::string::npos) << value << "\n" << output;
    }

    ASSERT_NO_FATAL_FAILURE(ExpectRegistered(windowsFolder));
    // Nothing made .obj open with the program by default.
    ASSERT_EQ(Shell("wine reg query '" + kClasses + "\\.obj' /ve", &output), 0) << output;
    EXPECT_NE(output.find("(Default)    REG_SZ    (value not set)"), std::string::npos) << output;

    ASSERT_NO_FATAL_FAILURE(RunInstalled(folder.string()));

    ASSERT_EQ(Shell("wine '" + windowsFolder + "\\Uninstall.exe' /S", &output), 0) << output;
    ASSERT_NO_FATAL_FAILURE(WaitForIdlePrefix());
    EXPECT_EQ(DriveC(), before);
    EXPECT_NE(Shell("wine reg query '" + kUninstallKey + "'", &output), 0) << output;
    ExpectNotRegistered();
    EXPECT_NE(Query(kClasses + "\\.obj", output), 0) << "the installer made .obj's key\n" << output;
}

// As on Windows, the user's programs folder is there already (empty, as on a new account), and another
// program opens .obj: the installer only adds itself to the list, and the uninstaller leaves both as
// they were.
TEST_F(WindowsInstaller, LeavesWhatWasThereBefore) {
    ASSERT_NO_FATAL_FAILURE(WaitForIdlePrefix());
    const fs::path profile = Profile();
    ASSERT_FALSE(profile.empty());
    const fs::path programs = profile / "AppData/Local/Programs";
    fs::create_directories(programs);
    std::string output;
    const std::string obj = kClasses + "\\.obj";
    ASSERT_EQ(Shell("wine reg add '" + obj + "' /ve /d Other.obj /f", &output), 0) << output;
    ASSERT_EQ(Shell("wine reg add '" + obj + "\\OpenWithProgids' /v Other.obj /t REG_NONE /f", &output), 0)
        << output;
    std::string objBefore;
    ASSERT_EQ(Query(obj, objBefore), 0) << objBefore;
    ASSERT_NO_FATAL_FAILURE(WaitForIdlePrefix());
    const std::set<std::string> before = DriveC();

    ASSERT_EQ(Shell("wine '" + setup + "' /S", &output), 0) << output;
    const std::string windowsFolder =
        "C:\\users\\" + profile.filename().string() + "\\AppData\\Local\\Programs\\Pellucor";
    ASSERT_NO_FATAL_FAILURE(ExpectRegistered(windowsFolder));
    ASSERT_EQ(Query(obj, output), 0) << output;
    EXPECT_NE(output.find("(Default)    REG_SZ    Other.obj"), std::string::npos) << output;
    EXPECT_NE(output.find("Other.obj    REG_NONE"), std::string::npos) << output;

    ASSERT_EQ(Shell("wine '" + windowsFolder + "\\Uninstall.exe' /S", &output), 0) << output;
    ASSERT_NO_FATAL_FAILURE(WaitForIdlePrefix());
    EXPECT_EQ(DriveC(), before);
    EXPECT_TRUE(fs::is_directory(programs)) << programs;
    ExpectNotRegistered();
    ASSERT_EQ(Query(obj, output), 0) << output;
    EXPECT_EQ(output, objBefore);
}

} // namespace
