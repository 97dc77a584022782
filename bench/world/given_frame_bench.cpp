// A handed-over model's frames drawn in one process into an 800 x 600 window under Xvfb, through the
// program's own GivenFrame: the levels of detail made as the loading thread makes them (timed), the
// first picture and the first in full detail after the hand-over, every part and level compiled, then
// frames with the camera turning about the start view's target a degree a
// frame (to and fro) and frames with it still. For each kind it prints the median time of a frame with
// its range, and how the copies of a moving frame were drawn: in full, simplified or as boxes. A
// figure, not a test: `given_frame_bench [--frames N] [--model 200k|1m|3m|FILE]`.
#include "app/app.h"
#include "app/given_frame.h"
#include "app/scene_view.h"
#include "bench/spread.h"
#include "model/model_levels.h"
#include "model/obj_model.h"
#include "platform/linux/heap_tuning.h"
#include "platform/platform.h"
#include "tests/support/gl_window.h"
#include "world/world.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>

App theApp;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Frames of `given` with the camera turning (`moving`) or still; each frame's time in ms, and the
// copies of each kind summed over the frames.
std::vector<double> Frames(GivenFrame& given, testx::GlWindow& window, bool moving, int count, int kinds[3]) {
    Camera camera;
    SetStartView(camera);
    std::vector<double> times;
    for (int f = 0; f < count; ++f) {
        if (moving) {
            camera.Orbit((f / 30) % 2 ? -1.0f : 1.0f, 0.0f);
        }
        const auto start = Clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        given.Begin(camera, moving, CopyLighting());
        while (!given.Step()) {
        }
        window.Swap();
        glFinish();
        given.Shown();
        times.push_back(Ms(Clock::now() - start));
        kinds[0] += given.Walk().Full();
        kinds[1] += given.Walk().Simplified();
        kinds[2] += given.Walk().Boxes();
    }
    return times;
}

} // namespace

long Faults() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

int main(int argc, char** argv) {
    // The allocator as the program sets it up for its frames.
    heap::TuneForFrames();
    int frames = 30;
    bool makeLevels = true;
    std::string file = GIVEN_1M_DIR "/model.obj";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--frames") {
            frames = std::max(2, std::atoi(value.c_str()));
        } else if (arg == "--levels") {
            makeLevels = value != "no";
        } else if (arg == "--model") {
            file = value == "200k" ? GIVEN_200K_DIR "/model.obj"
                   : value == "1m" ? GIVEN_1M_DIR "/model.obj"
                   : value == "3m" ? GIVEN_3M_DIR "/model.obj"
                                   : value;
        } else {
            std::fprintf(stderr, "usage: given_frame_bench [--frames N] [--model 200k|1m|3m|FILE]\n");
            return 2;
        }
    }
    testx::GlWindow window(800, 600);
    if (!window.ok()) {
        std::fprintf(stderr, "given_frame_bench: no GL context\n");
        return 1;
    }
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 800.0 / 600.0, 0.1, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    World::Instance()->Init();

    const auto loadStart = Clock::now();
    if (!theApp.model.Load(file.c_str())) {
        std::fprintf(stderr, "given_frame_bench: %s does not load\n", file.c_str());
        return 1;
    }
    const auto levelsStart = Clock::now();
    ModelLevels levels;
    if (makeLevels) {
        levels.Build(theApp.model);
    }
    const auto levelsEnd = Clock::now();
    std::printf("%s: %d triangles, loaded in %.0f ms, levels made in %.0f ms:", file.c_str(),
                theApp.model.GetFaceCount(), Ms(levelsStart - loadStart), Ms(levelsEnd - levelsStart));
    for (size_t l = 0; l < levels.Count(); ++l) {
        std::printf(" %zu triangles", levels.Triangles(l));
    }
    std::printf("\n");

    // The first pictures as the program's loop draws them, compiling a slice before each of its slices:
    // the first frame of the new scene, then the first in full detail.
    GivenFrame given;
    given.Show(theApp.model, true, std::move(levels));
    const auto shown = Clock::now();
    Camera start;
    SetStartView(start);
    std::vector<double> pictures;
    int kinds[3] = {0, 0, 0};
    while (pictures.size() < 2) {
        given.CompileSlice();
        if (!given.UnderWay()) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glLoadIdentity();
            given.Begin(start, false, CopyLighting());
        }
        if (given.Step()) {
            window.Swap();
            glFinish();
            given.Shown();
            pictures.push_back(Ms(Clock::now() - shown));
            if (pictures.size() == 1) {
                kinds[0] = given.Walk().Full();
                kinds[1] = given.Walk().Simplified();
                kinds[2] = given.Walk().Boxes();
            }
        }
    }
    std::printf(
        "after the hand-over: first picture at %.0f ms (copies in full %d, simplified %d, as boxes %d), "
        "first in full detail at %.0f ms\n",
        pictures[0], kinds[0], kinds[1], kinds[2], pictures[1]);
    const auto compileStart = Clock::now();
    while (given.Compiling()) {
        given.CompileSlice();
    }
    std::printf("compiled %.0f ms later\n", Ms(Clock::now() - compileStart));
    for (bool moving : {true, false}) {
        kinds[0] = kinds[1] = kinds[2] = 0;
        const long faults = Faults();
        const bench::Spread s = bench::Of(Frames(given, window, moving, frames, kinds));
        std::printf("page faults a frame %.0f; ", static_cast<double>(Faults() - faults) / frames);
        std::printf("%s: %d frames, %.1f ms a frame [%.1f, %.1f], %.2f fps; copies a frame in full %.1f, "
                    "simplified %.1f, as boxes %.1f\n",
                    moving ? "camera turning" : "camera still", frames, s.median, s.low, s.high,
                    1000.0 / s.median, kinds[0] / static_cast<double>(frames),
                    kinds[1] / static_cast<double>(frames), kinds[2] / static_cast<double>(frames));
    }
    return 0;
}
