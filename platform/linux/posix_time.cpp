// The performance counter over CLOCK_MONOTONIC, counted in nanoseconds.
#include "platform/linux/win32_api.h"

#include <ctime>

// Dividing the difference of two counts by the frequency gives seconds, so 1500000000 counts are
// 1.5 s; a null pointer or a failing clock gives FALSE.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) {
        return FALSE;
    }
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    timespec now{};
    if (!count || clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        return FALSE;
    }
    count->QuadPart = static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    return TRUE;
}
