// Time from the start of a process to the demo's first frame presented, and what it is spent on. Each
// sample is a fresh process (this program run again), so that nothing is warm but the file cache:
// - "program" makes the start-up as the program does (window, Engine::Create with the scene set-up,
//   first resize, map, first frame) and notes when each step ends;
// - "parts" times the costly pieces one by one on a window of its own: the context alone, the font
//   (registering the font file and building the display lists), loading the model and building the map.
// The median of several samples of each is printed. A figure, not a test.
#include "app/app.h"
#include "bench/app/demo_window.h"
#include "engine/frame_timer.h"
#include "model/obj_model.h"
#include "resources/resource.h"
#include "tests/support/x_server.h"
#include "text/text_renderer.h"
#include "world/world.h"

#include "platform/linux/x11_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

App theApp;

namespace {

constexpr int kSamples = 9;

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

class BareEngine : public Engine {};

// Runs one sample; prints "name=milliseconds" pairs, the times since `start`.
int Child(const std::string& kind, double start) {
    double entered = Now();
    if (chdir(PELLUCOR_RUN_DIR) != 0) {
        return 1;
    }
    std::vector<std::pair<std::string, double>> marks = {{"exec", entered - start}};
    auto mark = [&](const char* name, double since) { marks.push_back({name, Now() - since}); };
    char title[100];
    double t = Now();
    HWND window = bench::OpenDemoWindow(title);
    if (!window) {
        return 1;
    }
    mark("window", t);
    if (kind == "program") {
        t = Now();
        if (!theApp.Create(window)) {
            return 1;
        }
        mark("create", t);
        t = Now();
        theApp.Resize();
        World::Instance()->Init();
        mark("resize_map", t);
        t = Now();
        SetWindowTextA(window, title);
        FrameTimer::Instance()->FrameStart();
        theApp.Frame();
        FrameTimer::Instance()->FrameEnd();
        glFinish();
        XSync(x11Display(), False);
        mark("first_frame", t);
        mark("total", start);
    } else {
        static BareEngine engine;
        t = Now();
        if (!engine.Create(window)) {
            return 1;
        }
        mark("context", t);
        t = Now();
        TextRenderer* text = TextRenderer::Instance();
        text->SetEngine(&engine);
        text->AddFontFile("AFTED___.TTF");
        text->BuildFont("Arial", 16, true, false, false, false);
        mark("font", t);
        t = Now();
        ObjModel model;
        model.Load("model.obj");
        mark("model", t);
        t = Now();
        World::Instance()->Init();
        mark("map", t);
    }
    for (const auto& [name, ms] : marks) {
        std::printf("%s=%.3f ", name.c_str(), ms);
    }
    std::printf("\n");
    std::fflush(stdout);
    // The X server and the driver are left to the process's end, as the program leaves them.
    _exit(0);
}

// Runs this program again as a sample of `kind`; its marks, empty on failure.
std::map<std::string, double> Sample(const std::string& kind) {
    int out[2];
    if (pipe(out) != 0) {
        return {};
    }
    std::string start = std::to_string(Now());
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl("/proc/self/exe", "app_startup_bench", ("--child=" + kind).c_str(), start.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::map<std::string, double> marks;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return marks;
    }
    size_t at = 0;
    while ((at = text.find('=', at)) != std::string::npos) {
        size_t begin = text.rfind(' ', at);
        begin = begin == std::string::npos ? 0 : begin + 1;
        marks[text.substr(begin, at - begin)] = std::atof(text.c_str() + at + 1);
        ++at;
    }
    return marks;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strncmp(argv[1], "--child=", 8) == 0) {
        return Child(argv[1] + 8, std::atof(argv[2]));
    }
    if (!testx::StartServer()) {
        std::fprintf(stderr, "app_startup_bench: no X server\n");
        return 1;
    }
    std::map<std::string, std::vector<double>> program, parts;
    for (int i = 0; i < kSamples; ++i) {
        for (auto& [kind, into] :
             {std::pair<const char*, decltype(program)*>{"program", &program}, {"parts", &parts}}) {
            std::map<std::string, double> marks = Sample(kind);
            if (marks.empty()) {
                std::fprintf(stderr, "app_startup_bench: a %s sample failed\n", kind);
                return 1;
            }
            for (const auto& [name, ms] : marks) {
                (*into)[name].push_back(ms);
            }
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("Start-up, median of %d fresh processes, milliseconds\n", kSamples);
    std::printf("  as the program starts:\n");
    for (const char* name : {"exec", "window", "create", "resize_map", "first_frame", "total"}) {
        std::printf("    %-12s %8.2f\n", name, median(program[name]));
    }
    std::printf("  piece by piece:\n");
    for (const char* name : {"exec", "window", "context", "font", "model", "map"}) {
        std::printf("    %-12s %8.2f\n", name, median(parts[name]));
    }
    std::printf("  exec: process start to main; create: context and scene set-up (font and model among it);\n"
                "  total: process start to the first frame presented.\n");
    return 0;
}
