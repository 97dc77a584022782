// A private X server for one test process: Xvfb on a free display, optionally with a window manager.
// It is started on first use, DISPLAY points at it, and it is stopped when the process exits.
#pragma once

#include <string>
#include <vector>

namespace testx {

// Starts Xvfb (1280 x 1024 x 24) once per process; false when it cannot be started.
bool StartServer();
// Also starts openbox on that server and waits until it manages windows.
bool StartWindowManager();
// Starts another Xvfb with these options (e.g. {"-screen", "0", "640x480x8"}), stopped when the process
// exits; DISPLAY is left alone. Its ":N", or empty when it cannot be started.
std::string StartOtherServer(const std::vector<std::string>& options);
// ":N" of the running server, or empty.
std::string DisplayName();

} // namespace testx
