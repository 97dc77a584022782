// A model file that fails or changes size while Load reads it: the load ends there, keeps what it read
// and says why and after how many bytes. The faults are planted in the reads themselves: this program
// is linked with read() wrapped (-Wl,--wrap=read), so that after the loader's first read of the file
// the test cuts the file, grows it, or fails the next read, every time at the same byte.
#include "model_compare.h"

#include "model/obj_model.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern "C" ssize_t __real_read(int fd, void* buffer, size_t size);

namespace {

enum class Fault { None, CutBehind, CutAhead, Grow, Error, Interrupt };

struct Planted {
    Fault fault = Fault::None;
    std::string path;
    ino_t inode = 0;
    int reads = 0;
    long long firstRead = 0; // the bytes the first read delivered
} planted;

bool IsTheFile(int fd) {
    struct stat status;
    return fstat(fd, &status) == 0 && status.st_ino == planted.inode;
}

// Acts once, when the loader asks for its second chunk.
bool ActBeforeSecondRead() {
    switch (planted.fault) {
    case Fault::None:
        return true;
    case Fault::CutBehind:
        return truncate(planted.path.c_str(), planted.firstRead / 2) == 0;
    case Fault::CutAhead:
        return truncate(planted.path.c_str(), planted.firstRead * 3 / 2) == 0;
    case Fault::Grow: {
        const int fd = open(planted.path.c_str(), O_WRONLY | O_APPEND);
        const bool grown = fd >= 0 && write(fd, "v 1 2 3\n", 8) == 8;
        close(fd);
        return grown;
    }
    case Fault::Error:
        errno = EIO;
        return false;
    case Fault::Interrupt:
        errno = EINTR;
        return false;
    }
    return true;
}

} // namespace

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t size) {
    if (planted.inode == 0 || !IsTheFile(fd)) {
        return __real_read(fd, buffer, size);
    }
    if (++planted.reads == 2 && !ActBeforeSecondRead()) {
        return -1;
    }
    const ssize_t got = __real_read(fd, buffer, size);
    if (planted.reads == 1) {
        planted.firstRead = got;
    }
    return got;
}

namespace {

constexpr int kLines = 100000; // 800 000 bytes: several reads

TEST(ObjModelReadFault, ALoadCutShortKeepsWhatItReadAndSaysWhy) {
    std::string text;
    for (int i = 0; i < kLines; ++i) {
        text += "v 1 2 3\n";
    }
    const struct {
        const char* what;
        Fault fault;
        // From the first read's size: the bytes read in all, and the reason before " after N bytes".
        long long (*bytesRead)(long long first);
        const char* reason;
    } cases[] = {
        {"unchanged", Fault::None, [](long long) { return 8ll * kLines; }, ""},
        {"interrupted read, retried", Fault::Interrupt, [](long long) { return 8ll * kLines; }, ""},
        {"cut behind the reader", Fault::CutBehind, [](long long first) { return first; },
         "The file shrank while it was read"},
        {"cut ahead of the reader", Fault::CutAhead, [](long long first) { return first * 3 / 2; },
         "The file shrank while it was read"},
        {"grown", Fault::Grow, [](long long) { return 8ll * kLines + 8; }, "The file grew while it was read"},
        {"read error", Fault::Error, [](long long first) { return first; }, "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        modeltest::TempFile file(text);
        struct stat status;
        ASSERT_EQ(stat(file.Path(), &status), 0);
        planted = Planted{c.fault, file.Path(), status.st_ino};
        ObjModel model;
        EXPECT_TRUE(model.Load(file.Path()));
        planted.inode = 0;
        ASSERT_GT(planted.firstRead, 0);
        ASSERT_LT(planted.firstRead, 8ll * kLines) << "the file is read in one go";
        ASSERT_EQ(planted.firstRead % 8, 0) << "the first read ends inside a line";
        const long long bytes = c.bytesRead(planted.firstRead);
        EXPECT_EQ(model.GetPointCount(), bytes / 8);
        ASSERT_EQ(model.GetObjectCount(), 1);
        EXPECT_TRUE(model.objects[0].faces.empty());
        const std::string reason =
            *c.reason ? std::string(c.reason) + " after " + std::to_string(bytes) + " bytes" : "";
        EXPECT_EQ(model.LoadError(), reason);
    }
}

} // namespace
