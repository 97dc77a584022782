// Frames per second of the demo scene with the default model in an 800 x 600 window under Xvfb, against
// a bare loop of ours issuing the same OpenGL calls from precomputed data with no engine around them:
// the same clear, look-at, turn, shifts, per-leaf push/shift/colour/triangles/quad/pop, the same
// overlay list calls and raster positions, the same flush and swap. Both run in one process on one
// window. Their frame times wander by several per cent with the machine's load, more than the cost
// looked for, so the engine's cost is measured in short alternating blocks and reported as the median
// of the per-block ratios. The same way, the cost of the depth read a mouse input asks for: frames
// each after a double click over black, which reads one pixel's depth and moves nothing, against
// frames without input. Not measured here: start-up (app_startup_bench).
#include "app/app.h"
#include "bench/app/demo_window.h"
#include "engine/frame_timer.h"
#include "model/obj_model.h"
#include "resources/resource.h"
#include "tests/demo/bare_scene.h"
#include "tests/support/x_server.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

// Xlib's macros would clash with the benchmark library's names: X headers come last.
#include "platform/linux/x11_internal.h"

#include <GL/glx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

App theApp;

namespace {

char appTitle[100];
HWND mainWindow = nullptr;

// The demo's window, context, scene set-up and map, made as the program's start-up makes them.
bool StartDemo() {
    if (!testx::StartServer() || chdir(PELLUCOR_RUN_DIR) != 0) {
        return false;
    }
    mainWindow = bench::OpenDemoWindow(appTitle);
    if (!mainWindow) {
        return false;
    }
    if (!theApp.Create(mainWindow)) {
        return false;
    }
    theApp.Resize();
    World::Instance()->Init();
    return theApp.GetWidth() == demo::kWidth && theApp.GetHeight() == demo::kHeight;
}

// One pass of the program's main loop with no message waiting: the title, the timed frame.
void DemoFrame() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    SetWindowTextA(mainWindow, appTitle);
    FrameTimer::Instance()->FrameStart();
    theApp.Frame();
    FrameTimer::Instance()->FrameEnd();
}

// A frame after a double click on a black pixel of the start view: the depth read, and no move.
void PickedFrame() {
    theApp.FrameAt(demo::kWidth - 10, 10);
    DemoFrame();
}

// The overlay as the text renderer draws it, its runs and colours worked out once.
struct BareLine {
    struct Run {
        std::string bytes;
        const float* colourAfter; // the colour a code switches to after the run; null for the last run
    };
    int baseline;
    const float* startColour;
    std::vector<Run> runs;
};

const float kRed[4] = {1, 0, 0, 1}, kGreen[4] = {0, 1, 0, 1}, kYellow[4] = {1, 1, 0, 1};

std::vector<BareLine> BareOverlay(const Model& model) {
    const char* values[7] = {nullptr, "60.00", nullptr, nullptr, nullptr, nullptr, nullptr};
    std::string counts[4] = {std::to_string(model.GetObjectCount()), std::to_string(model.GetPointCount()),
                             std::to_string(model.GetFaceCount()), "256"};
    const char* labels[7] = {
        nullptr, "FPS: ", nullptr, "Objects: ", "Points: ", "Faces: ", "Rendered Copys: "};
    std::vector<BareLine> lines;
    // The colour left by the previous line (by the previous frame's last line for the first one).
    const float* current = kGreen;
    for (int i = 0; i < 7; ++i) {
        BareLine line{20 + 16 * i + 16, current, {}};
        if (!labels[i]) {
            line.runs = {{"", kYellow}, {i == 0 ? "Brakmoor" : "Model Info", nullptr}};
            current = kYellow;
        } else {
            std::string value = values[i] ? values[i] : counts[i - 3];
            line.runs = {{"", kRed}, {labels[i], kGreen}, {value, nullptr}};
            current = kGreen;
        }
        lines.push_back(line);
    }
    return lines;
}

void DrawOverlay(const std::vector<BareLine>& lines) {
    for (const BareLine& line : lines) {
        glPushAttrib(GL_LIST_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, demo::kWidth, demo::kHeight, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glColor4f(line.startColour[0], line.startColour[1], line.startColour[2], line.startColour[3]);
        glRasterPos4i(20, line.baseline, 0, 1);
        glListBase(1000);
        for (const BareLine::Run& run : line.runs) {
            glCallLists(static_cast<GLsizei>(run.bytes.size()), GL_UNSIGNED_BYTE, run.bytes.data());
            if (run.colourAfter) {
                const float* c = run.colourAfter;
                glColor4f(c[0], c[1], c[2], c[3]);
                GLfloat pos[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
                pos[1] = static_cast<GLfloat>(line.baseline);
                glRasterPos4fv(pos);
            }
        }
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glPopAttrib();
    }
}

struct Bare {
    demo::BareModel model;
    std::vector<BareLine> overlay;
    Display* display = nullptr;
    Window drawable = 0;
};

Bare* bare = nullptr;

void BareFrame() {
    demo::DrawScene(demo::DefaultLeaves(), bare->model, {});
    DrawOverlay(bare->overlay);
    glFlush();
    glXSwapBuffers(bare->display, bare->drawable);
}

bool Ready(benchmark::State& state) {
    if (!bare) {
        state.SkipWithError("the demo could not be started");
        return false;
    }
    return true;
}

void BM_DemoFrame(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    for (auto _ : state) {
        DemoFrame();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["copies"] = theApp.renderedCopies;
}

void BM_BareFrame(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    for (auto _ : state) {
        BareFrame();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(4);
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(4);

double Milliseconds(void (*frame)(), int frames) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        frame();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           frames;
}

double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * (values.size() - 1) + 0.5)];
}

// Blocks of a few frames of each loop in turn, the first loop alternating, compared block by block.
void CompareInBlocks() {
    constexpr int kBlocks = 240, kFrames = 5;
    std::vector<double> demoTimes, bareTimes, ratios;
    for (int b = 0; b < kBlocks; ++b) {
        double demoTime, bareTime;
        if (b % 2 == 0) {
            demoTime = Milliseconds(DemoFrame, kFrames);
            bareTime = Milliseconds(BareFrame, kFrames);
        } else {
            bareTime = Milliseconds(BareFrame, kFrames);
            demoTime = Milliseconds(DemoFrame, kFrames);
        }
        demoTimes.push_back(demoTime);
        bareTimes.push_back(bareTime);
        ratios.push_back(demoTime / bareTime);
    }
    double demo = Quantile(demoTimes, 0.5), bareTime = Quantile(bareTimes, 0.5);
    std::printf("\n%d blocks of %d frames each, alternating:\n", kBlocks, kFrames);
    std::printf("  demo frame   median %.3f ms (%.1f fps)\n", demo, 1000.0 / demo);
    std::printf("  bare calls   median %.3f ms (%.1f fps)\n", bareTime, 1000.0 / bareTime);
    std::printf("  engine cost  %+.2f %% (median of the block ratios; quartiles %+.2f %% and %+.2f %%)\n",
                (Quantile(ratios, 0.5) - 1.0) * 100.0, (Quantile(ratios, 0.25) - 1.0) * 100.0,
                (Quantile(ratios, 0.75) - 1.0) * 100.0);
}

void CompareDepthReadInBlocks() {
    constexpr int kBlocks = 240, kFrames = 5;
    std::vector<double> plainTimes, pickedTimes, ratios;
    for (int b = 0; b < kBlocks; ++b) {
        double plain, picked;
        if (b % 2 == 0) {
            plain = Milliseconds(DemoFrame, kFrames);
            picked = Milliseconds(PickedFrame, kFrames);
        } else {
            picked = Milliseconds(PickedFrame, kFrames);
            plain = Milliseconds(DemoFrame, kFrames);
        }
        plainTimes.push_back(plain);
        pickedTimes.push_back(picked);
        ratios.push_back(picked / plain);
    }
    const double plain = Quantile(plainTimes, 0.5), picked = Quantile(pickedTimes, 0.5);
    std::printf("\n%d blocks of %d frames each, alternating, the depth read:\n", kBlocks, kFrames);
    std::printf("  no input          median %.3f ms\n", plain);
    std::printf("  depth read        median %.3f ms (%+.3f ms)\n", picked, picked - plain);
    std::printf(
        "  depth read's cost %+.2f %% (median of the block ratios; quartiles %+.2f %% and %+.2f %%)\n",
        (Quantile(ratios, 0.5) - 1.0) * 100.0, (Quantile(ratios, 0.25) - 1.0) * 100.0,
        (Quantile(ratios, 0.75) - 1.0) * 100.0);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);

    if (StartDemo()) {
        ObjModel model;
        model.Load("model.obj");
        bare = new Bare{demo::BareModel::From(model), BareOverlay(model), x11Display(),
                        x11DrawableOf(theApp.GetDC())};
        // The first frames are slow while the driver's buffers settle.
        for (int i = 0; i < 20; ++i) {
            DemoFrame();
            BareFrame();
        }
    } else {
        std::fprintf(stderr, "app_frame_bench: the demo could not be started\n");
    }

    benchmark::RunSpecifiedBenchmarks();
    if (bare) {
        CompareInBlocks();
        CompareDepthReadInBlocks();
    }
    benchmark::Shutdown();
    return bare ? 0 : 1;
}
