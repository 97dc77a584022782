// SetThreadPriority of our layer, seen through the kernel's own nice value of the thread: a level below
// normal is a nicer thread than it was, other threads keep theirs, and levels or handles it does not know
// are refused with nothing changed. Each case lowers a thread of its own, since a lowered thread cannot
// be raised again without a privilege.
#include "platform/linux/win32_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

int OwnNice() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

TEST(ThreadPriority, LowerLevelsMakeTheCallingThreadNicerAndNoOtherOne) {
    const int mainNice = OwnNice();
    const struct {
        int level;
        int niceAbove; // over the thread's nice value before
    } cases[] = {
        {THREAD_PRIORITY_NORMAL, 0},
        {THREAD_PRIORITY_BELOW_NORMAL, 5},
        {THREAD_PRIORITY_LOWEST, 10},
    };
    for (const auto& c : cases) {
        int before = 0, after = 0;
        BOOL set = FALSE;
        std::thread([&] {
            before = OwnNice();
            set = SetThreadPriority(GetCurrentThread(), c.level);
            after = OwnNice();
        }).join();
        EXPECT_TRUE(set) << "level " << c.level;
        EXPECT_EQ(after, std::min(before + c.niceAbove, 19)) << "level " << c.level;
    }
    int idle = 0;
    std::thread([&] {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
        idle = OwnNice();
    }).join();
    EXPECT_EQ(idle, 19);
    EXPECT_EQ(OwnNice(), mainNice) << "another thread's nice value changed";
}

TEST(ThreadPriority, UnknownLevelsAndHandlesAreRefused) {
    int before = 0, after = 0;
    BOOL unknownLevel = TRUE, otherHandle = TRUE;
    std::thread([&] {
        before = OwnNice();
        unknownLevel = SetThreadPriority(GetCurrentThread(), 7);
        otherHandle = SetThreadPriority(reinterpret_cast<HANDLE>(1), THREAD_PRIORITY_LOWEST);
        after = OwnNice();
    }).join();
    EXPECT_FALSE(unknownLevel);
    EXPECT_FALSE(otherHandle);
    EXPECT_EQ(after, before);
}

} // namespace
