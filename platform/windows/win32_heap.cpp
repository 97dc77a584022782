// The Windows build's side of platform/heap.h: the C runtime's heap hands its free memory back at once;
// its allocator has no thresholds of ours to keep memory for the frames.
#include "platform/heap.h"

#include <malloc.h>

namespace heap {

void LoadHandedOver() {
    _heapmin();
}

} // namespace heap
