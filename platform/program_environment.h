// What the program takes from the place it was started in: the streams its messages go to, and where
// its own data files lie. One source per system, picked by CMake, and the data-file rule both share.
#pragma once

#include <string>

// Readies stdout and stderr before anything is written: a program without a console of its own writes
// to the console of the one that started it, where there is one; streams already redirected stay as
// they are, and stderr reaches its destination line by line.
void PrepareStandardStreams();

// The name to open one of the program's own data files by (`name` is a plain file name, such as
// "model.obj"): `name` itself when the working directory holds it, else the same file beside the
// program where one lies there, else `name`, so that a failure names the file the user knows. One rule
// for both systems, over the two below.
std::string DataFilePath(const std::string& name);

// The --help text's lines on where the model is read from and how the program is started, in this
// system's own terms; each line ends in a line feed.
const char* StartingPlaceText();

// The folder of the running program in UTF-8, with its final separator; empty when it cannot be had.
std::string ProgramFolder();

// Whether anything is at `path` (UTF-8): all but its absence counts, so that a folder or a link in the
// working directory is reported as it stands and not passed over.
bool PathPresent(const std::string& path);
