// The first full picture of a model file: the demo, handed the file, against f3d, a general 3-D file
// viewer used only as a yardstick (not one of the program's dependencies), both under the preloaded
// picture_counter.c on an 800 x 600 window. A picture is "in full" when it differs from the picture the
// program has settled on in at most 1 % of its pixels, the overlay's rows left out: for the demo the
// settled picture is a still frame with every copy in full detail, so a first frame with copies in
// levels whose error is under a pixel counts and one with boxes does not; for f3d it is the one copy it
// shows. Both times run from exec to the return of that picture's swap.
#include "bench/process/first_picture.h"

#include "bench/spread.h"
#include "tests/support/x_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Figures = std::map<std::string, double>;

// The demo's overlay lines over the model take the top rows.
constexpr int kOverlayRows = 180;

long long Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

std::string Viewer() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        end = end == std::string::npos ? dirs.size() : end;
        const std::string candidate = dirs.substr(start, end - start) + "/f3d";
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return "";
}

// One run of `argv` in `model`'s directory until the counter ends it; empty on failure.
Figures Run(const std::vector<std::string>& argv, const std::string& display, const FirstPictureModel& model,
            const std::string& ready) {
    const std::string out = "/tmp/first_picture." + std::to_string(getpid()) + ".out";
    std::remove(out.c_str());
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(model.directory.c_str()) != 0) {
            _exit(126);
        }
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        setenv("DISPLAY", display.c_str(), 1);
        setenv("LD_PRELOAD", PICTURE_COUNTER, 1);
        setenv("PICTURE_COUNTER_OUT", out.c_str(), 1);
        setenv("PICTURE_COUNTER_SETTLE_MS", std::to_string(model.settleMs).c_str(), 1);
        setenv("PICTURE_COUNTER_SKIP_TOP", std::to_string(kOverlayRows).c_str(), 1);
        if (!ready.empty()) {
            setenv("PICTURE_COUNTER_READY", ready.c_str(), 1);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        setenv("PICTURE_COUNTER_START", std::to_string(Now()).c_str(), 1);
        execv(args[0], args.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(model.settleMs) +
                          std::chrono::minutes(1);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Figures figures;
    std::ifstream in(out);
    std::string item;
    while (in >> item) {
        const size_t equals = item.find('=');
        if (equals != std::string::npos) {
            figures[item.substr(0, equals)] = std::atof(item.c_str() + equals + 1);
        }
    }
    std::remove(out.c_str());
    return figures;
}

} // namespace

int CompareFirstPictures(const std::string& demo, const std::vector<FirstPictureModel>& models, int rounds,
                         const std::function<std::string(const std::string&)>& readyText) {
    const std::string viewer = Viewer();
    if (viewer.empty()) {
        std::printf("first full picture: f3d is not installed (apt-get install f3d); comparison skipped\n");
        return 0;
    }
    const std::vector<std::string> options = {"-screen", "0", "1280x1024x24", "+extension", "GLX"};
    const std::string displays[2] = {testx::StartOtherServer(options), testx::StartOtherServer(options)};
    if (displays[0].empty() || displays[1].empty()) {
        std::fprintf(stderr, "process_bench: no X server\n");
        return 1;
    }
    const char* labels[2] = {"demo", "f3d, one copy"};
    const std::vector<std::string> argv[2] = {{demo, "model.obj"},
                                              {viewer, "--resolution=800,600", "model.obj"}};
    for (const FirstPictureModel& model : models) {
        std::printf("\nfirst full picture, %s model (%s): %d rounds, alternating, settled by %d ms\n",
                    model.name.c_str(), model.directory.c_str(), rounds, model.settleMs);
        const std::string ready = readyText(model.directory + "/model.obj");
        std::vector<double> full[2], first[2], ratio;
        for (int round = 0; round < rounds; ++round) {
            Figures figures[2];
            for (int k = 0; k < 2; ++k) {
                const int which = round % 2 == 0 ? k : 1 - k;
                figures[which] = Run(argv[which], displays[which], model, which == 0 ? ready : "");
                if (figures[which].empty()) {
                    std::fprintf(stderr, "process_bench: %s gave no figures\n", labels[which]);
                    return 1;
                }
            }
            std::printf("  round %d:", round + 1);
            for (int k = 0; k < 2; ++k) {
                Figures& f = figures[k];
                std::printf("  %s full %.0f ms (picture %.0f of %.0f, %.2f %% differing; first swap %.0f ms, "
                            "settled %.0f ms, %.1f %% covered)",
                            labels[k], f["full_ms"], f["full_index"] + 1, f["pictures"],
                            100 * f["full_differing"], f["first_swap_ms"], f["settled_ms"],
                            100 * f["covered"]);
                full[k].push_back(f["full_ms"]);
                first[k].push_back(f["first_swap_ms"]);
            }
            ratio.push_back(figures[0]["full_ms"] / std::max(figures[1]["full_ms"], 1e-9));
            std::printf("\n");
            std::fflush(stdout);
        }
        for (int k = 0; k < 2; ++k) {
            const bench::Spread f = bench::Of(full[k]), s = bench::Of(first[k]);
            std::printf("  %-14s exec to first full picture %.0f ms [%.0f, %.0f], to first swap %.0f ms\n",
                        labels[k], f.median, f.low, f.high, s.median);
        }
        const bench::Spread r = bench::Of(ratio);
        std::printf("  demo over f3d: %.3f [%.3f, %.3f]\n", r.median, r.low, r.high);
        std::fflush(stdout);
    }
    return 0;
}
