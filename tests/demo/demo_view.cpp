// Pictures of the demo and the reference window that predicts them.
#include "tests/demo/demo_view.h"

#include "engine/engine.h"
#include "platform/platform.h"
#include "tests/support/layer_window.h"
#include "tests/support/x_server.h"
#include "text/text_renderer.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace demo {
namespace {

// Kept as its own literal so that a following key digit is not read as part of the hex escape.
const std::string kCode = "\xff";

// The demo's OpenGL state, projection, font and colour keys, set up as the demo documents them.
class ReferenceEngine : public Engine {
  public:
    // ReferenceView::Render prints through this member directly. OnInit must have built its font
    // first.
    TextRenderer text;

  protected:
    // Compare allows no tolerance, so each setting here that affects drawing has to match the
    // demo's; a small deviation shows up as differing pixels.
    void OnInit() override {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
        glShadeModel(GL_SMOOTH);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_ALPHA_TEST);
        // Fragments with an alpha of 0.4 or less are dropped and write neither colour nor depth.
        glAlphaFunc(GL_GREATER, 0.4f);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        text.SetEngine(this);
        text.BuildFont("Arial", 16, true, false, false, false);
        // These keys are the characters that follow kCode in OverlayLines: '4' makes the headings
        // yellow, '1' the labels red and '2' the values green.
        text.SetColour('1', Colour(1.0f, 0.0f, 0.0f));
        text.SetColour('2', Colour(0.0f, 1.0f, 0.0f));
        text.SetColour('3', Colour(0.0f, 0.0f, 1.0f));
        text.SetColour('4', Colour(1.0f, 1.0f, 0.0f));
        text.SetColour('!', Colour(0.74f, 0.74f, 0.74f));
        text.SetColour('0', Colour(1.0f, 1.0f, 1.0f));
    }
    void OnResize(int width, int height) override {
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The cast keeps the aspect ratio from being an integer division, which would turn 800 /
        // 600 into 1. The near plane is the float 0.1 widened to double, which is not quite the
        // double 0.1.
        gluPerspective(45.0, static_cast<double>(width) / height, static_cast<double>(0.1f), 1000.0);
        // The modelview matrix stays selected, because Render calls glLoadIdentity without
        // choosing a matrix first.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
};

// Reads the one-letter state from /proc/<pid>/stat, or '?' when the process is gone. The program
// name stands in parentheses and may itself hold spaces or ')', so the search is for the last ')':
// in "42 (a) b) T 1" the letter sits two places after it.
char ProcessState(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

} // namespace

std::string ProgramPath() {
    return PELLUCOR_PROGRAM;
}

std::string RunDirectory() {
    return PELLUCOR_RUN_DIR;
}

// The order matters: Render places index 0 at the first top and measures the rate's position after
// index 1. These seven lines take indices 0 to 6, so a line appended by the caller lands on
// kNoteLine.
std::vector<std::string> OverlayLines(int objects, int points, int faces, int copies) {
    return {
        kCode + "4Brakmoor",
        kCode + "1FPS: " + kCode + "2",
        kCode + "4Model Info",
        kCode + "1Objects: " + kCode + "2" + std::to_string(objects),
        kCode + "1Points: " + kCode + "2" + std::to_string(points),
        kCode + "1Faces: " + kCode + "2" + std::to_string(faces),
        kCode + "1Rendered Copys: " + kCode + "2" + std::to_string(copies),
    };
}

bool Picture::Save(const std::string& file) const {
    return testx::Program::SavePpm(pixels, width, height, file);
}

std::string Difference::Describe() const {
    if (count == 0) {
        return "no difference";
    }
    char text[160];
    std::snprintf(text, sizeof(text), "%d pixels differ, the first at (%d, %d): %06X where %06X was expected",
                  count, x, y, got, want);
    return text;
}

// Pictures of unequal size give a count of -1, so a caller that tests for 0 sees them as
// different.
Difference Compare(const Picture& got, const Picture& want, const std::vector<testx::Rect>& mask) {
    Difference d;
    if (got.width != want.width || got.height != want.height || got.pixels.size() != want.pixels.size()) {
        d.count = -1;
        return d;
    }
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            bool masked = false;
            for (const testx::Rect& r : mask) {
                // Right and bottom edges are exclusive: x 20 with width 120 masks columns 20 to
                // 139.
                masked = masked || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
            }
            if (!masked && got.At(x, y) != want.At(x, y)) {
                // Only the first hit, in row order from the top, records its place and colours;
                // later ones just raise the count.
                if (d.count++ == 0) {
                    d.x = x;
                    d.y = y;
                    d.got = got.At(x, y);
                    d.want = want.At(x, y);
                }
            }
        }
    }
    return d;
}

// An area that is empty or lies wholly outside the picture gives true, as no pixel is visited. An
// x of -5 with width 10 checks columns 0 to 4.
bool AllOf(const Picture& picture, const testx::Rect& area, uint32_t colour) {
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, picture.height); ++y) {
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, picture.width); ++x) {
            if (picture.At(x, y) != colour) {
                return false;
            }
        }
    }
    return true;
}

namespace {

// The program copied alone into a folder of its own, for runs without a data file: the one in run/
// would find the file beside itself. Empty when the copy failed.
const std::string& LoneProgram() {
    // Both statics are set up on the first call, so the program is copied once and later calls
    // share the copy. The folder has to come first because the path's initialiser uses it.
    static testx::TempDir folder;
    static const std::string path =
        folder.Copy(ProgramPath())
            ? folder.path() + "/" + std::filesystem::path(ProgramPath()).filename().string()
            : std::string();
    return path;
}

} // namespace

bool StartDemo(testx::Program& program, testx::TempDir& directory, bool withModel, bool withFont) {
    if ((withModel && !directory.Copy(RunDirectory() + "/model.obj")) ||
        (withFont && !directory.Copy(RunDirectory() + "/AFTED___.TTF"))) {
        return false;
    }
    // ProgramPath returns by value, so the conditional yields a temporary string, which the const
    // reference keeps alive until the function returns.
    const std::string& path = withModel && withFont ? ProgramPath() : LoneProgram();
    return !path.empty() && program.Start(path, directory.path()) && program.WaitForWindow() &&
           WaitForClientArea(program);
}

bool WaitForClientArea(testx::Program& program) {
    return testx::WaitUntil(
        [&] {
            testx::Rect client = program.ClientRect();
            return client.width == kWidth && client.height == kHeight;
        },
        std::chrono::milliseconds(10000));
}

// A failed screenshot leaves the picture 0 x 0, which empty() reports.
Picture ClientPicture(testx::Program& program) {
    testx::Rect client = program.ClientRect();
    Picture picture;
    picture.pixels = program.Screenshot(client);
    if (!picture.pixels.empty()) {
        picture.width = client.width;
        picture.height = client.height;
    }
    return picture;
}

// Picture and difference are overwritten on each try, so after a timeout both describe the same,
// last attempt.
Difference WaitForPicture(testx::Program& program, const Picture& want, const std::vector<testx::Rect>& mask,
                          std::chrono::milliseconds timeout, Picture* last) {
    Picture got;
    Difference difference;
    testx::WaitUntil(
        [&] {
            got = ClientPicture(program);
            difference = Compare(got, want, mask);
            return difference.count == 0;
        },
        timeout);
    if (last) {
        *last = std::move(got);
    }
    return difference;
}

// For pictures A, B, B, B the counter goes 0, 1, 2 and the wait ends, so the view has held for at
// least half a second.
Picture WaitForStill(testx::Program& program, const std::vector<testx::Rect>& mask) {
    // Three pictures alike in a row: a slow machine may take longer than one interval per frame.
    Picture before = ClientPicture(program), now;
    int alike = 0;
    bool still = testx::WaitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            now = ClientPicture(program);
            // Two empty pictures compare as equal, so without the check for empty a run of failed
            // screenshots would pass for a still view.
            bool same = !now.empty() && Compare(now, before, mask).count == 0;
            alike = same ? alike + 1 : 0;
            before = now;
            return alike >= 2;
        },
        std::chrono::milliseconds(15000));
    return still ? now : Picture{};
}

struct ReferenceView::State {
    HWND window = nullptr;
    ReferenceEngine engine;
    bool ready = false;
    // Window x where the rate's value starts; measured by Render, used by FpsValueArea.
    int fpsValueX = 0;
};

ReferenceView::ReferenceView() : state(new State) {
    // Never shown: it renders into its back buffer and is read from there, so it cannot cover the
    // program's window on the screen.
    state->window = testx::MakeLayerWindow("reference", kWidth, kHeight, false);
    if (!state->window || !state->engine.Create(state->window)) {
        return;
    }
    state->engine.Resize();
    // Render reads exactly kWidth x kHeight pixels, so another size counts as failure. The flag
    // must be set before the first Render, which returns an empty picture without it.
    state->ready = state->engine.GetWidth() == kWidth && state->engine.GetHeight() == kHeight;
    // Learns where the rate is printed.
    Render(nullptr, {}, OverlayLines(0, 0, 0, 0));
}

ReferenceView::~ReferenceView() {
    if (state->window) {
        // The context is released while its window still exists; the engine itself is destroyed
        // with the state only after this body, when the window is gone.
        state->engine.ReleaseContext();
        DestroyWindow(state->window);
    }
}

bool ReferenceView::ok() const {
    return state->ready;
}

Picture ReferenceView::Render(const BareModel* model, Pan pan, const std::vector<std::string>& lines) {
    Picture picture;
    if (!state->ready) {
        return picture;
    }
    // Another view's context may be current on this thread, and the GL calls below act on
    // whichever one is.
    state->engine.MakeCurrent();
    if (model) {
        DrawScene(DefaultLeaves(), *model, pan);
    } else {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == kNoteLine) {
            state->engine.text.PrintOnBacking(kLineX, -1, Colour(0.0f, 0.0f, 0.0f), "%s", lines[i].c_str());
            continue;
        }
        // Only the first line is given a top, 20; the others pass -1 and leave the row to the
        // renderer.
        state->engine.text.Print(kLineX, i == 0 ? kLineTops[0] : -1, "%s", lines[i].c_str());
        if (i == 1) {
            GLfloat position[4] = {};
            glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
            state->fpsValueX = static_cast<int>(position[0]);
        }
    }
    glFinish();

    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The hidden window's picture is read from the back buffer, where it was drawn; nothing here
    // swaps it to the front.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    picture.width = kWidth;
    picture.height = kHeight;
    picture.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // OpenGL returns the bottom row first, while Picture starts at the top: y 0 takes row
            // 599 of 600.
            const unsigned char* p = &rgba[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
            // Packed as 0xRRGGBB without alpha: red 255, green 128, blue 0 becomes 0xFF8000.
            picture.pixels[static_cast<size_t>(y) * kWidth + x] = (uint32_t{p[0]} << 16) | (p[1] << 8) | p[2];
        }
    }
    return picture;
}

testx::Rect ReferenceView::FpsValueArea() const {
    // The line's band, from the value's start to well past the longest rate.
    return {state->fpsValueX, kLineTops[1], 120, kLineTops[2] - kLineTops[1] + 2};
}

bool NoAutoRepeat() {
    Display* dpy = testx::StartServer() ? XOpenDisplay(testx::DisplayName().c_str()) : nullptr;
    if (!dpy) {
        return false;
    }
    XKeyboardControl control = {};
    control.auto_repeat_mode = AutoRepeatModeOff;
    XChangeKeyboardControl(dpy, KBAutoRepeatMode, &control);
    XKeyboardState state = {};
    // Reading the setting back forces the buffered change out to the server and shows whether it
    // took effect.
    XGetKeyboardControl(dpy, &state);
    XCloseDisplay(dpy);
    return state.global_auto_repeat == AutoRepeatModeOff;
}

bool Freeze(testx::Program& program) {
    int pid = program.pid();
    // The pid check matters: kill with 0 would stop the test's own process group. The signal's
    // effect may show only after kill returns, hence the polling.
    return pid > 0 && kill(pid, SIGSTOP) == 0 &&
           testx::WaitUntil([&] { return ProcessState(pid) == 'T'; }, std::chrono::milliseconds(5000));
}

bool Thaw(testx::Program& program) {
    int pid = program.pid();
    // A continued program may be running or sleeping, so any state but 'T' will do.
    return pid > 0 && kill(pid, SIGCONT) == 0 &&
           testx::WaitUntil([&] { return ProcessState(pid) != 'T'; }, std::chrono::milliseconds(5000));
}

long ResidentKiB(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // For "VmRSS:    5120 kB" the text after the six-character label is parsed: stol skips
            // the blanks, stops at the unit and gives 5120.
            return std::stol(line.substr(6));
        }
    }
    // Also reached for a process that has exited but is not yet reaped, whose status has no VmRSS
    // line.
    return 0;
}

} // namespace demo
