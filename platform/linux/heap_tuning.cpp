// The allocator's thresholds for the frame loop and the trims after start-up and after each model
// hand-over, over glibc's mallopt and malloc_trim; the machine's memory from sysconf.
#include "platform/heap.h"
#include "platform/linux/heap_tuning.h"

#include <malloc.h>
#include <unistd.h>

namespace heap {
namespace {

// Start-up's garbage is due at the first swap.
bool trimDue = true;

} // namespace

void TuneForFrames() {
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold));
}

void LoadHandedOver() {
    trimDue = true;
}

// glibc gives a thread's own arena its free top back only when a block of 64 KiB or more is freed into
// it under the trim threshold, which the frames keep high; malloc_trim leaves that top alone. So the
// threshold is lowered for one such free on the thread. A frame on the main thread during that moment
// may hand its heap's top back too, and fault it in once.
void LoadingThreadEnds() {
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kThreadTrimThreshold));
    void* volatile block = malloc(kThreadTrimBlock);
    free(block);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
}

void CompileDone() {
    trimDue = true;
}

unsigned long long PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0
               ? static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(size)
               : 0;
}

void AfterSwap() {
    if (trimDue) {
        trimDue = false;
        malloc_trim(0);
    }
}

} // namespace heap
