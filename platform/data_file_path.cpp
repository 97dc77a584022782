// Where the program's own data files are found, alike on both systems: the working directory first, as
// the launcher and a run folder have it, then beside the program, for a start from anywhere else.
#include "platform/program_environment.h"

std::string DataFilePath(const std::string& name) {
    if (name.empty() || PathPresent(name)) {
        return name;
    }
    const std::string folder = ProgramFolder();
    if (folder.empty() || !PathPresent(folder + name)) {
        return name;
    }
    return folder + name;
}
