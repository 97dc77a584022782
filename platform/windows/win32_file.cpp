// A data file on Windows: the C runtime's low-level file calls in binary mode, so that every byte is
// read, a Ctrl-Z too, and line ends are read in regular_file.h as on POSIX systems. The causes the runtime
// has no text for (a folder, a loop of links) come from the system's own error code, in the POSIX build's
// words. Names come as UTF-8, from the wide command line or a drop, and are opened through the wide API,
// so that any path opens; a name that is not UTF-8 is refused, never read in another code page.
#include "platform/regular_file.h"

#include "platform/windows/win32_text.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>

namespace {

const char* const kIsDirectory = "Is a directory";
const char* const kLoop = "Too many levels of symbolic links";

// Why _open failed: the runtime reads a folder as "Permission denied" and a loop as "Invalid argument".
const char* OpenFailure(const std::wstring& wide, int error, DWORD systemError) {
    if (systemError == ERROR_CANT_RESOLVE_FILENAME) {
        return kLoop;
    }
    if (error == EACCES) {
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return kIsDirectory;
        }
    }
    return std::strerror(error);
}

} // namespace

RegularFile::~RegularFile() {
    if (fd >= 0) {
        _close(fd);
    }
}

bool RegularFile::Open(const char* fileName) {
    std::wstring wide;
    if (!WideFromUtf8(fileName, wide)) {
        Fail(std::strerror(EILSEQ));
        return false;
    }
    fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        const int openError = errno;
        Fail(OpenFailure(wide, openError, GetLastError()));
        return false;
    }
    struct _stat64 status;
    bool known = _fstat64(fd, &status) == 0;
    if (!known || (status.st_mode & _S_IFMT) != _S_IFREG) {
        Fail(!known                                   ? std::strerror(errno)
             : (status.st_mode & _S_IFMT) == _S_IFDIR ? kIsDirectory
                                                      : "Not a regular file");
        _close(fd);
        fd = -1;
        return false;
    }
    size = static_cast<unsigned long long>(status.st_size);
    return true;
}

void RegularFile::CheckSizeAtEnd() {
    struct _stat64 status;
    if (_fstat64(fd, &status) != 0) {
        FailAfterRead(std::strerror(errno));
    } else {
        CompareSize(static_cast<unsigned long long>(status.st_size));
    }
}

std::size_t RegularFile::ReadRaw(char* buffer, std::size_t wanted) {
    if (ended) {
        return 0;
    }
    int got = _read(fd, buffer, static_cast<unsigned>(wanted < INT_MAX ? wanted : INT_MAX));
    if (got > 0) {
        delivered += static_cast<unsigned long long>(got);
        return static_cast<std::size_t>(got);
    }
    ended = true;
    if (got < 0) {
        FailAfterRead(std::strerror(errno));
    } else {
        CheckSizeAtEnd();
    }
    return 0;
}
