// A deliberate soak: the whole demo runs for a minute, panned to and fro with "Draw FPS" on, while its
// resident size is sampled every second. After the first seconds it must stay flat, and the program
// must end normally with nothing on stderr from the sanitizers (in the sanitizer build).
#include <gtest/gtest.h>

#include "tests/demo/demo_view.h"
#include "tests/support/sanitized.h"
#include "tests/support/x_server.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr auto kSoak = seconds(60);
constexpr auto kWarmUp = seconds(10);
// The samples compared: the median of the first and of the last this many after the warm-up. The
// driver's buffers come and go by a few MiB from second to second (more under AddressSanitizer), so
// single samples would not do.
constexpr size_t kWindow = 15;
#ifdef PELLUCOR_SANITIZED
constexpr long kToleranceKiB = 8 * 1024;
#else
constexpr long kToleranceKiB = 4 * 1024;
#endif

long Median(std::vector<long> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

TEST(DemoSoakTest, RunsAMinuteWithFlatMemoryAndNoSanitizerReport) {
    ASSERT_TRUE(testx::StartWindowManager());
    testx::TempDir directory;
    testx::Program program;
    ASSERT_TRUE(demo::StartDemo(program, directory));
    testx::Rect client = program.ClientRect();
    program.Click(client.x + client.width / 2, client.y + client.height - 20);
    ASSERT_TRUE(program.WaitForFocus());
    program.Tap(XK_o, {XK_Alt_L});
    program.Tap(XK_Return);
    ASSERT_TRUE(
        program.WaitForTitle([](const std::string& t) { return t.rfind("Pellucor | FPS: ", 0) == 0; }));

    auto start = std::chrono::steady_clock::now();
    std::vector<long> samples, settled;
    bool right = true;
    while (std::chrono::steady_clock::now() - start < kSoak) {
        // Half a second on one arrow key, then the other, so the view swings and stays on the map.
        unsigned long key = right ? XK_Right : XK_Left;
        program.Key(key, true);
        std::this_thread::sleep_for(milliseconds(500));
        program.Key(key, false);
        right = !right;
        std::this_thread::sleep_for(milliseconds(500));

        ASSERT_TRUE(program.Running()) << program.Stderr();
        long rss = demo::ResidentKiB(program.pid());
        ASSERT_GT(rss, 0);
        samples.push_back(rss);
        if (std::chrono::steady_clock::now() - start >= kWarmUp) {
            settled.push_back(rss);
        }
    }
    std::string trace;
    for (long s : samples) {
        trace += std::to_string(s) + " ";
    }
    RecordProperty("resident_kib_per_second", trace);
    ASSERT_GE(settled.size(), 2 * kWindow);
    long first = Median(std::vector<long>(settled.begin(), settled.begin() + kWindow));
    long last = Median(std::vector<long>(settled.end() - kWindow, settled.end()));
    EXPECT_LE(last - first, kToleranceKiB) << "resident KiB, one a second: " << trace;

    // Still drawing: the rate in the title keeps changing.
    std::string title = program.Title();
    EXPECT_TRUE(program.WaitForTitle([&](const std::string& t) { return t != title; }));
    program.Close();
    EXPECT_EQ(program.WaitForExit(seconds(30)), 0);
    std::string errors = program.Stderr();
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
}

} // namespace
