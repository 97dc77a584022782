// Scene setup, projection and the per-frame update of the demo, with its statistics overlay.
#include "app/app.h"

#include "app/model_fit.h"

#include "engine/colour.h"
#include "engine/frame_timer.h"
#include "platform/heap.h"
#include "platform/program_environment.h"
#include "platform/report_error.h"
#include "text/text_renderer.h"
#include "world/world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
// The colour-code marker; kept as its own literal so that the key byte is not read as a hex digit.
#define COLOUR_CODE "\xff"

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
// The handed-over path draws a frame in slices of about this long, the window's messages between them,
// and compiles a model in steps of the same length. While the camera moves, a frame draws copies in full,
// nearest first, for the first time given, and the rest as their boxes; the first frame of a new model
// or projection does so in the usual order after the second, so that a small model is shown in full at
// once and a large one is shown at all before its full frame is done.
constexpr std::chrono::milliseconds kSlice(30);
constexpr std::chrono::milliseconds kMovingBudget(120);
constexpr std::chrono::milliseconds kNewSceneBudget(400);

// The overlay's line is shorter than stderr's: a long name gives up its middle before the reason would
// run off the window.
constexpr std::size_t kNoteNameRoom = 60;

std::string OverlayNote(const std::string& fileName, const std::string& text) {
    return ShownName(fileName.c_str(), kNoteNameRoom) + ": " + text;
}

bool Same(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool SameView(const Camera& a, const Camera& b) {
    return Same(a.eye, b.eye) && Same(a.target, b.target) && Same(a.up, b.up);
}

const Vec3 kStartTarget(50.0f, 1.0f, 50.0f);
const Vec3 kStartEye(50.0f, 70.0f, 70.0f);
const Vec3 kUp(0.0f, 1.0f, 0.0f);
// A turning drag across the whole window turns the view by 200 degrees.
constexpr float kDegreesPerPixel = 0.25f;
// A panning drag keeps the ground at the point looked at under the pointer: at distance d the
// window's height spans d * 2 tan(22.5 degrees) there, the projection's field of view being 45 degrees,
// and the ground along the line of sight shows foreshortened by the sine of the eye's elevation.
constexpr double kViewSpan = 0.8284271247461901;
// The sine of the lowest elevation Camera::Orbit leaves the eye at.
const double kLeastRise = std::sin(Camera::kMinElevation * 3.14159265358979323846 / 180.0);
// Each notch of the wheel takes the eye a tenth of its distance nearer.
constexpr double kNearerPerNotch = 0.9;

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

    camera[0].Set(kStartTarget, kStartEye, kUp);

    if (options.shade) {
        SetUpLighting();
    }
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
}

// One light from the viewer: its position is set under an identity model-view matrix, so it stays in
// eye coordinates and follows the camera. The ambient part keeps the sides turned away from black; a
// side facing the viewer shows the leaf's colour itself. Both sides of a triangle are lit, since
// exported models are often inside out, and normals are rescaled after --fit's scale.
void App::SetUpLighting() {
    const GLfloat ambient[4] = {0.35f, 0.35f, 0.35f, 1.0f};
    const GLfloat diffuse[4] = {0.65f, 0.65f, 0.65f, 1.0f};
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat fromViewer[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, fromViewer);
    glPopMatrix();
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
}

void App::BeginModelCopy() const {
    if (options.shade) {
        glEnable(GL_LIGHTING);
    }
}

void App::EndModelCopy() const {
    if (options.shade) {
        glDisable(GL_LIGHTING);
    }
}

void App::OpenModel(const std::string& fileName) {
    StartLoad(fileName, true);
}

void App::StartLoad(const std::string& fileName, bool given) {
    loadGiven = given;
    ++loadsStarted;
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
    ObjModel loaded;
    const bool ok = loader.TakeInto(loaded, fileName, reason, notes);
    if (!reason.empty()) {
        ReportError(fileName.c_str(), "%s", reason.c_str());
    }
    for (const std::string& note : notes) {
        ReportError(fileName.c_str(), "%s", note.c_str());
    }
    if (!ok && loadGiven) {
        modelNote = OverlayNote(fileName, reason);
    }
    if (ok && ShowLoaded(loaded, fileName)) {
        compiledModel.Release();
        drawGiven = loadGiven;
        compiling =
            drawGiven && compiledModel.Build(model, CompiledModel::DisplayLists) != CompiledModel::Immediate;
        ++scene;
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
    drag = turn ? Drag::Turn : Drag::Pan;
    dragX = x;
    dragY = y;
}

void App::DragTo(int x, int y) {
    const int dx = x - dragX, dy = y - dragY;
    dragX = x;
    dragY = y;
    Camera& view = camera[0];
    if (drag == Drag::Turn) {
        // As if the pointer held the scene: right turns it toward the right, down shows more of its top.
        view.Orbit(-dx * kDegreesPerPixel, dy * kDegreesPerPixel);
    } else if (drag == Drag::Pan && GetHeight() > 0) {
        const Vec3 d = view.eye - view.target;
        const double distance = d.Length();
        const double unitsPerPixel = distance * kViewSpan / GetHeight();
        const double rise = std::max(distance > 0.0 ? d.y / distance : 0.0, kLeastRise);
        view.Slide(static_cast<float>(-dx * unitsPerPixel), static_cast<float>(dy * unitsPerPixel / rise));
    }
}

void App::EndDrag() {
    drag = Drag::None;
}

void App::Wheel(int delta) {
    camera[0].Approach(static_cast<float>(std::pow(kNearerPerNotch, delta / 120.0)));
}

void App::ResetView() {
    camera[0].Set(kStartTarget, kStartEye, kUp);
}

void App::OnResize(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height), static_cast<double>(0.1f),
                   1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ++scene;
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
    if (drawGiven) {
        OnGivenFrame();
        return;
    }
    SampleArrows();

    renderedCopies = 0;
    BeginScene();
    camera[0].Apply();
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(10.0f, 0.0f, 10.0f);
    World::Instance()->Render();
    PrintOverlay();
    EndScene();
}

void App::PrintOverlay() {
    TextRenderer* text = TextRenderer::Instance();
    text->Print(20, 20, COLOUR_CODE "4Brakmoor");
    text->Print(20, -1, COLOUR_CODE "1FPS: " COLOUR_CODE "2%.2f", FrameTimer::Instance()->GetFps());
    text->Print(20, -1, COLOUR_CODE "4Model Info");
    text->Print(20, -1, COLOUR_CODE "1Objects: " COLOUR_CODE "2%d", model.GetObjectCount());
    text->Print(20, -1, COLOUR_CODE "1Points: " COLOUR_CODE "2%d", model.GetPointCount());
    text->Print(20, -1, COLOUR_CODE "1Faces: " COLOUR_CODE "2%d", model.GetFaceCount());
    text->Print(20, -1, COLOUR_CODE "1Rendered Copys: " COLOUR_CODE "2%d", renderedCopies);
    if (!modelNote.empty()) {
        // In the labels' red; a name's own 0xFF bytes would read as colour codes.
        std::string shown = modelNote;
        std::replace(shown.begin(), shown.end(), '\xff', '?');
        text->Print(20, -1, COLOUR_CODE "1%s", shown.c_str());
    }
}

// One slice of a frame of a handed-over model. A frame for a moving camera, or the first for a scene,
// draws the copies left as boxes once its time is spent; with the camera still, the next frames draw
// every copy in full, the picture on screen staying until one is. During such a full frame the keys are
// sampled at every slice: a move, a camera moved by other input, a new model or a new projection drops
// it for a new one, so that the picture follows the input however long a full frame takes.
void App::OnGivenFrame() {
    const auto start = LeafWalk::Clock::now();
    if (compiling) {
        compiling = !compiledModel.CompileStep(start + kSlice);
    }
    // A frame that stands far copies as boxes is short: it ends before the input is looked at again.
    if (!frameUnderWay || !frameBudgeted || frameScene != scene) {
        const bool moved = SampleArrows() || !SameView(camera[0], frameCamera);
        if (!frameUnderWay || moved || frameScene != scene) {
            BeginGivenFrame(moved, shownScene != scene);
        }
    }
    const auto sliceStart = LeafWalk::Clock::now();
    const bool boxes = frameBudgeted && frameDrawn >= frameBudget;
    const bool done = walk.Step(sliceStart + kSlice, boxes);
    frameDrawn += LeafWalk::Clock::now() - sliceStart;
    if (!done) {
        return;
    }
    renderedCopies = walk.Copies();
    PrintOverlay();
    EndScene();
    frameUnderWay = false;
    shownScene = frameScene;
}

void App::BeginGivenFrame(bool moving, bool newScene) {
    frameUnderWay = true;
    frameBudgeted = moving || newScene;
    frameBudget = moving ? kMovingBudget : kNewSceneBudget;
    frameDrawn = LeafWalk::Clock::duration::zero();
    frameCamera = camera[0];
    frameScene = scene;
    renderedCopies = 0;
    BeginScene();
    camera[0].Apply();
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(10.0f, 0.0f, 10.0f);
    World* world = World::Instance();
    world->ApplyOrigin();
    walk.Begin(*world, compiledModel, moving);
}
