// The program's command-line arguments, after its own name, each whole as the caller gave it: names
// in the form RegularFile::Open takes (UTF-8 on Windows, read from the wide command line).
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ProgramArguments();

#ifndef _WIN32
// The X11 build's main() hands them over; without it the list is empty.
void SetProgramArguments(int argc, char** argv);
#endif
