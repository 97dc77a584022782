// A data file on POSIX systems: open without blocking, fstat, then plain read(), with each CR LF read as
// LF, as the Windows build's text mode reads it, so that one file reads alike on both.
#include "platform/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bytes just read with each CR LF as LF. A CR at their end needs the byte after it: a LF is taken
// with it; anything else is left to the next read.
std::size_t CrLfAsLf(int fd, char* buffer, std::size_t got, unsigned long long& delivered) {
    // Most files hold no CR: nothing moves until the first one.
    const char* cr = static_cast<const char*>(std::memchr(buffer, '\r', got - 1));
    std::size_t kept = cr == nullptr ? got - 1 : static_cast<std::size_t>(cr - buffer);
    for (std::size_t i = kept; i + 1 < got; ++i) {
        if (buffer[i] != '\r' || buffer[i + 1] != '\n') {
            buffer[kept++] = buffer[i];
        }
    }
    char last = buffer[got - 1];
    char after = 0;
    if (last == '\r' && read(fd, &after, 1) == 1) {
        if (after == '\n') {
            last = '\n';
            ++delivered;
        } else {
            lseek(fd, -1, SEEK_CUR);
        }
    }
    buffer[kept++] = last;
    return kept;
}

} // namespace

RegularFile::~RegularFile() {
    if (fd >= 0) {
        close(fd);
    }
}

void RegularFile::Fail(const char* reason) {
    std::snprintf(error, sizeof error, "%s", reason);
}

void RegularFile::FailAfterRead(const char* reason) {
    failed = true;
    std::snprintf(error, sizeof error, "%s after %llu bytes", reason, delivered);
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

std::size_t RegularFile::Read(char* buffer, std::size_t wanted) {
    while (!ended && wanted > 0) {
        ssize_t got = read(fd, buffer, wanted);
        if (got > 0) {
            delivered += static_cast<unsigned long long>(got);
            return CrLfAsLf(fd, buffer, static_cast<std::size_t>(got), delivered);
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        ended = true;
        if (got < 0) {
            FailAfterRead(std::strerror(errno));
        } else {
            CheckSizeAtEnd();
        }
    }
    return 0;
}
