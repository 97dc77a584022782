// A named file on POSIX systems: stat for what exists, and a scan of each folder for a component
// whose case differs. A folder of very many entries is scanned only so far.
#include "platform/data_path.h"

#include <cstddef>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

// A folder is scanned no further than this for a name of another case.
constexpr int kMaxScannedEntries = 100000;

bool Exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// `written` with either slash as '/' and any "./" in front left out.
std::string Normalised(const std::string& written) {
    std::string path = written;
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    while (path.compare(0, 2, "./") == 0) {
        const std::size_t next = path.find_first_not_of('/', 2);
        path.erase(0, next == std::string::npos ? path.size() : next);
    }
    return path;
}

// The entry of `folder` whose name equals `name` without regard to ASCII case; "" for none.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return "";
    }
    std::string found;
    int scanned = 0;
    while (const dirent* entry = readdir(dir)) {
        if (++scanned > kMaxScannedEntries) {
            break;
        }
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// `relative` below `base`, each component that is missing replaced by one of another case; "" when a
// component has no match.
std::string MatchIgnoringCase(const std::string& base, const std::string& relative) {
    std::string path = base;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) {
            end = relative.size();
        }
        const std::string component = relative.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        std::string next = path + component;
        if (!Exists(next)) {
            const std::string match = component == ".." ? "" : MatchInFolder(path, component);
            if (match.empty()) {
                return "";
            }
            next = path + match;
        }
        path = end == relative.size() ? next : next + "/";
    }
    return path;
}

} // namespace

std::string FolderOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? "" : fileName.substr(0, slash + 1);
}

std::string FindNamedFile(const std::string& folder, const std::string& written, bool beside) {
    const std::string relative = Normalised(written);
    const bool absolute = !relative.empty() && relative[0] == '/';
    const std::string exact = absolute ? relative : folder + relative;
    if (relative.empty() || Exists(exact)) {
        return exact;
    }
    const std::string matched =
        absolute ? MatchIgnoringCase("/", relative.substr(1)) : MatchIgnoringCase(folder, relative);
    if (!matched.empty()) {
        return matched;
    }
    // Another machine's path ("C:/Users/.../wood.png"): the file is often copied beside the model.
    const std::size_t slash = relative.rfind('/');
    if (beside && slash != std::string::npos && slash + 1 < relative.size()) {
        const std::string last = relative.substr(slash + 1);
        if (Exists(folder + last)) {
            return folder + last;
        }
        const std::string lastMatched = MatchIgnoringCase(folder, last);
        if (!lastMatched.empty()) {
            return lastMatched;
        }
    }
    return exact;
}
