// The names of the files of a drop (WM_DROPFILES) in the form RegularFile::Open takes: UTF-8.
#pragma once

#include "platform/platform.h"

#include <string>

// The name of file `index` of `drop`; empty when there is no such file.
std::string DroppedFileName(HDROP drop, UINT index);
