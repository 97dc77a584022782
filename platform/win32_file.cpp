// A data file on Windows: the C runtime's low-level file calls in text mode, so that line ends and
// the end-of-file mark are read as fopen's mode "r" reads them.
#include "platform/regular_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

RegularFile::~RegularFile() {
    if (fd >= 0) {
        _close(fd);
    }
}

void RegularFile::Fail(const char* reason) {
    std::snprintf(error, sizeof error, "%s", reason);
}

bool RegularFile::Open(const char* fileName) {
    fd = _open(fileName, _O_RDONLY | _O_TEXT);
    if (fd < 0) {
        Fail(std::strerror(errno));
        return false;
    }
    struct _stat64 status;
    bool known = _fstat64(fd, &status) == 0;
    if (!known || (status.st_mode & _S_IFMT) != _S_IFREG) {
        Fail(!known                                   ? std::strerror(errno)
             : (status.st_mode & _S_IFMT) == _S_IFDIR ? std::strerror(EISDIR)
                                                      : "Not a regular file");
        _close(fd);
        fd = -1;
        return false;
    }
    return true;
}

std::size_t RegularFile::Read(char* buffer, std::size_t size) {
    int got = _read(fd, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}
