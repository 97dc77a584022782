// Special files made where the tests' program looks for its data files, and what to expect of them.
#include "tests/support/unusual_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <ostream>
#include <sstream>

namespace testx {

// gtest finds this overload by argument-dependent lookup, so a failing case is shown by its name,
// such as ModelFifo, and not as a dump of the struct's bytes.
void PrintTo(const SpecialFileCase& c, std::ostream* out) {
    *out << c.name;
}

// Four kinds for each of the two file names. FailingReads has no row, so a test that loops over
// this table does not cover it.
std::vector<SpecialFileCase> SpecialFileCases() {
    return {
        {"ModelFifo", "model.obj", Special::Fifo, "model.obj: Not a regular file"},
        {"ModelDirectory", "model.obj", Special::Directory, "model.obj: Is a directory"},
        {"ModelDevice", "model.obj", Special::Device, "model.obj: Not a regular file"},
        {"ModelLinkLoop", "model.obj", Special::LinkLoop, "model.obj: Too many levels of symbolic links"},
        {"FontFifo", "AFTED___.TTF", Special::Fifo, "AFTED___.TTF: Not a regular file"},
        {"FontDirectory", "AFTED___.TTF", Special::Directory, "AFTED___.TTF: Is a directory"},
        {"FontDevice", "AFTED___.TTF", Special::Device, "AFTED___.TTF: Not a regular file"},
        {"FontLinkLoop", "AFTED___.TTF", Special::LinkLoop,
         "AFTED___.TTF: Too many levels of symbolic links"},
    };
}

// Each kind maps to one system call, which fails if `path` already exists, so nothing is ever
// overwritten.
bool MakeSpecialFile(const std::string& path, Special kind) {
    switch (kind) {
    case Special::Fifo:
        return mkfifo(path.c_str(), 0600) == 0;
    case Special::Directory:
        return mkdir(path.c_str(), 0700) == 0;
    case Special::Device:
        // Endless zeros: read whole, it never ends.
        return symlink("/dev/zero", path.c_str()) == 0;
    // The link names itself, so opening it fails with ELOOP. A relative target is resolved from
    // the link's own directory, so `path` must be absolute or a bare file name.
    case Special::LinkLoop:
        return symlink(path.c_str(), path.c_str()) == 0;
    case Special::FailingReads:
        return symlink("/proc/self/mem", path.c_str()) == 0;
    }
    return false;
}

std::vector<std::string> DataFileLines(const std::string& stderrText) {
    std::vector<std::string> lines;
    std::istringstream in(stderrText);
    for (std::string line; std::getline(in, line);) {
        // The Windows build's stderr is in text mode: CR LF.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Searching backwards from position 0 can match only at the start of the line, so a line
        // that mentions the file further on is left out.
        if (line.rfind("model.obj:", 0) == 0 || line.rfind("AFTED___.TTF:", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

bool ShowsTheMap(const std::vector<uint32_t>& pixels) {
    std::map<uint32_t, int> counts;
    for (uint32_t p : pixels) {
        ++counts[p];
    }
    for (uint32_t region : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x800080u}) {
        // A colour that does not occur is counted as 0 by the lookup itself. Only exact matches
        // count, so blended edge pixels do not help to reach 1000.
        if (counts[region] < 1000) {
            return false;
        }
    }
    return true;
}

} // namespace testx
