// The C allocator's set-up for the frame loop, all in one place: main() tunes it before anything else
// allocates, and the first buffer swap, and the first after each model hand-over, hand the garbage
// back. The X11 build only (glibc).
#pragma once

#include <cstddef>

namespace heap {

// Freed memory at the heap's top is kept up to this much: the GL driver frees and allocates several MB
// every frame, and memory handed back to the kernel is faulted in again by the next frame. A frame of a
// large model handed over has the driver bin every triangle of its copies, hundreds of MB for a million
// triangles a copy, so the bound is high; the trims after start-up and after each hand-over give back
// what the frames no longer use.
constexpr std::size_t kTrimThreshold = 1024u << 20;
// Blocks smaller than this come from the heap, not from a mapping of their own. Fixing the trim
// threshold fixes this one too, by default at 128 KiB, so every large driver buffer would be mapped and
// unmapped again each frame; this is glibc's largest.
constexpr std::size_t kMmapThreshold = 32u << 20;

// The loading thread's own arena is trimmed at its end under this threshold, by freeing a block this
// large (glibc trims a thread's arena on a free of 64 KiB or more).
constexpr std::size_t kThreadTrimThreshold = 128u << 10;
constexpr std::size_t kThreadTrimBlock = 128u << 10;

// Sets both thresholds; call first thing in main().
void TuneForFrames();

// Call after every buffer swap: the first time, and the first time after each LoadHandedOver (platform/
// heap.h), what was freed since (start-up's work lists and the map's construction; a replaced model and
// what the driver held to draw it) is given back to the kernel, since the thresholds keep freed memory.
void AfterSwap();

} // namespace heap
