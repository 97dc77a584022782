// The C heap's memory handed back to the system when the program knows that much of it was freed at
// once: after a model load is handed over. Each system's side does it as its C runtime allows. And how
// much memory the machine has, for bounds that grow with it.
#pragma once

namespace heap {

// A model load has ended and was handed over, and what the load itself and any model it replaced or
// refused held is free: the caller calls it after freeing them. Linux trims at the next swap, once what
// drawing the old model kept in the GL driver is free too; Windows trims at once.
void LoadHandedOver();

// Called by a thread that loaded a model, last, once what it used for itself is free: gives back the
// free memory at the top of its own heap, which the trims after a hand-over do not reach on Linux.
void LoadingThreadEnds();

// The model handed over has been compiled, and what only the compile needed is free: Linux trims at the
// next swap, as after a hand-over.
void CompileDone();

// The machine's physical memory in bytes; 0 when the system does not say.
unsigned long long PhysicalMemory();

} // namespace heap
