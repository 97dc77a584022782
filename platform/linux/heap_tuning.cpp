// The allocator's thresholds for the frame loop and the one trim after start-up, over glibc's mallopt
// and malloc_trim.
#include "platform/linux/heap_tuning.h"

#include <malloc.h>

namespace heap {

void TuneForFrames() {
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold));
}

void AfterSwap() {
    static bool trimmed = false;
    if (!trimmed) {
        trimmed = true;
        malloc_trim(0);
    }
}

} // namespace heap
