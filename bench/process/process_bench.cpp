// The demo against the bare reference program as whole processes, each on an Xvfb of its own: frames
// per second counted at the buffer swap, page faults per frame, resident memory and the time from exec
// to the first swap and to the first frame that shows the model, all measured by the same preloaded
// counter (swap_counter.c). Two models: the default one, and a heavy one of a single object of about 72k
// triangles that make_model writes at build time. For each model four programs run in rounds, the order
// reversing each round: the demo, the bare program, the bare program under the demo's allocator thresholds
// (set through glibc's tunables), and the bare program drawing the model from a display list, the driver's
// floor. Every figure of a program is also given over the bare program's in the same round (and the demo's
// over the bare program's with the same allocator setting): the median of those ratios, with the range. Three
// more models, of about 200k, 1M and 3M triangles, are handed to the demo as a FILE, which it draws compiled
// and culled: the demo with the camera still and with it moving (arrow keys held through XTest), against the
// bare program's display-list floor with and without culling (the culled one, the true floor, last), counted
// from the first frame that shows the model. The heavy models' frames are few and slow: they are counted
// after a few to warm up, by when the heap has grown to its working size. --demo names another build of the
// demo to put in its place,
// --allocator-env NAME=VALUE the setting of the allocator reference when that build's differs; any two
// programs can be compared in the same way instead (`process_bench [--pairs N] [--frames N]
// [--big-frames N] [--big-warmup N] [--given-pairs N] [--given-frames N] [--given-warmup N]
// [--model default|big|200k|1m|3m]
// [--demo PATH] [--allocator-env NAME=VALUE] [--env NAME=VALUE] [program-a program-b]`, e.g. a build of
// today's demo against an older one); --env applies to the demo or to program a only. --wine measures
// the Windows build under Wine against a Win32 twin of the bare program instead (MeasureWine below).
// --first-picture N measures only the time to the first full picture of the models given as a FILE,
// against f3d's for one copy, in N rounds (first_picture.cpp). --load measures the frames during a load
// instead (load_frames.h): of the demo, or of the two programs given, by turns. A figure, not a test.
#include "bench/process/first_picture.h"
#include "bench/process/load_frames.h"
#include "bench/spread.h"
#include "platform/linux/heap_tuning.h"
#include "tests/support/x_server.h"
#include "tests/windows/wine_prefix.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

long long Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

using Figures = std::map<std::string, double>;

struct Program {
    std::string label;
    std::string path;
    std::vector<std::string> args;
    std::vector<std::string> environment; // NAME=VALUE
    std::string display;
    // Handed model.obj as its FILE, and with the camera panned by held arrow keys throughout.
    bool given = false;
    bool moving = false;
    int frames = 0;           // when not 0, counted in place of the model's
    std::string preload = {}; // the counter preloaded, when not SWAP_COUNTER
};

struct Model {
    std::string name;
    std::string directory; // the working directory, holding model.obj and the font file
    int warmup;
    int frames;
    // Shown to the demo as a FILE of the user's, measured against the bare program and its display-list
    // floor only, and counted from the first frame that shows the model (its face count in the overlay).
    bool given = false;
};

// The number of face lines of a model file, as the overlay prints it.
std::string FaceCount(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    long long faces = 0;
    while (std::getline(in, line)) {
        faces += line.size() > 1 && line[0] == 'f' && line[1] == ' ';
    }
    return std::to_string(faces);
}

// Holds Right, then Left, by turns of 20 ms each, on `display` until `running` says the program has
// ended: the camera pans to and fro over the same part of the map, by no more than half a unit a frame
// times the frames of one turn, so that even a fast program's view stays over the map.
void PanWhile(const std::string& display, const std::function<bool()>& running) {
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) {
        return;
    }
    const KeyCode keys[2] = {XKeysymToKeycode(dpy, XK_Right), XKeysymToKeycode(dpy, XK_Left)};
    for (int turn = 0; running(); turn ^= 1) {
        XTestFakeKeyEvent(dpy, keys[turn], True, CurrentTime);
        XFlush(dpy);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XTestFakeKeyEvent(dpy, keys[turn], False, CurrentTime);
        XFlush(dpy);
    }
    XCloseDisplay(dpy);
}

// One run of `program` in `model`'s directory until the counter ends it; its figures, empty on failure.
Figures Run(const Program& program, const Model& model) {
    std::string out = "/tmp/process_bench." + std::to_string(getpid()) + ".out";
    std::remove(out.c_str());
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(model.directory.c_str()) != 0) {
            _exit(126);
        }
        setenv("DISPLAY", program.display.c_str(), 1);
        setenv("LD_PRELOAD", program.preload.empty() ? SWAP_COUNTER : program.preload.c_str(), 1);
        setenv("SWAP_COUNTER_OUT", out.c_str(), 1);
        setenv("SWAP_COUNTER_WARMUP", std::to_string(model.warmup).c_str(), 1);
        setenv("SWAP_COUNTER_FRAMES", std::to_string(program.frames ? program.frames : model.frames).c_str(),
               1);
        if (model.given) {
            setenv("SWAP_COUNTER_READY", FaceCount(model.directory + "/model.obj").c_str(), 1);
        }
        for (const std::string& entry : program.environment) {
            putenv(const_cast<char*>(entry.c_str()));
        }
        std::vector<char*> argv = {const_cast<char*>(program.path.c_str())};
        for (const std::string& arg : program.args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        std::string given = "model.obj";
        if (program.given) {
            argv.push_back(given.data());
        }
        argv.push_back(nullptr);
        setenv("SWAP_COUNTER_START", std::to_string(Now()).c_str(), 1);
        execv(program.path.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    std::atomic<bool> ended = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(8);
    std::thread pan;
    if (program.moving) {
        pan = std::thread(PanWhile, program.display, [&ended] { return !ended; });
    }
    auto end = [&](bool killed) {
        ended = true;
        if (pan.joinable()) {
            pan.join();
        }
        return killed;
    };
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            end(true);
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    end(false);
    Figures figures;
    std::ifstream in(out);
    std::string item;
    while (in >> item) {
        size_t equals = item.find('=');
        if (equals != std::string::npos) {
            figures[item.substr(0, equals)] = std::atof(item.c_str() + equals + 1);
        }
    }
    std::remove(out.c_str());
    return figures;
}

const char* const kNames[] = {"fps", "faults_per_frame", "rss_kb", "first_swap_ms", "ready_ms"};

using Series = std::vector<std::map<std::string, std::vector<double>>>; // per program, per figure

// Program a's figures over program b's of the same round: median [lowest, highest].
void PrintRatios(const std::vector<Program>& programs, const Series& values, size_t a, size_t b) {
    std::printf("  %-28s over %-28s", programs[a].label.c_str(), programs[b].label.c_str());
    for (const char* name : {"fps", "first_swap_ms", "ready_ms", "rss_kb"}) {
        const std::vector<double>& top = values[a].at(name);
        const std::vector<double>& bottom = values[b].at(name);
        std::vector<double> r;
        for (size_t i = 0; i < top.size(); ++i) {
            r.push_back(top[i] / std::max(bottom[i], 1e-9));
        }
        std::printf("  %s %.3f [%.3f, %.3f]", name, bench::Median(r), *std::min_element(r.begin(), r.end()),
                    *std::max_element(r.begin(), r.end()));
    }
    std::printf("\n");
}

void Report(const std::vector<Program>& programs, const Series& values, bool allocatorPair) {
    std::printf("  %-28s %9s %14s %10s %15s %15s\n", "medians", "fps", "faults/frame", "rss MB",
                "first swap ms", "shown ms");
    for (size_t k = 0; k < programs.size(); ++k) {
        std::printf("  %-28s %9.3f %14.1f %10.1f %15.1f %15.1f\n", programs[k].label.c_str(),
                    bench::Median(values[k].at("fps")), bench::Median(values[k].at("faults_per_frame")),
                    bench::Median(values[k].at("rss_kb")) / 1024.0,
                    bench::Median(values[k].at("first_swap_ms")), bench::Median(values[k].at("ready_ms")));
    }
    std::printf("  ratios of the same round's figures, median [lowest, highest]:\n");
    size_t reference = programs.size() - 1;
    for (size_t k = 0; k < reference; ++k) {
        PrintRatios(programs, values, k, reference);
    }
    // The demo over the bare program with the same allocator setting.
    if (allocatorPair) {
        PrintRatios(programs, values, 0, 1);
    }
    std::fflush(stdout);
}

// Rounds of every program on one model; the last program is the reference of the ratios. The figures
// are kept in `kept` when given.
bool Measure(const std::vector<Program>& programs, const Model& model, int rounds, Series* kept = nullptr) {
    size_t n = programs.size();
    Series values(n);
    std::printf("\n%s model (%s): %d rounds of %d frames each (after %d to warm up), alternating\n",
                model.name.c_str(), model.directory.c_str(), rounds, model.frames, model.warmup);
    for (int round = 0; round < rounds; ++round) {
        std::vector<Figures> figures(n);
        for (size_t k = 0; k < n; ++k) {
            size_t which = round % 2 == 0 ? k : n - 1 - k;
            figures[which] = Run(programs[which], model);
            if (figures[which].empty()) {
                std::fprintf(stderr, "process_bench: %s gave no figures\n", programs[which].label.c_str());
                return false;
            }
        }
        std::printf("  round %d:", round + 1);
        for (size_t k = 0; k < n; ++k) {
            std::printf("  %s fps %.2f faults %.1f first %.0f ms", programs[k].label.c_str(),
                        figures[k]["fps"], figures[k]["faults_per_frame"], figures[k]["first_swap_ms"]);
            for (const char* name : kNames) {
                values[k][name].push_back(figures[k][name]);
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    Report(programs, values, !model.given && programs.size() == 4);
    if (kept) {
        *kept = values;
    }
    return true;
}

std::string Resolved(const char* path) {
    // The programs run from the model's directory: resolve them first.
    char* resolved = realpath(path, nullptr);
    std::string result = resolved ? resolved : path;
    std::free(resolved);
    return result;
}

// The demo, the bare program with and without the demo's allocator thresholds, and its display-list
// floor; the bare program last, as the reference.
std::vector<Program> DefaultPrograms() {
    std::string tunables =
        "GLIBC_TUNABLES=glibc.malloc.trim_threshold=" + std::to_string(heap::kTrimThreshold) +
        ":glibc.malloc.mmap_threshold=" + std::to_string(heap::kMmapThreshold);
    return {{"demo", PELLUCOR_PROGRAM, {}, {}, ""},
            {"bare, the demo's allocator", BARE_PROGRAM, {}, {tunables}, ""},
            {"bare, display list", BARE_PROGRAM, {"--display-list"}, {}, ""},
            {"bare", BARE_PROGRAM, {}, {}, ""}};
}

// For the models handed over as a FILE: the demo still and with its camera moving, the bare program's
// display-list floor and the same culled, the reference.
std::vector<Program> GivenPrograms(const std::vector<Program>& programs, const std::string& movingDisplay,
                                   const std::string& culledDisplay) {
    Program still = programs[0];
    still.given = true;
    Program moving = still;
    moving.label = "demo, camera moving";
    moving.display = movingDisplay;
    moving.moving = true;
    moving.frames = 20;
    Program culled = programs[2];
    culled.label = "bare, display list, culled";
    culled.args.push_back("--cull");
    culled.display = culledDisplay;
    return {still, moving, programs[2], culled};
}

struct Options {
    int rounds = 7, frames = 300, bigFrames = 5, bigWarmup = 5, givenRounds = 3, givenFrames = 3,
        givenWarmup = 2;
    bool wine = false;
    std::string only, demo = PELLUCOR_PROGRAM, allocator, exe = WINDOWS_EXE;
    int firstPictureRounds = 0; // --first-picture N: only the first full picture against f3d
    std::vector<std::string> environment, paths;
    bool load = false;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool value = i + 1 < argc;
        if (arg == "--pairs" && value) {
            o.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--frames" && value) {
            o.frames = std::max(10, std::atoi(argv[++i]));
        } else if (arg == "--big-frames" && value) {
            o.bigFrames = std::max(2, std::atoi(argv[++i]));
        } else if (arg == "--big-warmup" && value) {
            o.bigWarmup = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--given-pairs" && value) {
            o.givenRounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--given-frames" && value) {
            o.givenFrames = std::max(2, std::atoi(argv[++i]));
        } else if (arg == "--given-warmup" && value) {
            o.givenWarmup = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--first-picture" && value) {
            o.firstPictureRounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--model" && value) {
            o.only = argv[++i];
        } else if (arg == "--allocator-env" && value) {
            o.allocator = argv[++i];
        } else if (arg == "--demo" && value) {
            o.demo = Resolved(argv[++i]);
        } else if (arg == "--wine") {
            o.wine = true;
        } else if (arg == "--exe" && value) {
            o.exe = Resolved(argv[++i]);
        } else if (arg == "--load") {
            o.load = true;
        } else if (arg == "--env" && value) {
            o.environment.push_back(argv[++i]);
        } else {
            o.paths.push_back(Resolved(argv[i]));
        }
    }
    return o;
}

// The programs the options ask for; empty when they make no sense.
std::vector<Program> Programs(const Options& o) {
    if (o.paths.size() == 2) {
        return {{"a", o.paths[0], {}, o.environment, ""}, {"b", o.paths[1], {}, {}, ""}};
    }
    if (!o.paths.empty() || (o.only != "" && o.only != "default" && o.only != "big" && o.only != "200k" &&
                             o.only != "1m" && o.only != "3m")) {
        return {};
    }
    std::vector<Program> programs = DefaultPrograms();
    programs[0].path = o.demo;
    programs[0].environment = o.environment;
    if (!o.allocator.empty()) {
        programs[1].environment = {o.allocator};
    }
    return programs;
}

// An X server for each program; false when one cannot be started.
bool StartServers(std::vector<Program>& programs) {
    for (Program& program : programs) {
        program.display = testx::StartOtherServer({"-screen", "0", "1280x1024x24", "+extension", "GLX"});
        if (program.display.empty()) {
            std::fprintf(stderr, "process_bench: no X server\n");
            return false;
        }
        std::printf("%-28s %s", program.label.c_str(), program.path.c_str());
        for (const std::string& entry : program.args) {
            std::printf(" %s", entry.c_str());
        }
        for (const std::string& entry : program.environment) {
            std::printf("  (%s)", entry.c_str());
        }
        std::printf("\n");
    }
    return true;
}

// The Windows build under Wine against the bare program's Win32 twin (--wine): each a 32-bit process on
// a private prefix, counted by the 32-bit counter (wine_swap_counter.c); the native demo and bare program
// alongside in the same rounds; --exe names another build of the .exe. Returns the exit code.
Program UnderWine(const std::string& label, const char* exe, std::vector<std::string> args) {
    args.insert(args.begin(), exe);
    Program program{label, WINE_LOADER, args, {}, ""};
    program.preload = WINE_SWAP_COUNTER;
    return program;
}

// Whether the counter counts the twin's frames under Wine exactly: the twin ends itself after `frames`
// frames, so a counter asked for that many ends it first and one asked for one more never does.
bool WineCountHolds(const Program& twin, int frames) {
    Program limited = twin;
    limited.args.insert(limited.args.end(), {"--frames", std::to_string(frames)});
    const Model exact{"count", PELLUCOR_RUN_DIR, 1, frames - 1}, beyond{"count", PELLUCOR_RUN_DIR, 1, frames};
    const bool counted = !Run(limited, exact).empty(), overcounted = !Run(limited, beyond).empty();
    std::printf("swap count under Wine: the twin's %d frames %s\n", frames,
                counted && !overcounted ? "counted exactly"
                : overcounted           ? "counted as more"
                                        : "not all counted");
    return counted && !overcounted;
}

int MeasureWine(const Options& o) {
    for (const char* needed : {o.exe.c_str(), WINDOWS_BARE, WINE_SWAP_COUNTER}) {
        if (std::string(needed).empty() || access(needed, R_OK) != 0) {
            std::fprintf(stderr,
                         "process_bench: --wine needs the .exe (-DPELLUCOR_WINDOWS_EXE=), its build's "
                         "bare_demo_win32.exe and the 32-bit counter (gcc -m32); missing: %s\n",
                         needed);
            return 1;
        }
    }
    if (!testwine::CreatePrefix(120)) {
        return 1;
    }
    // One server for the prefix throughout, so that no run starts its own.
    for (const char* flag : {"-w", "-p"}) {
        if (pid_t server = testwine::Spawn({"wineserver", flag}, testwine::WorkFolder())) {
            testwine::WaitExit(server, 20);
        }
    }
    std::vector<Program> programs = {UnderWine(".exe under Wine", o.exe.c_str(), {}),
                                     {"demo", o.demo, {}, o.environment, ""},
                                     {"bare", BARE_PROGRAM, {}, {}, ""},
                                     UnderWine("bare twin under Wine", WINDOWS_BARE, {})};
    int code = StartServers(programs) && WineCountHolds(programs[3], 40) ? 0 : 1;
    const Model models[] = {{"default", PELLUCOR_RUN_DIR, 30, o.frames},
                            {"200k", GIVEN_200K_DIR, o.givenWarmup, o.givenFrames, true}};
    for (const Model& model : models) {
        if (code != 0 || (!o.only.empty() && o.only != model.name)) {
            continue;
        }
        std::vector<Program> measured = programs;
        if (model.given) {
            measured[0].given = measured[1].given = true;
            for (size_t k : {2, 3}) {
                measured[k].label += ", display list, culled";
                measured[k].args.insert(measured[k].args.end(), {"--display-list", "--cull"});
            }
        }
        Series values;
        if (!Measure(measured, model, model.given ? o.givenRounds : o.rounds, &values)) {
            code = 1;
            continue;
        }
        std::printf("  and:\n");
        if (model.given) {
            PrintRatios(measured, values, 0, 1);
        }
        PrintRatios(measured, values, 3, 2);
        PrintRatios(measured, values, 1, 2);
        std::fflush(stdout);
    }
    testwine::DestroyPrefix();
    return code;
}

} // namespace

// The first full picture of the 200k, 1M and 3M models (or the one --model names).
static int FirstPictures(const Options& o) {
    const std::vector<FirstPictureModel> all = {
        {"200k", GIVEN_200K_DIR, 10000}, {"1m", GIVEN_1M_DIR, 20000}, {"3m", GIVEN_3M_DIR, 40000}};
    std::vector<FirstPictureModel> models;
    for (const FirstPictureModel& model : all) {
        if (o.only.empty() || o.only == model.name) {
            models.push_back(model);
        }
    }
    return CompareFirstPictures(o.demo, models, o.firstPictureRounds, FaceCount);
}

int main(int argc, char** argv) {
    Options o = Parse(argc, argv);
    if (o.wine) {
        return MeasureWine(o);
    }
    if (o.firstPictureRounds > 0) {
        return FirstPictures(o);
    }
    if (o.load) {
        return MeasureFramesDuringLoad(o.paths.size() == 2 ? o.paths : std::vector<std::string>{o.demo},
                                       o.environment, o.givenRounds);
    }
    std::vector<Program> programs = Programs(o);
    if (programs.empty()) {
        std::fprintf(
            stderr,
            "usage: process_bench [--pairs N] [--frames N] [--big-frames N] [--big-warmup N] "
            "[--given-pairs N] [--given-frames N] [--given-warmup N] [--model default|big|200k|1m|3m] "
            "[--demo PATH] [--first-picture N] "
            "[--allocator-env NAME=VALUE] [--env NAME=VALUE] [--wine [--exe PATH]] [a b]\n"
            "       process_bench --load [--given-pairs N] [--demo PATH] [--env NAME=VALUE] [a b]\n");
        return 2;
    }
    const bool givenToo =
        programs.size() == 4 && (o.only.empty() || o.only == "200k" || o.only == "1m" || o.only == "3m");
    std::vector<Program> moving = {
        {"demo, camera moving", o.demo, {}, o.environment, ""},
        {"bare, display list, culled", BARE_PROGRAM, {"--display-list", "--cull"}, {}, ""}};
    if (!StartServers(programs) || (givenToo && !StartServers(moving))) {
        return 1;
    }
    const Model models[] = {{"default", PELLUCOR_RUN_DIR, 30, o.frames},
                            {"big", BIG_MODEL_DIR, o.bigWarmup, o.bigFrames},
                            {"200k", GIVEN_200K_DIR, o.givenWarmup, o.givenFrames, true},
                            {"1m", GIVEN_1M_DIR, o.givenWarmup, o.givenFrames, true},
                            {"3m", GIVEN_3M_DIR, o.givenWarmup, o.givenFrames, true}};
    for (const Model& model : models) {
        if (!o.only.empty() && o.only != model.name) {
            continue;
        }
        if (model.given && !givenToo) {
            continue;
        }
        const std::vector<Program> measured =
            model.given ? GivenPrograms(programs, moving[0].display, moving[1].display) : programs;
        if (!Measure(measured, model, model.given ? o.givenRounds : o.rounds)) {
            return 1;
        }
    }
    return 0;
}
