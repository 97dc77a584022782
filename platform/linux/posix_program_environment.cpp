// A POSIX program has the streams of its starter, and stderr is unbuffered; the launcher in bin starts
// the program in its data folder, so a data file's name is its path.
#include "platform/program_environment.h"

void PrepareStandardStreams() {}

std::string DataFilePath(const std::string& name) {
    return name;
}
