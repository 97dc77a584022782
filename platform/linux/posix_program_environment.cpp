// A POSIX program has the streams of its starter, and stderr is unbuffered. The program's folder is
// the one /proc/self/exe names, as a start by path, a link or from PATH all lead there.
#include "platform/program_environment.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

void PrepareStandardStreams() {}

std::string ProgramFolder() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length <= 0) {
            return {};
        }
        if (static_cast<size_t>(length) < path.size()) {
            path.resize(static_cast<size_t>(length));
            break;
        }
        // Cut short; a path is at most PATH_MAX bytes, so the doubling ends.
        if (path.size() > 65536) {
            return {};
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool PathPresent(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}
