// The allocator's set-up for the frame loop, seen through glibc's own counters: the multi-megabyte
// blocks the GL driver frees and takes again every frame must stay in the heap, neither mapped of their
// own nor handed back, and the first swap trims while a later one, with no model handed over since,
// does not (the trim after a hand-over is model_memory_test's); a loading thread's own heap hands back
// what it freed. A process of its own, since the set-up is global.
#include "platform/heap.h"
#include "platform/linux/heap_tuning.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <thread>
#include <vector>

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

// The thread's blocks come from an arena of its own, whose freed top the high threshold would keep
// (what is freed below it is the hand-over trim's).
TEST(HeapTuning, ALoadingThreadHandsBackWhatItFreed) {
    heap::TuneForFrames();
    constexpr size_t kBlocks = 24;
    size_t held = 0, left = 0;
    std::thread([&] {
        std::vector<void*> blocks;
        // Reserved, so that the blocks lie in a row and end in the arena's top once freed.
        blocks.reserve(kBlocks);
        for (size_t i = 0; i < kBlocks; ++i) {
            blocks.push_back(std::malloc(1u << 20));
            ASSERT_NE(blocks.back(), nullptr);
            std::memset(blocks.back(), 1, 1u << 20);
        }
        for (void* block : blocks) {
            std::free(block);
        }
        held = mallinfo2().arena;
        heap::LoadingThreadEnds();
        left = mallinfo2().arena;
    }).join();
    EXPECT_LE(left + (kBlocks - 4) * (1u << 20), held) << "the thread's freed heap was kept";

    // The frames' threshold is back.
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::free(block);
    EXPECT_GE(mallinfo2().keepcost, kBlock) << "a frame's block went back to the kernel";
}

} // namespace
