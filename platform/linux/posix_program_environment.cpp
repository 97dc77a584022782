// A POSIX program has the streams of its starter, and stderr is unbuffered. The program's folder is
// the one /proc/self/exe names, as a start by path, a link or from PATH all lead there.
#include "platform/program_environment.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

void PrepareStandardStreams() {}

const char* StartingPlaceText() {
    return "Shows an OBJ model on every region of a map: FILE, or model.obj from the working directory\n"
           "or, where that has none, from the program's own folder (build/run in a build).\n"
           "The installed command pellucor starts it in its data folder, share/pellucor of its\n"
           "installation (/usr/share/pellucor from the Debian package), and reads model.obj there;\n"
           "a FILE named relative to the folder it is called from is found all the same.\n";
}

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
