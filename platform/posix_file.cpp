// A data file on POSIX systems: open without blocking, fstat, then plain read().
#include "platform/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFile::~RegularFile() {
    if (fd >= 0) {
        close(fd);
    }
}

void RegularFile::Fail(const char* reason) {
    std::snprintf(error, sizeof error, "%s", reason);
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
        Fail(!known                    ? std::strerror(errno)
             : S_ISDIR(status.st_mode) ? std::strerror(EISDIR)
                                       : "Not a regular file");
        close(fd);
        fd = -1;
        return false;
    }
    return true;
}

std::size_t RegularFile::Read(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t got = read(fd, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}
