// The Windows build's loader against the same face-line table as the native one: the cross-built
// model_check.exe runs it under Wine through Load and through the C runtime's stdio, and checks that its
// file reader notices a file cut or grown while it is read.
#include "tests/windows/wine_prefix.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(WineModelCheck, WindowsBuildLoadsTheFaceTableAsTheNativeOne) {
    const std::string exe = PELLUCOR_WINDOWS_MODEL_CHECK;
    if (exe.empty() || !fs::exists(exe)) {
        ASSERT_FALSE(testwine::kWindowsRequired)
            << "no cross-built model_check.exe, which this build requires";
        GTEST_SKIP() << "no cross-built model_check.exe (configure with -DPELLUCOR_WINDOWS_EXE=...)";
    }
    ASSERT_TRUE(testwine::CreatePrefix(120));
    const std::string run = testwine::MakeRunFolder(fs::path(exe).parent_path().string());
    ASSERT_FALSE(run.empty());
    pid_t pid = testwine::Spawn({"wine", "model_check.exe"}, run);
    ASSERT_NE(pid, 0);
    EXPECT_EQ(testwine::WaitExit(pid, 120), 0) << "its mismatches are on stderr above";
    testwine::DestroyPrefix();
}

} // namespace
