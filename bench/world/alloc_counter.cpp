// Replaces the global allocation functions; malloc_usable_size gives the size back at delete.
#include "bench/world/alloc_counter.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

// In usable block sizes, which can exceed what was asked for.
size_t live = 0;
size_t peak = 0;
// Only grows, so the difference of two readings is the heap traffic between them.
size_t allocated = 0;

void* Allocate(size_t size) {
    // malloc(0) may return null, which AllocateOrThrow would take for a failure, so an empty
    // request asks for one byte.
    void* p = std::malloc(size ? size : 1);
    if (!p) {
        return nullptr;
    }
    // Release can read this same figure from the pointer alone, so a block adds and subtracts
    // equal amounts.
    size_t usable = malloc_usable_size(p);
    live += usable;
    allocated += usable;
    if (live > peak) {
        peak = live;
    }
    return p;
}

void Release(void* p) {
    if (p) {
        live -= malloc_usable_size(p);
        std::free(p);
    }
}

// Turns null into the exception plain new must give; the nothrow forms call Allocate directly and
// pass the null on.
void* AllocateOrThrow(size_t size) {
    void* p = Allocate(size);
    if (!p) {
        throw std::bad_alloc();
    }
    return p;
}

} // namespace

namespace alloccount {

size_t Live() {
    return live;
}
size_t Peak() {
    return peak;
}
size_t Allocated() {
    return allocated;
}
void ResetPeak() {
    peak = live;
}

} // namespace alloccount

void* operator new(size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
// The size passed is ignored, as it may be smaller than the usable size counted.
void operator delete(void* p, size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, size_t) noexcept {
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
