// A private Wine prefix for one test process, made once in a temporary folder and torn down at the end.
// Only the environment and bounded process handling; it does not drive windows.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testwine {

// Set when the suite was configured with PELLUCOR_REQUIRE_WINDOWS, as CI does: a missing cross-built
// artefact then fails the tests that need it instead of skipping them.
constexpr bool kWindowsRequired = PELLUCOR_REQUIRE_WINDOWS;

// Sets WINEPREFIX (a new temporary folder), WINEDEBUG, WINEDLLOVERRIDES (Wine's menu builder off) and
// WINEARCH for this process and its children, and HOME and the XDG_*_HOME folders inside the same
// temporary folder, so that nothing is written outside it; then runs `wineboot -i` within `seconds`.
// False (with a line on stderr) on failure.
bool CreatePrefix(int seconds);
// The temporary folder holding the prefix and every folder made by MakeRunFolder.
std::string WorkFolder();
// A fresh folder holding copies of every regular file in `fromDir`; empty on failure.
std::string MakeRunFolder(const std::string& fromDir);
// Kills every process of the prefix (`wineserver -k`), waits for the server, removes WorkFolder.
void DestroyPrefix();

// Starts `argv` in `dir` in its own process group, stdin and stdout on /dev/null; 0 on failure.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& dir);
// Waits up to `seconds` for `pid` to exit and returns its exit code; -1 on timeout (the process group
// is then killed) or when it ended by a signal.
int WaitExit(pid_t pid, double seconds);

} // namespace testwine
