// The demo's start (GL state, font, first model), the loading and showing of models, the projection and
// the frame of the demo's own walk. The handed-over model's frame (given_frame), the overlay, the scene's
// view, the mouse's control of the camera and the copies' lighting have units of their own.
#include "app/app.h"

#include "app/model_fit.h"
#include "app/overlay.h"
#include "app/scene_view.h"

#include "engine/colour.h"
#include "platform/heap.h"
#include "platform/program_environment.h"
#include "platform/report_error.h"
#include "text/text_renderer.h"
#include "world/world.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

const char* const kFontFile = "AFTED___.TTF";
// A model that loads within this time is in place when OnInit returns, as if loaded right there; so is
// a small one (or one whose size is not known yet) that a busy machine reads within the longer time, so
// that the first frame draws it. A read that stalls holds the first frame no longer than that.
constexpr std::chrono::milliseconds kStartupLoadWait(100);
constexpr std::chrono::milliseconds kSmallModelWait(1000);
constexpr unsigned long long kSmallModelBytes = 4ull << 20;
// A load shows its progress in the title once it has run this long.
constexpr std::chrono::milliseconds kProgressDelay(200);
// The title says which axis is up for this long after U.
constexpr std::chrono::milliseconds kUpNoteTime(3000);
// A point this near a copy's box (in map units) is on that copy.
constexpr float kCopyReach = 0.05f;
// The overlay's line is shorter than stderr's: a long name gives up its middle before the reason would
// run off the window.
constexpr std::size_t kNoteNameRoom = 60;

std::string OverlayNote(const std::string& fileName, const std::string& text) {
    return ShownName(fileName.c_str(), kNoteNameRoom) + ": " + text;
}

} // namespace

App::App() : renderedCopies(0) {
    mouseScene.copyAt = [this](const Vec3& point, Vec3 corners[8]) { return CopyAt(point, corners); };
    mouseScene.nearestOnMap = [](const Vec3& point) {
        const MapNode& root = World::Instance()->root;
        const Vec3 map = MapFromScene(point);
        return SceneFromMap(
            Vec3(std::clamp(map.x, static_cast<float>(root.x), static_cast<float>(root.x + root.width)), 0.0f,
                 std::clamp(map.z, static_cast<float>(root.y), static_cast<float>(root.y + root.height))));
    };
}

App::~App() {}

void App::OnInit() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.4f);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);

    TextRenderer* text = TextRenderer::Instance();
    text->SetEngine(this);
    // The demo runs on without either file, but says which one it went without and why. A slow read
    // is waited for with the window answering the window manager.
    const auto keepLive = [] {
        MSG waiting;
        PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE);
    };
    if (!text->AddFontFile(DataFilePath(kFontFile), keepLive)) {
        ReportError(kFontFile, "%s", text->FontFileError());
    }
    text->BuildFont("Arial", 16, true, false, false, false);
    text->SetColour('1', Colour(1.0f, 0.0f, 0.0f));
    text->SetColour('2', Colour(0.0f, 1.0f, 0.0f));
    text->SetColour('3', Colour(0.0f, 0.0f, 1.0f));
    text->SetColour('4', Colour(1.0f, 1.0f, 0.0f));
    text->SetColour('!', Colour(0.74f, 0.74f, 0.74f));
    text->SetColour('0', Colour(1.0f, 1.0f, 1.0f));

    SetStartView(camera[0]);

    lighting.SetUp();
    if (options.materials && options.shade) {
        // A material's Ks shows in a highlight; the leaf's colours have no specular part.
        const GLfloat highlight[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        glLightfv(GL_LIGHT0, GL_SPECULAR, highlight);
    }
    loader.SetNormals(options.shade);
    loader.SetMaterials(options.materials);
    StartLoad(modelFile, modelGiven);
    WaitForFirstModel();
    PollModel();
}

// Past the first moments the window is kept live: peeking serves the window manager's checks that it
// answers, and a message waiting (a close, a key) is the user's, which the main loop takes at once.
void App::WaitForFirstModel() {
    const auto start = std::chrono::steady_clock::now();
    while (loader.Busy() && !loader.WaitDone(std::chrono::milliseconds(5))) {
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited < kStartupLoadWait) {
            continue;
        }
        MSG waiting;
        if (waited >= kSmallModelWait || loader.FileSize() > kSmallModelBytes ||
            PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE)) {
            return;
        }
    }
}

void App::SetModelFile(const std::string& fileName, const ModelOptions& options_) {
    modelFile = fileName;
    options = options_;
    lighting = CopyLighting(options.shade);
}

void App::BeginModelCopy() const {
    lighting.BeginCopy();
}

void App::EndModelCopy() const {
    lighting.EndCopy();
}

void App::OpenModel(const std::string& fileName) {
    StartLoad(fileName, true);
}

void App::StartLoad(const std::string& fileName, bool given) {
    loadGiven = given;
    ++loadsStarted;
    // Only a handed-over model is drawn in levels of detail, and only its load gives way to the frames:
    // the default model's load at start is as it always was.
    loader.SetLevels(given);
    loader.SetBehind(given);
    loader.Start(fileName);
}

// A load can succeed and still have a reason to report: a read error part way, the model read so far
// kept; and faces it dropped, on a line of their own. A file the user named or dropped that shows
// nothing also says so on the overlay.
void App::PollModel() {
    if (!loader.Busy() || !loader.WaitDone(std::chrono::milliseconds(0))) {
        return;
    }
    std::string fileName, reason;
    std::vector<std::string> notes;
    std::vector<std::pair<std::string, std::string>> problems;
    ObjModel loaded;
    ModelLevels levels;
    const bool ok = loader.TakeInto(loaded, fileName, reason, notes, &levels, &problems);
    if (!reason.empty()) {
        ReportError(fileName.c_str(), "%s", reason.c_str());
    }
    for (const std::string& note : notes) {
        ReportError(fileName.c_str(), "%s", note.c_str());
    }
    if (!ok && loadGiven) {
        modelNote = OverlayNote(fileName, reason);
    }
    for (const auto& problem : problems) {
        ReportError(problem.first.c_str(), "%s", problem.second.c_str());
    }
    const bool shown = ok && ShowLoaded(loaded, fileName);
    // A model read again for U that did not come stays placed as it was, and so does the axis.
    if (!shown && given.FacesFreed()) {
        options.zUp = shownUp;
    }
    if (shown) {
        // The model shows all the same; the first file it went without is named on screen.
        if (!problems.empty() && modelNote.empty()) {
            modelNote = OverlayNote(problems[0].first, problems[0].second);
        }
        // The demo's own drawing knows no materials: a default model that has some is drawn as a
        // handed-over one.
        bool styled = false;
        for (const ModelObject& object : model.objects) {
            styled = styled || !object.runs.empty() || !object.colours.empty();
        }
        // Simplified levels carry no materials: a model with some is drawn whole at every distance.
        if (styled) {
            levels.Release();
        }
        given.Show(model, loadGiven || styled, std::move(levels));
    }
    // Only now is all of it free: the load's own memory, the model it replaced, and a refused one.
    loaded.Clear();
    heap::LoadHandedOver();
}

// A dropped file that gives nothing to draw (a picture, a material file) leaves the model shown; the
// first load is shown whatever it holds, so that the overlay counts what the file has. True when
// `loaded` took the place of the model.
bool App::ShowLoaded(ObjModel& loaded, const std::string& fileName) {
    bool drawable = false;
    for (const ModelObject& object : loaded.objects) {
        drawable = drawable || !object.faces.empty();
    }
    if (!drawable) {
        if (loadGiven) {
            // With no triangle at all, every face line it has was skipped.
            char counts[64] = "";
            if (loaded.GetFaceCount() > 0) {
                std::snprintf(counts, sizeof(counts), " (%d of %d skipped)", loaded.GetFaceCount(),
                              loaded.GetFaceCount());
            }
            modelNote = OverlayNote(fileName, std::string("no face it can draw") + counts);
            // Skipped faces have had their line on stderr already.
            if (loaded.GetFaceCount() == 0) {
                ReportError(fileName.c_str(), "no face it can draw");
            }
        }
        if (loadsStarted > 1) {
            return false;
        }
    } else {
        modelNote.clear();
    }
    model.Clear();
    model.Adopt(loaded);
    const std::string note = PlaceModel(model, options.fit, options.zUp);
    if (!note.empty()) {
        ReportError(fileName.c_str(), "%s", note.c_str());
        modelNote = OverlayNote(fileName, note);
    }
    hasCopyBox = DrawnBox(model, copyLow, copyHigh);
    mouse.Forget();
    shownFile = fileName;
    shownUp = options.zUp;
    return true;
}

int App::LoadingPercent() const {
    return loader.Busy() && loader.Elapsed() >= kProgressDelay ? loader.Percent() : -1;
}

void App::StopLoading() {
    loader.Stop();
}

void App::BeginDrag(bool turn, int x, int y) {
    mouse.BeginDrag(turn, x, y);
}

void App::DragTo(int x, int y) {
    mouse.DragTo(camera[0], x, y, GetHeight());
}

void App::EndDrag() {
    mouse.EndDrag();
}

void App::Wheel(int x, int y, int delta) {
    mouse.Wheel(x, y, delta);
}

void App::FrameAt(int x, int y) {
    mouse.FrameAt(x, y);
}

void App::ResetView() {
    SetStartView(camera[0]);
    mouse.Forget();
}

// The model is placed again from its own positions, and the handed-over drawing compiled again for it;
// one compiled without its faces is read again from its file.
void App::ToggleUp() {
    options.zUp = !options.zUp;
    upNoteUntil = std::chrono::steady_clock::now() + kUpNoteTime;
    if (given.FacesFreed()) {
        // A load under way is placed for the new axis anyway.
        if (!loader.Busy()) {
            StartLoad(shownFile, true);
        }
        return;
    }
    shownUp = options.zUp;
    PlaceModel(model, options.fit, options.zUp);
    hasCopyBox = DrawnBox(model, copyLow, copyHigh);
    given.Show(model, given.Drawing());
    mouse.Forget();
}

const char* App::UpNote() const {
    if (std::chrono::steady_clock::now() >= upNoteUntil) {
        return nullptr;
    }
    return options.zUp ? "+Z is up (U: +Y)" : "+Y is up (U: +Z)";
}

void App::ReadPointerDepth(const Camera& drawn) {
    int x = 0, y = 0;
    if (!mouse.WantsDepth(&x, &y)) {
        return;
    }
    const int width = GetWidth(), height = GetHeight();
    GLfloat depth = 1.0f;
    if (x >= 0 && y >= 0 && x < width && y < height) {
        glReadPixels(x, height - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    }
    mouse.Picked(camera[0], drawn, width, height, depth, mouseScene);
}

// The copy whose box holds the point, else the one on the leaf under it.
bool App::CopyAt(const Vec3& point, Vec3 corners[8]) const {
    if (!hasCopyBox) {
        return false;
    }
    const World* world = World::Instance();
    const Vec3 map = MapFromScene(point);
    std::vector<const MapNode*> leaves;
    world->root.CollectLeaves(leaves);
    const MapNode* leaf = nullptr;
    for (const MapNode* candidate : leaves) {
        const float x = map.x - candidate->x, z = map.z - candidate->y;
        if (x >= copyLow[0] - kCopyReach && x <= copyHigh[0] + kCopyReach &&
            map.y >= copyLow[1] - kCopyReach && map.y <= copyHigh[1] + kCopyReach &&
            z >= copyLow[2] - kCopyReach && z <= copyHigh[2] + kCopyReach) {
            leaf = candidate;
            break;
        }
    }
    leaf = leaf ? leaf : world->LeafAt(map.x, map.z);
    if (!leaf) {
        return false;
    }
    for (int c = 0; c < 8; ++c) {
        corners[c] =
            SceneFromMap(Vec3(leaf->x + (c & 1 ? copyHigh[0] : copyLow[0]), c & 2 ? copyHigh[1] : copyLow[1],
                              leaf->y + (c & 4 ? copyHigh[2] : copyLow[2])));
    }
    return true;
}

void App::OnResize(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height), static_cast<double>(0.1f),
                   1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    given.NewScene();
}

// True when an arrow key moved the camera.
bool App::SampleArrows() {
    static const struct {
        int key;
        float dx, dy, dz;
    } arrows[] = {
        {VK_UP, 0.0f, 0.0f, -0.5f},
        {VK_RIGHT, 0.5f, 0.0f, 0.0f},
        {VK_DOWN, 0.0f, 0.0f, 0.5f},
        {VK_LEFT, -0.5f, 0.0f, 0.0f},
    };
    bool moved = false;
    for (const auto& arrow : arrows) {
        if (GetAsyncKeyState(arrow.key) != 0) {
            camera[0].Move(arrow.dx, arrow.dy, arrow.dz);
            moved = true;
        }
    }
    return moved;
}

void App::OnFrame() {
    if (given.Drawing()) {
        OnGivenFrame();
        return;
    }
    SampleArrows();

    renderedCopies = 0;
    BeginScene();
    ApplySceneView(camera[0]);
    World::Instance()->Render();
    ReadPointerDepth(camera[0]);
    PrintOverlay(model, renderedCopies, modelNote);
    EndScene();
}

// One slice of a frame of a handed-over model; during a full frame the keys are sampled at every slice.
void App::OnGivenFrame() {
    given.CompileSlice();
    if (given.LooksAtInput()) {
        const bool moved = SampleArrows() || given.ViewMovedFrom(camera[0]);
        if (given.Restarts(moved)) {
            renderedCopies = 0;
            BeginScene();
            given.Begin(camera[0], moved, lighting);
        }
    }
    if (!given.Step()) {
        return;
    }
    renderedCopies = given.Copies();
    ReadPointerDepth(given.FrameCamera());
    PrintOverlay(model, renderedCopies, modelNote);
    EndScene();
    given.Shown();
}
