// Slices and budgets of a handed-over model's frame. A frame for a moving camera, or the first for a
// scene, draws copies in the levels of detail that fit on screen, the copies left in the coarsest level
// once its time is spent and as boxes once a quarter more is; with the camera still, the next frames
// draw every copy in full, the picture on screen staying until one is. During such a full frame the
// input is looked at every slice: a move, a camera moved by other input, a new model or a new
// projection drops it for a new one, so that the picture follows the input however long a full frame
// takes.
#include "app/given_frame.h"

#include "app/scene_view.h"
#include "platform/heap.h"
#include "world/world.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace {

// A frame is drawn in slices of about this long, the window's messages between them, and a model is
// compiled in steps of the same length. While the camera moves, a frame draws copies nearest first, each
// in the level that fits, for the first time given, and the rest in the coarsest level (or as boxes);
// the first frame of a new model or projection does so too after the second, so that a small model is
// shown in full at once and a large one is shown whole before its full frame is done.
constexpr std::chrono::milliseconds kSlice(30);
constexpr std::chrono::milliseconds kMovingBudget(120);
constexpr std::chrono::milliseconds kNewSceneBudget(400);

// Display lists draw fastest, and may take a quarter of the machine's memory, never less than the fixed
// bound; in a 32-bit process, whose address space the faces and the driver share, no more than 768 MiB.
// Past that the model is drawn from vertex arrays.
size_t ListBound() {
    const unsigned long long quarter = heap::PhysicalMemory() / 4;
    const unsigned long long most = sizeof(void*) < 8 ? 768ull << 20 : quarter;
    return static_cast<size_t>(
        std::max<unsigned long long>(CompiledModel::kByteLimit, std::min(quarter, most)));
}

bool Same(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

void GivenFrame::Show(Model& shown, bool given, ModelLevels made) {
    compiled.Release();
    levels.Release();
    model = &shown;
    facesFreed = false;
    drawing = given;
    compiling = drawing &&
                compiled.Build(shown, CompiledModel::DisplayLists, ListBound()) != CompiledModel::Immediate;
    if (drawing) {
        compiled.MakeTextures(shown.images);
        levels = std::move(made);
        levels.Attach(shown);
    }
    compilingLevels = drawing && levels.Count() > 0;
    ++scene;
}

// The levels first: they are what a moving frame draws.
void GivenFrame::CompileSlice() {
    const auto deadline = LeafWalk::Clock::now() + kSlice;
    if (compilingLevels) {
        compilingLevels = !levels.CompileStep(deadline);
    }
    if (compiling && !compilingLevels && LeafWalk::Clock::now() < deadline) {
        compiling = !compiled.CompileStep(deadline);
        // The levels' own copies and the driver's compile buffers are free now.
        if (!compiling) {
            FreeFaces();
            heap::CompileDone();
        }
    }
}

// The counts, transforms, materials and boxes stay: the frame and the overlay read nothing else.
void GivenFrame::FreeFaces() {
    if (compiled.GetKind() != CompiledModel::DisplayLists) {
        return;
    }
    size_t bytes = 0;
    for (const ModelObject& object : model->objects) {
        bytes += object.faces.capacity() * sizeof(Face);
    }
    if (bytes <= freedFaceBytes) {
        return;
    }
    for (ModelObject& object : model->objects) {
        std::vector<Face>().swap(object.faces);
    }
    facesFreed = true;
}

bool GivenFrame::ViewMovedFrom(const Camera& camera) const {
    return !Same(camera.eye, frameCamera.eye) || !Same(camera.target, frameCamera.target) ||
           !Same(camera.up, frameCamera.up);
}

void GivenFrame::Begin(const Camera& camera, bool moving, const CopyLighting& lighting) {
    const bool newScene = shownScene != scene;
    underWay = true;
    budgeted = moving || newScene;
    budget = moving ? kMovingBudget : kNewSceneBudget;
    drawn = LeafWalk::Clock::duration::zero();
    frameCamera = camera;
    frameScene = scene;
    ApplySceneView(camera);
    World* world = World::Instance();
    world->ApplyOrigin();
    walk.Begin(*world, compiled, budgeted, lighting, budgeted ? &levels : nullptr);
}

bool GivenFrame::Step() {
    const auto sliceStart = LeafWalk::Clock::now();
    LeafWalk::Fallback fallback = LeafWalk::Fallback::None;
    if (budgeted && drawn >= budget + budget / 4) {
        fallback = LeafWalk::Fallback::Boxes;
    } else if (budgeted && drawn >= budget) {
        fallback = LeafWalk::Fallback::Coarsest;
    }
    const bool done = walk.Step(sliceStart + kSlice, fallback);
    drawn += LeafWalk::Clock::now() - sliceStart;
    return done;
}

void GivenFrame::Shown() {
    underWay = false;
    shownScene = frameScene;
}
