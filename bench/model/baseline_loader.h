// A hand-written fast OBJ loader for the benchmark's baseline: the file read whole, one pass over it
// with its own number parsing, and the same records as ObjModel (each face's three corners expanded,
// objects split where vertex lines follow faces, indices counted per object). It reads only what the
// benchmark's files hold (v, vt, and pair faces) and makes no attempt at the stream reading's rules.
#pragma once

#include "model/model.h"

#include <vector>

// The objects of `path`, or false when it cannot be read.
bool BaselineLoad(const char* path, std::vector<ModelObject>& objects);
