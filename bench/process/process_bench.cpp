// The demo against the bare reference program as whole processes, each on an Xvfb of its own: frames
// per second counted at the buffer swap, page faults per frame, resident memory and the time from exec
// to the first swap, all measured by the same preloaded counter (swap_counter.c). The two run in
// alternating pairs, the order switching each pair, and every figure is given as demo / bare: the
// median of the per-pair ratios, with the range. Any two programs can be compared in the same way
// (`process_bench [--pairs N] [--frames N] [--env NAME=VALUE] [program-a program-b]`, e.g. a build of
// today's demo against an older one); --env applies to program a only. A figure, not a test.
#include "tests/support/x_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <signal.h>
#include <sstream>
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

// One run of `program` on `display` until the counter ends it; its figures, empty on failure.
Figures Run(const std::string& program, const std::string& display, int frames,
            const std::vector<std::string>& environment) {
    std::string out = "/tmp/process_bench." + std::to_string(getpid()) + ".out";
    std::remove(out.c_str());
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(PELLUCOR_RUN_DIR) != 0) {
            _exit(126);
        }
        setenv("DISPLAY", display.c_str(), 1);
        setenv("LD_PRELOAD", SWAP_COUNTER, 1);
        setenv("SWAP_COUNTER_OUT", out.c_str(), 1);
        setenv("SWAP_COUNTER_FRAMES", std::to_string(frames).c_str(), 1);
        for (const std::string& entry : environment) {
            putenv(const_cast<char*>(entry.c_str()));
        }
        setenv("SWAP_COUNTER_START", std::to_string(Now()).c_str(), 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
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
        size_t equals = item.find('=');
        if (equals != std::string::npos) {
            figures[item.substr(0, equals)] = std::atof(item.c_str() + equals + 1);
        }
    }
    std::remove(out.c_str());
    return figures;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    int pairs = 7, frames = 300;
    std::vector<std::string> environment, programs;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--pairs" && i + 1 < argc) {
            pairs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--frames" && i + 1 < argc) {
            frames = std::max(10, std::atoi(argv[++i]));
        } else if (arg == "--env" && i + 1 < argc) {
            environment.push_back(argv[++i]);
        } else {
            // The programs run from the working directory with the data files: resolve them first.
            char* resolved = realpath(argv[i], nullptr);
            programs.push_back(resolved ? resolved : arg);
            std::free(resolved);
        }
    }
    if (programs.empty()) {
        programs = {PELLUCOR_PROGRAM, BARE_PROGRAM};
    }
    if (programs.size() != 2) {
        std::fprintf(stderr, "usage: process_bench [--pairs N] [--frames N] [--env NAME=VALUE] [a b]\n");
        return 2;
    }
    std::string displays[2];
    for (std::string& display : displays) {
        display = testx::StartOtherServer({"-screen", "0", "1280x1024x24", "+extension", "GLX"});
        if (display.empty()) {
            std::fprintf(stderr, "process_bench: no X server\n");
            return 1;
        }
    }
    const char* names[] = {"fps", "faults_per_frame", "rss_kb", "first_swap_ms"};
    std::map<std::string, std::vector<double>> values[2], ratios;
    std::vector<double> rssDifference;
    std::printf("a = %s\nb = %s\n%d pairs of %d frames each (after 30 to warm up), alternating:\n",
                programs[0].c_str(), programs[1].c_str(), pairs, frames);
    for (int pair = 0; pair < pairs; ++pair) {
        Figures figures[2];
        for (int k = 0; k < 2; ++k) {
            int which = (pair % 2 == 0) ? k : 1 - k;
            figures[which] = Run(programs[which], displays[which], frames,
                                 which == 0 ? environment : std::vector<std::string>{});
            if (figures[which].empty()) {
                std::fprintf(stderr, "process_bench: %s gave no figures\n", programs[which].c_str());
                return 1;
            }
        }
        std::printf("  pair %d:", pair + 1);
        for (const char* name : names) {
            for (int k = 0; k < 2; ++k) {
                values[k][name].push_back(figures[k][name]);
            }
            ratios[name].push_back(figures[0][name] / std::max(figures[1][name], 1e-9));
            std::printf("  %s %.2f / %.2f", name, figures[0][name], figures[1][name]);
        }
        rssDifference.push_back((figures[0]["rss_kb"] - figures[1]["rss_kb"]) / 1024.0);
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("a / b, median of the pairs' ratios [lowest, highest]; medians of a and of b:\n");
    for (const char* name : names) {
        std::vector<double>& r = ratios[name];
        std::printf("  %-18s %6.3f  [%.3f, %.3f]   a %.2f  b %.2f\n", name, Median(r),
                    *std::min_element(r.begin(), r.end()), *std::max_element(r.begin(), r.end()),
                    Median(values[0][name]), Median(values[1][name]));
    }
    std::printf("  rss a - b          %+.1f MB (median)\n", Median(rssDifference));
    return 0;
}
