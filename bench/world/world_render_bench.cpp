// World::Render with an empty model into a real GL context (Xvfb + Mesa): the cost per leaf, set
// against a frame that only clears and finishes. The window is small so that filling the quads
// weighs little next to issuing them. The view frames the 100 x 100 map; of larger maps most leaves
// fall outside it and are clipped.
#include "app/app.h"
#include "engine/camera.h"
#include "platform/platform.h"
#include "tests/support/gl_window.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cstdint>

App theApp;

namespace {

void Frame(bool drawWorld) {
    static Camera camera;
    camera.Set(Vec3(0, 0, 0), Vec3(0, 160, 30), Vec3(0, 1, 0));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    camera.Apply();
    if (drawWorld) {
        theApp.renderedCopies = 0;
        World::Instance()->Render();
    }
    glFinish();
}

// Never destroyed: the test X server goes away at exit before any static destructor could run.
testx::GlWindow* Window() {
    static testx::GlWindow* window = nullptr;
    if (!window) {
        window = new testx::GlWindow(32, 32);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 0.1, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        // The first frames are several times slower while the driver's and the allocator's buffers
        // settle; a few large frames bring it to the steady state a running program sees.
        const int items[] = {1, 0};
        World::Instance()->Generate(1600, 1600, items);
        for (int i = 0; i < 5; ++i) {
            Frame(true);
        }
    }
    return window;
}

void BM_EmptyFrame(benchmark::State& state) {
    if (!Window()->ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        Frame(false);
    }
}

void BM_Render(benchmark::State& state) {
    if (!Window()->ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    const auto side = static_cast<uint16_t>(state.range(0));
    const int items[] = {1, 0};
    World::Instance()->Generate(side, side, items);
    for (auto _ : state) {
        Frame(true);
    }
    state.counters["leaves"] = theApp.renderedCopies;
    // Seconds per leaf, the clear and finish included.
    state.counters["t_per_leaf"] = benchmark::Counter(
        theApp.renderedCopies, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_EmptyFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Render)->UseRealTime()->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Arg(1600)->Unit(
    benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
