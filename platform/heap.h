// The C heap's memory handed back to the system when the program knows that much of it was freed at
// once: after a model load is handed over. Each system's side does it as its C runtime allows. And how
// much memory the machine has, for bounds that grow with it.
#pragma once

namespace heap {

// A model load has ended and was handed over: what the load itself, and any model it replaced, held is
// free, and so is, after the next frame, what drawing the old model kept in the GL driver.
void LoadHandedOver();

// The machine's physical memory in bytes; 0 when the system does not say.
unsigned long long PhysicalMemory();

} // namespace heap
