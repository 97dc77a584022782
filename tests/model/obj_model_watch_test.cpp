// Following a load from outside: the watch sees the file's size and every byte read, and a stop that
// the load sees at a chunk ends it with the model as it was before, the objects of earlier loads kept.
#include <gtest/gtest.h>

#include "model/obj_model.h"

#include <fstream>
#include <string>

namespace {

// Two chunks' worth of triangles, so that a load reads the file in more than one piece.
std::string WriteModel(const std::string& name, const char* lineEnd = "\n") {
    const std::string path = testing::TempDir() + name;
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 20000; ++i) {
        out << "v 0 0 0" << lineEnd << "v 1 0 0" << lineEnd << "v 0 1 0" << lineEnd << "f 1 2 3" << lineEnd;
    }
    return path;
}

// CR LF lines too: the bytes read are the file's own, CRs counted.
TEST(LoadWatch, SeesTheSizeAndEveryByteRead) {
    for (const char* lineEnd : {"\n", "\r\n"}) {
        const std::string path = WriteModel("watch_model.obj", lineEnd);
        LoadWatch watch;
        ObjModel model;
        model.SetLoadWatch(&watch);
        ASSERT_TRUE(model.Load(path.c_str())) << model.LoadError();
        const std::uint64_t size = static_cast<std::uint64_t>(std::ifstream(path, std::ios::ate).tellg());
        EXPECT_GT(size, 512u * 1024u);
        EXPECT_EQ(watch.fileSize.load(), size);
        EXPECT_EQ(watch.bytesRead.load(), size);
        EXPECT_EQ(model.GetObjectCount(), 20000);
    }
}

TEST(LoadWatch, StopLeavesTheModelAsItWas) {
    const std::string path = WriteModel("watch_stopped.obj");
    ObjModel model;
    ASSERT_TRUE(model.Load(path.c_str()));
    LoadWatch watch;
    watch.stop = true;
    model.SetLoadWatch(&watch);
    EXPECT_FALSE(model.Load(path.c_str()));
    EXPECT_STREQ(model.LoadError(), "Loading stopped");
    EXPECT_EQ(model.GetObjectCount(), 20000) << "the first load's objects only";
    EXPECT_EQ(model.GetPointCount(), 60000);
    EXPECT_EQ(model.GetFaceCount(), 20000);
    EXPECT_EQ(watch.bytesRead.load(), 0u);
}

} // namespace
