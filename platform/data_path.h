// Where a file that a model file names lies: the name as an exporter wrote it (either slash, maybe
// "./", maybe another machine's absolute path), found from the folder of the file that names it. One
// source per system (linux/posix_data_path.cpp, windows/win32_data_path.cpp).
#pragma once

#include <string>

// The folder part of `fileName` with its last separator, "" when it has none.
std::string FolderOf(const std::string& fileName);

// The path to open for `written`, named in a file of `folder` (as FolderOf gives it): `\` read as a
// separator, leading "./" dropped. When that names nothing: on Linux the same path matched without
// regard to ASCII case, one component at a time (files made on Windows), and then, with `beside`, for a
// name with folders, its last component beside the naming file. The first form when none exists.
std::string FindNamedFile(const std::string& folder, const std::string& written, bool beside = true);
