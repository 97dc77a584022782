// The C heap's memory handed back to the system when the program knows that much of it was freed at
// once: after a model load is handed over. Each system's side does it as its C runtime allows.
#pragma once

namespace heap {

// A model load has ended and was handed over: what the load itself, and any model it replaced, held is
// free, and so is, after the next frame, what drawing the old model kept in the GL driver.
void LoadHandedOver();

} // namespace heap
