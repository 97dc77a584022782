// Memory running out while a model loads: each allocation the load makes is failed in turn (this
// program replaces operator new). Every time, Load returns false with the reason, no exception leaves
// it, and the model is exactly as it was before the call.
#include "model_compare.h"

#include "model/obj_model.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {
// The allocations still allowed before one fails; negative: none fails.
long allocationsLeft = -1;
} // namespace

void* operator new(std::size_t size) {
    if (allocationsLeft >= 0 && allocationsLeft-- == 0) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

TEST(ObjModelOutOfMemory, EachFailedAllocationLeavesTheModelAsItWas) {
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 1\nf 1/1 2/2 3/1\nf 3 2 1\n";
    for (int i = 0; i < 200; ++i) {
        text += "v 0 0 " + std::to_string(i) + "\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf -1//1 -2//1 -3//1\n";
    }
    modeltest::TempFile file(text);
    modeltest::TempFile first("v 5 5 5\nv 6 5 5\nv 5 6 5\nf 1 2 3\nv 9 9 9\n");
    ObjModel model;
    ASSERT_TRUE(model.Load(first.Path()));
    ObjModel before;
    ASSERT_TRUE(before.Load(first.Path()));

    long failed = 0;
    for (;; ++failed) {
        allocationsLeft = failed;
        const bool loaded = model.Load(file.Path());
        allocationsLeft = -1;
        if (loaded) {
            break;
        }
        SCOPED_TRACE("allocation " + std::to_string(failed + 1) + " failed");
        EXPECT_STREQ(model.LoadError(), std::strerror(ENOMEM));
        ASSERT_EQ(modeltest::Difference(model, before), "");
    }
    // The objects of the first file, then the 201 of this one.
    EXPECT_GT(failed, 200);
    EXPECT_EQ(model.GetObjectCount(), 2 + 201);
    EXPECT_EQ(model.GetFaceCount(), 402);
}

} // namespace
