// A named file on Windows: names are matched without regard to case by the system itself, and either
// slash separates folders; a name that is not UTF-8 is taken as missing.
#include "platform/data_path.h"

#include "platform/windows/win32_text.h"

#include <windows.h>

#include <cstddef>

namespace {

bool Exists(const std::string& path) {
    std::wstring wide;
    return WideFromUtf8(path.c_str(), wide) && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsAbsolute(const std::string& path) {
    return (!path.empty() && IsSeparator(path[0])) || (path.size() >= 2 && path[1] == ':');
}

} // namespace

std::string FolderOf(const std::string& fileName) {
    const std::size_t last = fileName.find_last_of("/\\:");
    return last == std::string::npos ? "" : fileName.substr(0, last + 1);
}

std::string FindNamedFile(const std::string& folder, const std::string& written, bool beside) {
    std::string relative = written;
    while (relative.size() >= 2 && relative[0] == '.' && IsSeparator(relative[1])) {
        std::size_t next = 2;
        while (next < relative.size() && IsSeparator(relative[next])) {
            ++next;
        }
        relative.erase(0, next);
    }
    const std::string exact = IsAbsolute(relative) ? relative : folder + relative;
    if (relative.empty() || Exists(exact)) {
        return exact;
    }
    const std::size_t last = relative.find_last_of("/\\");
    if (beside && last != std::string::npos && last + 1 < relative.size() &&
        Exists(folder + relative.substr(last + 1))) {
        return folder + relative.substr(last + 1);
    }
    return exact;
}
