/*
 * Starts Xvfb and openbox as child processes when a test first needs them, and keeps them for the
 * rest of the test process. StartServer runs the main server once and puts its name in DISPLAY;
 * StartWindowManager builds on it, while StartOtherServer adds separate servers and leaves DISPLAY
 * alone. The pids and the name live in file-level variables without a lock, so these calls belong
 * on one thread. Exit handlers stop the children at a normal end, and a parent-death signal covers
 * a crash.
 */
#include "tests/support/x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testx {
namespace {

pid_t serverPid = 0;
pid_t wmPid = 0;
std::string display;

// Asks with SIGTERM and polls for up to 100 x 20 ms, about 2 seconds, before it uses SIGKILL.
// Setting the pid to 0 makes a second call do nothing.
void Stop(pid_t* pid) {
    if (*pid > 0) {
        kill(*pid, SIGTERM);
        for (int i = 0; i < 100 && waitpid(*pid, nullptr, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(*pid, SIGKILL);
        waitpid(*pid, nullptr, WNOHANG);
        *pid = 0;
    }
}

void StopAll() {
    // The window manager is a client of the server, so it goes first.
    Stop(&wmPid);
    Stop(&serverPid);
}

// The child keeps only descriptors 0 to 2 and `keepFd`; -1 matches none, so all the others up to
// 255 are closed.
pid_t Spawn(const char* const argv[], int keepFd) {
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        // A test that crashes or is killed by ctest's timeout must not leave its server behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between the fork and prctl, the death signal would never come; a
        // changed parent pid reveals that.
        if (getppid() != parent) {
            _exit(1);
        }
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        if (!getenv("PELLUCOR_TEST_XLOG")) {
            dup2(devnull, 2);
        }
        for (int fd = 3; fd < 256; ++fd) {
            if (fd != keepFd) {
                close(fd);
            }
        }
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    return pid;
}

// Tests read windows of other processes, which may be gone by the time a request arrives: such a
// request fails like an empty read instead of ending the test process.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Starts Xvfb with `options` after its -displayfd; its pid and ":N", or 0 and empty when it fails.
std::pair<pid_t, std::string> StartXvfb(const std::vector<std::string>& options) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {0, ""};
    }
    std::string fdText = std::to_string(fds[1]);
    std::vector<const char*> argv = {"Xvfb", "-displayfd", fdText.c_str()};
    for (const std::string& option : options) {
        argv.push_back(option.c_str());
    }
    argv.push_back(nullptr);
    pid_t pid = Spawn(argv.data(), fds[1]);
    // With the parent's copy of the write end closed, a server that dies early ends the pipe and
    // read returns 0, instead of the loop waiting out its 20 seconds.
    close(fds[1]);
    if (pid <= 0) {
        close(fds[0]);
        return {0, ""};
    }

    std::string number;
    pollfd pfd = {fds[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&pfd, 1, 100) > 0) {
            char c;
            ssize_t n = read(fds[0], &c, 1);
            // The server writes its display number and a newline once it is ready: "99" and a
            // newline become ":99". End of file or an error stops the loop too, and an empty
            // number then counts as failure.
            if (n <= 0 || c == '\n') {
                break;
            }
            number += c;
        }
    }
    close(fds[0]);
    if (number.empty()) {
        std::fprintf(stderr, "Xvfb: failed to start\n");
        Stop(&pid);
        return {0, ""};
    }
    return {pid, ":" + number};
}

std::vector<pid_t> extraPids;

void StopExtra() {
    for (pid_t& pid : extraPids) {
        Stop(&pid);
    }
}

} // namespace

bool StartServer() {
    // A filled name doubles as the mark that the server runs. It is set only on success, so a
    // failed start can be tried again.
    if (!display.empty()) {
        return true;
    }
    auto [pid, name] =
        StartXvfb({"-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset", "+extension", "GLX"});
    if (pid <= 0) {
        return false;
    }
    serverPid = pid;
    std::atexit(StopAll);
    display = name;
    // Programs started later inherit this, and XOpenDisplay(nullptr) in the tests finds the same
    // server.
    setenv("DISPLAY", display.c_str(), 1);
    XSetErrorHandler(IgnoreXError);
    return true;
}

// Returns the new server's name, or an empty string on failure. Each call starts another server.
std::string StartOtherServer(const std::vector<std::string>& options) {
    std::vector<std::string> all = options;
    for (const char* option : {"-nolisten", "tcp", "-noreset"}) {
        all.push_back(option);
    }
    auto [pid, name] = StartXvfb(all);
    if (pid > 0) {
        // Registers the handler with the first server only, as it walks the whole list.
        if (extraPids.empty()) {
            std::atexit(StopExtra);
        }
        extraPids.push_back(pid);
    }
    return name;
}

bool StartWindowManager() {
    if (!StartServer()) {
        return false;
    }
    if (wmPid > 0) {
        return true;
    }
    const char* argv[] = {"openbox", "--sm-disable", nullptr};
    wmPid = Spawn(argv, -1);
    if (wmPid <= 0) {
        return false;
    }
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) {
        return false;
    }
    Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    bool ready = false;
    // Looks up to 200 times with 50 ms between, about 10 seconds. The property shows that the
    // manager has announced itself; SyncWindowManager waits until it also answers requests.
    for (int i = 0; i < 200 && !ready; ++i) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &after, &data) == Success &&
            count == 1) {
            ready = true;
        }
        if (data) {
            XFree(data);
        }
        if (!ready) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    XCloseDisplay(dpy);
    if (!ready) {
        std::fprintf(stderr, "openbox: window manager did not start\n");
    }
    return ready;
}

// Empty until StartServer has succeeded.
std::string DisplayName() {
    return display;
}

} // namespace testx
