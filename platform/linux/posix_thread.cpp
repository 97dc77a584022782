// Thread priorities over Linux's per-thread nice values: a level below normal is a higher nice value than
// the thread had before its first change, so that a background thread gives way to the frame loop's
// threads whenever they wake, yet still gets a share of a busy core (an idle-class thread can be left
// with none). Raising a level past that nice value needs a privilege most users lack, and then fails.
#include "platform/linux/win32_api.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The nice values a level apart, and the range Linux allows.
constexpr int kNiceStep = 5;
constexpr int kLeastNice = -20, kMostNice = 19;

// The calling thread's nice value before its first change: its normal level.
thread_local bool normalKnown = false;
thread_local int normalNice = 0;

bool NiceFor(int priority, int& nice) {
    switch (priority) {
    case THREAD_PRIORITY_IDLE:
        nice = kMostNice;
        return true;
    case THREAD_PRIORITY_TIME_CRITICAL:
        nice = kLeastNice;
        return true;
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
        nice = std::clamp(normalNice - priority * kNiceStep, kLeastNice, kMostNice);
        return true;
    }
    return false;
}

} // namespace

HANDLE GetCurrentThread() {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    if (thread != GetCurrentThread()) {
        return FALSE;
    }
    const pid_t self = gettid();
    if (!normalKnown) {
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(self));
        if (nice == -1 && errno != 0) {
            return FALSE;
        }
        normalNice = nice;
        normalKnown = true;
    }
    int nice = 0;
    if (!NiceFor(priority, nice)) {
        return FALSE;
    }
    return setpriority(PRIO_PROCESS, static_cast<id_t>(self), nice) == 0 ? TRUE : FALSE;
}
