// The counters past the range of int: 2^31 + 100 face lines (endless_file.cpp stands in for the
// file) leave faceCount at INT_MAX, which the overlay prints with %d, not at a negative wrap.
#include "model/obj_model.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ObjModelCounters, SaturateAtIntMax) {
    ObjModel model;
    ASSERT_TRUE(model.Load("endless face lines"));
    EXPECT_EQ(model.GetFaceCount(), INT_MAX);
    EXPECT_EQ(model.GetPointCount(), 0);
    EXPECT_EQ(model.GetObjectCount(), 1);
}

} // namespace
