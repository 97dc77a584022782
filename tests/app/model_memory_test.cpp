// The heap after a model is handed over, seen as the process's resident pages under the allocator
// thresholds main() sets for the frame loop: the swap after each hand-over gives back what the
// thresholds keep (here what a frame of the GL driver freed), and other swaps keep it for the next frame.
// A process of its own, since the heap is global.
#include "app/app.h"
#include "platform/linux/heap_tuning.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

App theApp;

namespace {

long ResidentKb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A frame as the GL driver spends it, 6 MiB in blocks taken, touched and freed, which the thresholds
// keep for the next frame; then the buffer swap. How many KiB of resident memory the swap gave back.
long SwapGivesBackKb() {
    std::vector<void*> blocks;
    for (int i = 0; i < 96; ++i) {
        blocks.push_back(std::malloc(64u << 10));
        EXPECT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), 1, 64u << 10);
    }
    for (void* block : blocks) {
        std::free(block);
    }
    const long before = ResidentKb();
    heap::AfterSwap();
    return before - ResidentKb();
}

// Starts a load and polls as the main loop does until the model holds `objects` objects.
bool Show(const std::string& file, int objects) {
    theApp.OpenModel(file);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until) {
        theApp.PollModel();
        if (theApp.model.GetObjectCount() == objects) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ModelMemory, TheSwapAfterEachHandOverGivesTheFreedHeapBack) {
    heap::TuneForFrames();
    char dir[] = "/tmp/model_memory_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string big = std::string(dir) + "/big.obj", one = std::string(dir) + "/one.obj";
    std::ofstream(one) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    {
        // 200,000 objects of one face each.
        std::ofstream out(big);
        for (int i = 0; i < 200000; ++i) {
            const int x = i % 400, z = i / 400, first = 3 * i + 1;
            out << "o part" << i << "\nv " << x << " 0 " << z << "\nv " << x << " 1 " << z << "\nv " << x + 1
                << " 0 " << z << "\nf " << first << ' ' << first + 1 << ' ' << first + 2 << '\n';
        }
    }

    ASSERT_TRUE(Show(one, 1));
    EXPECT_GT(SwapGivesBackKb(), 4096) << "the first swap kept start-up's garbage";
    const long alone = ResidentKb();
    EXPECT_LT(SwapGivesBackKb(), 1024) << "a swap with no hand-over before it gave back what frames reuse";

    ASSERT_TRUE(Show(big, 200000));
    EXPECT_GT(SwapGivesBackKb(), 4096) << "the swap after a hand-over kept what the thresholds hold";
    const long withBig = ResidentKb();
    EXPECT_LT(SwapGivesBackKb(), 1024) << "a later swap gave back what frames reuse";

    ASSERT_TRUE(Show(one, 1));
    EXPECT_GT(SwapGivesBackKb(), 4096) << "the swap after the big model's replacement kept what was freed";
    const long replaced = ResidentKb();
    std::remove(big.c_str());
    std::remove(one.c_str());
    rmdir(dir);

    std::printf("resident after a swap: the one-face model %ld KiB, 200,000 objects %ld KiB, the one-face "
                "model again %ld KiB\n",
                alone, withBig, replaced);
    EXPECT_GT(withBig - alone, 32 * 1024) << "KiB: the big model is not big";
}

} // namespace
