// A data file on POSIX systems: open without blocking, fstat, then plain read(); line ends are read in
// regular_file.h, alike on both systems.
#include "platform/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Open accepts regular files alone and notes their size, ReadRaw hands out bytes as the kernel
// delivers them, and at the end the size is taken again for comparison. A negative fd means
// nothing is open, so the destructor closes just what a successful Open left. Failures leave their
// text in error, and those met while reading also set failed.
RegularFile::~RegularFile() {
    if (fd >= 0) {
        close(fd);
    }
}

bool RegularFile::Open(const char* fileName) {
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
    fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail(std::strerror(errno));
        return false;
    }
    struct stat status;
    bool known = fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        // strerror must see errno before close can change it; a directory opens without error, so
        // it is turned away here.
        Fail(!known                    ? std::strerror(errno)
             : S_ISDIR(status.st_mode) ? std::strerror(EISDIR)
                                       : "Not a regular file");
        close(fd);
        fd = -1;
        return false;
    }
    size = static_cast<unsigned long long>(status.st_size);
    return true;
}

void RegularFile::CheckSizeAtEnd() {
    struct stat status;
    if (fstat(fd, &status) != 0) {
        FailAfterRead(std::strerror(errno));
    } else {
        CompareSize(static_cast<unsigned long long>(status.st_size));
    }
}

// wanted must be above zero, since a zero result from read counts as the end.
std::size_t RegularFile::ReadRaw(char* buffer, std::size_t wanted) {
    while (!ended) {
        ssize_t got = read(fd, buffer, wanted);
        if (got > 0) {
            delivered += static_cast<unsigned long long>(got);
            return static_cast<std::size_t>(got);
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Later calls then return 0 without reading or checking again.
        ended = true;
        if (got < 0) {
            FailAfterRead(std::strerror(errno));
        } else {
            CheckSizeAtEnd();
        }
    }
    return 0;
}
