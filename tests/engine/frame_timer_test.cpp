// FrameTimer arithmetic against a counter the test controls (this file replaces the platform's).
#include "engine/frame_timer.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

// Shared by the tests and never reset, which is harmless because only differences between readings
// count. Being unsigned, it may wrap.
static uint64_t fakeNow = 0;
// At 1000 ticks a second, one tick is a millisecond.
static int64_t fakeFrequency = 1000;

// Defined outside the unnamed namespace, since it needs external linkage for the timer's calls to
// reach it.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* value) {
    value->QuadPart = fakeFrequency;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* value) {
    // The cast keeps the bits, so readings past the signed range arrive negative and the timer has
    // to treat them as unsigned.
    value->QuadPart = static_cast<int64_t>(fakeNow);
    return TRUE;
}

namespace {

void RunFrame(FrameTimer& timer, uint64_t length) {
    timer.FrameStart();
    fakeNow += length;
    timer.FrameEnd();
}

TEST(FrameTimer, ConstructorReadsFrequencyAndStartsEmpty) {
    // Set before the timer is made, because the constructor is what reads it.
    fakeFrequency = 1000;
    FrameTimer timer;
    EXPECT_EQ(frequency, 1000u);
    EXPECT_EQ(timer.frameCount, 0);
    EXPECT_EQ(timer.averageFrame, 0u);
    // Before the first measured frame the rate is defined as 0.
    EXPECT_EQ(timer.GetFps(), 0.0);
}

TEST(FrameTimer, AverageFollowsTheWorkedExamples) {
    fakeFrequency = 1000;
    FrameTimer timer;
    struct Step {
        uint64_t frame;
        uint64_t average;
        int count;
    };
    // Each average weighs the old one by its count: (1000 * 1 + 2000) / 2 = 1500, then (1500 * 2 +
    // 3000) / 3 = 2000.
    const std::vector<Step> steps = {{1000, 1000, 1}, {2000, 1500, 2}, {3000, 2000, 3}};
    for (const Step& s : steps) {
        RunFrame(timer, s.frame);
        EXPECT_EQ(timer.lastFrame, s.frame);
        EXPECT_EQ(timer.averageFrame, s.average);
        EXPECT_EQ(timer.frameCount, s.count);
    }
}

TEST(FrameTimer, CountSaturatesAtTwentyAndNewFramesWeighOneTwentyFirst) {
    fakeFrequency = 1000;
    FrameTimer timer;
    for (int i = 0; i < 25; ++i) {
        RunFrame(timer, 2000);
        EXPECT_EQ(timer.frameCount, std::min(i + 1, 20));
    }
    EXPECT_EQ(timer.averageFrame, 2000u);
    // The old average counts 20 times: 20 * 2000 + 2100 = 42100, and the integer division drops
    // the fraction of 2004.76.
    RunFrame(timer, 2100);
    EXPECT_EQ(timer.averageFrame, 2004u); // 42100 / 21
    EXPECT_EQ(timer.frameCount, 20);
}

TEST(FrameTimer, RateFollowsTheLastFrameOnly) {
    fakeFrequency = 1000;
    FrameTimer timer;
    RunFrame(timer, 16);
    EXPECT_DOUBLE_EQ(timer.GetFps(), 62.5);
    RunFrame(timer, 100);
    EXPECT_DOUBLE_EQ(timer.GetFps(), 10.0);
    RunFrame(timer, 16);
    EXPECT_DOUBLE_EQ(timer.GetFps(), 62.5);
    // In whole ticks: 116 / 2 = 58, then (58 * 2 + 16) / 3 = 44, which is 0.044 seconds.
    EXPECT_FLOAT_EQ(timer.GetAverageFrameTime(), static_cast<float>(((16 + 100) / 2 * 2 + 16) / 3 / 1000.0));
}

TEST(FrameTimer, WrappedCounterAndHugeLengthsStayUnsigned) {
    fakeFrequency = 1000;
    FrameTimer timer;
    // Ten ticks on, the counter reads 4, and unsigned subtraction still gives 10.
    fakeNow = UINT64_MAX - 5;
    RunFrame(timer, 10); // the counter wraps past zero
    EXPECT_EQ(timer.lastFrame, 10u);

    // Past the signed 64-bit range, so a signed conversion anywhere would show up as a negative
    // time or rate.
    const uint64_t huge = (uint64_t{1} << 63) + 1000;
    EXPECT_GT(FrameTimer::TicksToSeconds(huge), 0.0);
    EXPECT_DOUBLE_EQ(FrameTimer::TicksToSeconds(huge), static_cast<double>(huge) / 1000.0);
    RunFrame(timer, huge);
    EXPECT_EQ(timer.lastFrame, huge);
    EXPECT_GT(timer.GetFps(), 0.0);
}

TEST(FrameTimer, ZeroLengthFrameGivesInfiniteRate) {
    fakeFrequency = 1000;
    FrameTimer timer;
    RunFrame(timer, 0);
    // Unlike the 0 before any frame, a measured length of 0 is divided by in floating point, which
    // gives infinity.
    EXPECT_TRUE(std::isinf(timer.GetFps()));
}

TEST(FrameTimer, InstanceIsCreatedOnceAndKept) {
    FrameTimer* first = FrameTimer::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FrameTimer::Instance(), first);
}

} // namespace
