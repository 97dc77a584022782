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

#include <chrono>
#include <cstdio>
#include <utility>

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
// The overlay's line is shorter than stderr's: a long name gives up its middle before the reason would
// run off the window.
constexpr std::size_t kNoteNameRoom = 60;

std::string OverlayNote(const std::string& fileName, const std::string& text) {
    return ShownName(fileName.c_str(), kNoteNameRoom) + ": " + text;
}

} // namespace

App::App() : renderedCopies(0) {}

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
    // The demo runs on without either file, but says which one it went without and why.
    if (!text->AddFontFile(DataFilePath(kFontFile))) {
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
    loader.SetNormals(options.shade);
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
    // Only a handed-over model is drawn in levels of detail.
    loader.SetLevels(given);
    loader.Start(fileName);
}

// A load can succeed and still have a reason to report: a read error part way, the model read so far
// kept; and faces it dropped, on a line of their own. A file the user named or dropped that shows
// nothing also says so on the overlay.
void App::PollModel() {
    if (!loader.Busy() || !loader.WaitDone(std::chrono::milliseconds(0))) {
        return;
    }
    std::string fileName, reason, skipped;
    ObjModel loaded;
    ModelLevels levels;
    const bool ok = loader.TakeInto(loaded, fileName, reason, skipped, &levels);
    heap::LoadHandedOver();
    if (!reason.empty()) {
        ReportError(fileName.c_str(), "%s", reason.c_str());
    }
    if (!skipped.empty()) {
        ReportError(fileName.c_str(), "%s", skipped.c_str());
    }
    if (!ok && loadGiven) {
        modelNote = OverlayNote(fileName, reason);
    }
    if (ok && ShowLoaded(loaded, fileName)) {
        given.Show(model, loadGiven, std::move(levels));
    }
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
        }
        if (loadsStarted > 1) {
            return false;
        }
    } else {
        modelNote.clear();
    }
    model.Clear();
    model.Adopt(loaded);
    if (options.fit) {
        const std::string note = FitToLeaf(model, options.zUp);
        if (!note.empty()) {
            ReportError(fileName.c_str(), "%s", note.c_str());
            modelNote = OverlayNote(fileName, note);
        }
    } else if (options.zUp) {
        StandUp(model);
    }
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

void App::Wheel(int delta) {
    CameraMouse::Wheel(camera[0], delta);
}

void App::ResetView() {
    SetStartView(camera[0]);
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
    PrintOverlay(model, renderedCopies, modelNote);
    EndScene();
    given.Shown();
}
