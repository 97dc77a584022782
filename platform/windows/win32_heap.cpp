// The Windows build's side of platform/heap.h: the C runtime's heap hands its free memory back at once;
// its allocator has no thresholds of ours to keep memory for the frames. The machine's memory comes from
// GlobalMemoryStatusEx.
#include "platform/heap.h"

#include <malloc.h>
#include <windows.h>

namespace heap {

void LoadHandedOver() {
    _heapmin();
}

// The C runtime has one heap for every thread, given back by the hand-over's _heapmin.
void LoadingThreadEnds() {}

void CompileDone() {
    _heapmin();
}

unsigned long long PhysicalMemory() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

} // namespace heap
