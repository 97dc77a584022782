// What the program takes from the place it was started in: the streams its messages go to, and where
// its own data files lie. One source per system, picked by CMake.
#pragma once

#include <string>

// Readies stdout and stderr before anything is written: a program without a console of its own writes
// to the console of the one that started it, where there is one; streams already redirected stay as
// they are, and stderr reaches its destination line by line.
void PrepareStandardStreams();

// The name to open one of the program's own data files by (`name` is a plain file name, such as
// "model.obj"): `name` itself when the working directory holds it, else the same file beside the
// program where one lies there, else `name`, so that a failure names the file the user knows.
std::string DataFilePath(const std::string& name);
