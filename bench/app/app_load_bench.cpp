// A large model's load as a person meets it, whole processes under Xvfb and openbox: the time from the
// start to the first title that shows the load's progress, and from a close during the load to the
// process's exit. The model (about 1 GB by default) is written to a temporary folder as its model.obj
// for the run and removed after. The baseline of the same run: the default model, whose start
// shows the plain title, and a close with no load under way. Times are read by polling every 10 ms.
// A figure, not a test.
#include "tests/support/x_driver.h"
#include "tests/support/x_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr int kSamples = 5;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Blocks of 4000 positions and 2000 triangles, one object each, repeated up to `bytes`.
bool WriteModel(const std::string& path, long long bytes) {
    std::string block;
    char line[96];
    for (int i = 0; i < 1000; ++i) {
        const double x = i % 40 * 0.15, z = i / 40 * 0.15;
        std::snprintf(line, sizeof line, "v %.4f 0.0000 %.4f\nv %.4f 0.5000 %.4f\n", x, z, x + 0.1, z);
        block += line;
        std::snprintf(line, sizeof line, "v %.4f 0.0000 %.4f\nv %.4f 1.2500 %.4f\n", x, z + 0.1, x + 0.05,
                      z + 0.05);
        block += line;
    }
    for (int i = 0; i < 1000; ++i) {
        std::snprintf(line, sizeof line, "f %d %d %d\nf %d %d %d\n", 4 * i + 1, 4 * i + 2, 4 * i + 3,
                      4 * i + 2, 4 * i + 3, 4 * i + 4);
        block += line;
    }
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        return false;
    }
    bool ok = true;
    for (long long written = 0; ok && written < bytes; written += static_cast<long long>(block.size())) {
        ok = std::fwrite(block.data(), 1, block.size(), out) == block.size();
    }
    return std::fclose(out) == 0 && ok;
}

struct Sample {
    double toTitle = -1; // start to the wanted title
    double toExit = -1;  // close to exit
    double percent = -1; // the progress shown when the close was sent
};

// Starts the program in `dir`, waits (up to 2 s) for a title that `wanted` accepts, closes the window
// `closeAfter` later and times the exit.
Sample Run(const std::string& program, const std::string& dir, bool (*wanted)(const std::string&),
           milliseconds closeAfter) {
    Sample sample;
    testx::Program run;
    const Clock::time_point start = Clock::now();
    if (!run.Start(program, dir) || !run.WaitForWindow()) {
        return sample;
    }
    if (run.WaitForTitle(wanted, milliseconds(2000))) {
        sample.toTitle = Ms(Clock::now() - start);
    }
    std::this_thread::sleep_for(closeAfter);
    const std::string title = run.Title();
    if (title.find("Loading") != std::string::npos) {
        sample.percent = std::atof(title.c_str() + title.find("Loading") + 8);
    }
    const Clock::time_point closed = Clock::now();
    run.Close();
    if (run.WaitForExit(milliseconds(60000)) == 0) {
        sample.toExit = Ms(Clock::now() - closed);
    }
    return sample;
}

bool Loading(const std::string& title) {
    return title.rfind("Pellucor | Loading ", 0) == 0;
}
bool Plain(const std::string& title) {
    return title == "Pellucor";
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

// Usage: app_load_bench [MB [program]]; the program defaults to this build's (another, such as an older
// build, can be measured the same way: the large model is its working directory's model.obj).
int main(int argc, char** argv) {
    const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 1000;
    const std::string program = argc > 2 ? argv[2] : PELLUCOR_PROGRAM;
    if (!testx::StartWindowManager()) {
        std::fprintf(stderr, "no X server or window manager\n");
        return 1;
    }
    testx::TempDir small, large;
    if (!small.Copy(PELLUCOR_RUN_DIR "/model.obj") || !small.Copy(PELLUCOR_RUN_DIR "/AFTED___.TTF") ||
        !large.Copy(PELLUCOR_RUN_DIR "/AFTED___.TTF") ||
        !WriteModel(large.path() + "/model.obj", megabytes * 1000000)) {
        std::fprintf(stderr, "cannot lay out the working directories\n");
        return 1;
    }
    std::vector<double> baseTitle, baseExit, loadTitle, loadExit, percents;
    for (int i = 0; i < kSamples; ++i) {
        const Sample base = Run(program, small.path(), Plain, milliseconds(500));
        // The close comes 0.3 s after the progress first shows (or 2.3 s into the load without it).
        const Sample load = Run(program, large.path(), Loading, milliseconds(300));
        baseTitle.push_back(base.toTitle);
        baseExit.push_back(base.toExit);
        loadTitle.push_back(load.toTitle);
        loadExit.push_back(load.toExit);
        percents.push_back(load.percent);
    }
    std::printf("model: %lld MB; medians of %d samples, each a fresh process (-1: never)\n", megabytes,
                kSamples);
    std::printf(
        "start to first title: default model %8.1f ms (plain title), large model %8.1f ms (progress)\n",
        Median(baseTitle), Median(loadTitle));
    std::printf("close to exit: no load %8.1f ms, during the load %8.1f ms (at %.0f %% read), ratio %.2f\n",
                Median(baseExit), Median(loadExit), Median(percents), Median(loadExit) / Median(baseExit));
    return 0;
}
