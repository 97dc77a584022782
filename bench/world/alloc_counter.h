// Live, peak and total heap bytes of the whole program, counted by replacing the global operator new/delete.
#pragma once

#include <cstddef>

namespace alloccount {

size_t Live();
size_t Peak();
// Bytes handed out since the program started, releases not subtracted.
size_t Allocated();
// Starts a new peak from the bytes live now.
void ResetPeak();

} // namespace alloccount
