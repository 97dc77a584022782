// The counters past the range of int: a model whose counters already stand near INT_MAX reads more
// position and face lines than are left, and both stop at INT_MAX, which the overlay prints with %d,
// not at a negative wrap. Load reads through the same ReadFile after setting them to 0.
#include "model_compare.h"

#include "model/obj_model.h"
#include "platform/regular_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Starts the counters where a file of two billion lines would have brought them.
class CountedOn : public ObjModel {
  public:
    bool ReadFrom(int start, const char* path) {
        pointCount = start;
        faceCount = start;
        RegularFile file;
        return file.Open(path) && ReadFile(file);
    }
};

TEST(ObjModelCounters, SaturateAtIntMax) {
    std::string text;
    for (int i = 0; i < 10; ++i) {
        text += "v 0 0 0\nf 1 1 1\nf#\n";
    }
    modeltest::TempFile file(text);
    const struct {
        int start;
        int points;
        int faces;
    } cases[] = {
        {INT_MAX - 100, INT_MAX - 90, INT_MAX - 80},
        {INT_MAX - 15, INT_MAX - 5, INT_MAX},
        {INT_MAX - 5, INT_MAX, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("counters from " + std::to_string(c.start));
        CountedOn model;
        ASSERT_TRUE(model.ReadFrom(c.start, file.Path()));
        EXPECT_EQ(model.GetPointCount(), c.points);
        EXPECT_EQ(model.GetFaceCount(), c.faces);
        EXPECT_EQ(model.GetObjectCount(), 10);
    }
}

} // namespace
