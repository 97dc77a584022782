/*
 * Sets up a throwaway Wine environment and runs time-limited child processes in it. CreatePrefix
 * comes first: it fills the shared `work` path and the environment that later children inherit
 * through fork, and MakeRunFolder and DestroyPrefix build on that path. Spawn and WaitExit pair up
 * through the process group, which one makes and the other kills on timeout.
 */
#include "tests/windows/wine_prefix.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace testwine {
namespace {

std::string work;
int runFolders = 0;

} // namespace

pid_t Spawn(const std::vector<std::string>& argv, const std::string& dir) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        // The pointers borrow from `argv`; they stay valid in the child because fork copies the
        // memory.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The group's id becomes the child's own pid, which `kill(-pid, ...)` in WaitExit relies
        // on.
        setpgid(0, 0);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        if (chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        execvp(args[0], args.data());
        // _exit skips the parent's copied exit handlers and stdio buffers. A program that is not
        // found thus shows up as code 127 from WaitExit, not as 0 from Spawn.
        _exit(127);
    }
    return pid < 0 ? 0 : pid;
}

int WaitExit(pid_t pid, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            // Reaps the killed child, so that no zombie is left.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool CreatePrefix(int seconds) {
    char folder[] = "/tmp/pellucor-wine-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return false;
    }
    // Set before wineboot runs, so DestroyPrefix removes the folder even after a failed boot.
    work = folder;
    const std::string prefix = work + "/prefix";
    setenv("WINEPREFIX", prefix.c_str(), 1);
    setenv("WINEARCH", "win32", 1);
    setenv("WINEDEBUG", "-all", 1);
    // No Mono or Gecko install prompts on the prefix's first start, and no menu builder, which would
    // mirror the installer's Start-menu entry into the user's desktop menu.
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
    // What Wine keeps per user outside the prefix (its links to the user's folders, caches) stays here too.
    const std::string home = work + "/home";
    std::error_code error;
    fs::create_directory(home, error);
    setenv("HOME", home.c_str(), 1);
    for (const auto& [name, below] : {std::pair<const char*, const char*>{"XDG_CONFIG_HOME", "/.config"},
                                      {"XDG_DATA_HOME", "/.local/share"},
                                      {"XDG_CACHE_HOME", "/.cache"},
                                      {"XDG_STATE_HOME", "/.local/state"}}) {
        setenv(name, (home + below).c_str(), 1);
    }
    pid_t boot = Spawn({"wineboot", "-i"}, work);
    int code = boot ? WaitExit(boot, seconds) : -1;
    if (code != 0) {
        std::fprintf(stderr, "wineboot: failed to create the prefix in %s (code %d)\n", prefix.c_str(), code);
        return false;
    }
    return true;
}

std::string WorkFolder() {
    return work;
}

std::string MakeRunFolder(const std::string& fromDir) {
    std::error_code error;
    // The counter is not reset, so names do not repeat: run1, run2 and so on.
    const fs::path to = fs::path(work) / ("run" + std::to_string(++runFolders));
    fs::create_directories(to, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(fromDir, error)) {
        if (entry.is_regular_file()) {
            fs::copy_file(entry.path(), to / entry.path().filename(), error);
        }
        // Checked per entry, since the next successful copy would clear the error.
        if (error) {
            return {};
        }
    }
    return error ? std::string() : to.string();
}

void DestroyPrefix() {
    // Makes a second call, or one without a prefix, do nothing.
    if (work.empty()) {
        return;
    }
    if (pid_t killer = Spawn({"wineserver", "-k"}, work)) {
        WaitExit(killer, 20);
    }
    // The server may still be writing after the kill, so its end is awaited before the folder
    // goes.
    if (pid_t waiter = Spawn({"wineserver", "-w"}, work)) {
        WaitExit(waiter, 20);
    }
    std::error_code error;
    fs::remove_all(work, error);
    work.clear();
}

} // namespace testwine
