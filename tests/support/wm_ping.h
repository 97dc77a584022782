// The window manager's liveness check, as the test sends it: a _NET_WM_PING to a client's top-level
// window, and the time until the client sends it back to the root window.
#pragma once

#include <chrono>

namespace testx {

// Pings `window` on the test X server; the time its answer took, or a negative duration when none came
// within `timeout`.
std::chrono::milliseconds PingTime(unsigned long window, std::chrono::milliseconds timeout);

} // namespace testx
