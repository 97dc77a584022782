// LeakSanitizer in the whole-program tests' environment: the program's start-up, frames and exit leave
// nothing to report once the libraries' caches are suppressed, yet a block of ours left behind is reported.
#include <gtest/gtest.h>

#include "tests/support/x_driver.h"
#include "tests/support/x_server.h"

namespace {

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(LeakReport, OnlyTheLeakPlantedInOurCodeIsReported) {
    ASSERT_TRUE(testx::StartWindowManager());
    // The model and the font file, so that every library the program uses is reached.
    testx::TempDir dir;
    ASSERT_TRUE(dir.Copy(PELLUCOR_RUN_DIR "/model.obj"));
    ASSERT_TRUE(dir.Copy(PELLUCOR_RUN_DIR "/AFTED___.TTF"));
    testx::Program program;
    ASSERT_TRUE(program.Start(PLANTED_LEAK_PROGRAM, dir.path()));
    ASSERT_TRUE(program.WaitForWindow()) << program.Stderr();
    ASSERT_TRUE(testx::WaitUntil([&] { return program.ClientRect().y > program.WindowRect().y; },
                                 testx::milliseconds(15000)));
    program.Close();
    int code = program.WaitForExit(testx::milliseconds(30000));
    std::string err = program.Stderr();
    EXPECT_NE(code, 0) << err;
    EXPECT_NE(code, -1) << err;
    EXPECT_EQ(Occurrences(err, "leak of"), 1u) << err;
    EXPECT_NE(err.find("Direct leak of 4096 byte(s) in 1 object(s)"), std::string::npos) << err;
    EXPECT_NE(err.find("PlantLeak"), std::string::npos) << err;
}

} // namespace
