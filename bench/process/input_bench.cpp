// How long the demo takes to answer input while it shows a heavy model, as a person and a window manager
// meet it: a _NET_WM_PING's answer, Draw FPS toggled from the keyboard (Alt+O, Return) until the title
// shows the change, and a close (WM_DELETE_WINDOW, as the close box sends it) until the process has
// exited. The models are those of process_bench, handed over as a FILE (about 200k and 1M triangles),
// and the default model with no FILE as the baseline of the same run. Each program runs on the test X
// server with no window manager, which lets this program send the pings itself. A figure, not a test.
#include "tests/support/x_driver.h"
#include "tests/support/x_server.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// What a window manager sends on a click of the close box.
void SendDelete(Display* dpy, unsigned long window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, window, False, NoEventMask, &event);
    XFlush(dpy);
}

// Sends one ping to `window` and waits for its answer on the root window; -1 when none comes in 20 s.
double Ping(Display* dpy, unsigned long window, unsigned long stamp) {
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = static_cast<long>(stamp);
    event.xclient.data.l[2] = static_cast<long>(window);
    const auto start = Clock::now();
    XSendEvent(dpy, window, False, NoEventMask, &event);
    XFlush(dpy);
    while (Clock::now() - start < std::chrono::seconds(20)) {
        while (XPending(dpy) > 0) {
            XEvent reply;
            XNextEvent(dpy, &reply);
            if (reply.type == ClientMessage && static_cast<Atom>(reply.xclient.data.l[0]) == ping &&
                static_cast<unsigned long>(reply.xclient.data.l[1]) == stamp) {
                return Ms(Clock::now() - start);
            }
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    return -1;
}

struct Figures {
    std::vector<double> pings, toggles, closes;
};

void Print(const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    if (values.empty()) {
        std::printf("    %-22s none\n", what);
        return;
    }
    std::printf("    %-22s median %8.1f ms  max %8.1f ms  (%zu)\n", what, values[values.size() / 2],
                values.back(), values.size());
}

// One run: start, wait until the model is shown and frames of it run, then the measures.
bool Measure(const std::string& directory, bool given, Figures& figures) {
    testx::Program program;
    if (!program.Start(PELLUCOR_PROGRAM, directory, {},
                       given ? std::vector<std::string>{"model.obj"} : std::vector<std::string>{}) ||
        !program.WaitForWindow()) {
        std::fprintf(stderr, "input_bench: the program did not start\n");
        return false;
    }
    // The load shows its progress in the title after 0.2 s; once the plain title is back the model
    // is shown, and a few seconds more let its first frames run.
    std::this_thread::sleep_for(milliseconds(500));
    program.WaitForTitle([](const std::string& t) { return t == "Pellucor"; }, milliseconds(120000));
    std::this_thread::sleep_for(milliseconds(3000));

    Display* dpy = XOpenDisplay(testx::DisplayName().c_str());
    if (!dpy) {
        return false;
    }
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    for (int i = 0; i < 10; ++i) {
        figures.pings.push_back(Ping(dpy, program.window(), 1000 + i));
        std::this_thread::sleep_for(milliseconds(137));
    }

    for (int i = 0; i < 4; ++i) {
        const bool on = i % 2 == 0;
        const auto start = Clock::now();
        program.Tap(XK_o, {XK_Alt_L});
        program.Tap(XK_Return);
        const bool shown = program.WaitForTitle(
            [on](const std::string& t) { return (t.find("FPS:") != std::string::npos) == on; },
            milliseconds(60000));
        figures.toggles.push_back(shown ? Ms(Clock::now() - start) : -1);
        std::this_thread::sleep_for(milliseconds(300));
    }

    const auto start = Clock::now();
    SendDelete(dpy, program.window());
    const int code = program.WaitForExit(milliseconds(60000));
    figures.closes.push_back(code == 0 ? Ms(Clock::now() - start) : -1);
    XCloseDisplay(dpy);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const struct {
        const char* name;
        std::string directory;
        bool given;
    } models[] = {{"default model, no FILE", PELLUCOR_RUN_DIR, false},
                  {"200k triangles as FILE", GIVEN_200K_DIR, true},
                  {"1M triangles as FILE", GIVEN_1M_DIR, true}};
    for (const auto& model : models) {
        Figures figures;
        for (int round = 0; round < rounds; ++round) {
            if (!Measure(model.directory, model.given, figures)) {
                return 1;
            }
        }
        std::printf("%s (%s), %d runs:\n", model.name, model.directory.c_str(), rounds);
        Print("ping answered", figures.pings);
        Print("Draw FPS in the title", figures.toggles);
        Print("close to exit", figures.closes);
        std::fflush(stdout);
    }
    return 0;
}
