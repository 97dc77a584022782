// The allocator's set-up for the frame loop, seen through glibc's own counters: the multi-megabyte
// blocks the GL driver frees and takes again every frame must stay in the heap, neither mapped of their
// own nor handed back, and the first swap trims while a later one, with no model handed over since,
// does not (the trim after a hand-over is model_memory_test's). A process of its own, since the set-up
// is global.
#include "platform/linux/heap_tuning.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

constexpr size_t kBlock = 4u << 20; // a driver buffer's size, above glibc's default mmap threshold

// Takes and frees a block as a frame does, touching it so that it is really there.
void OneFrame() {
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    std::free(block);
}

TEST(HeapTuning, FrameBlocksStayInTheHeapAndOnlyTheFirstSwapTrims) {
    heap::TuneForFrames();
    size_t mappedBefore = mallinfo2().hblks;
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mallinfo2().hblks, mappedBefore) << "a frame-sized block got a mapping of its own";
    std::free(block);
    EXPECT_GE(mallinfo2().keepcost, kBlock) << "the freed block went back to the kernel";

    heap::AfterSwap();
    EXPECT_LT(mallinfo2().keepcost, kBlock) << "the first swap kept start-up's garbage";

    OneFrame();
    heap::AfterSwap();
    EXPECT_GE(mallinfo2().keepcost, kBlock) << "a later swap trimmed what the next frame needs";
}

} // namespace
