// What the end-to-end tests of the demo share: the program and its data files, pictures of its client
// area and their exact comparison, the predicted picture drawn by a hidden reference window of our
// own (the real window layer, an Engine, the real TextRenderer with the demo's font and colours, and
// the bare scene), and freezing the program so that keys change between two frames.
#pragma once

#include "tests/demo/bare_scene.h"
#include "tests/support/x_driver.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace demo {

// The built program and the working directory the build lays out for it.
std::string ProgramPath();
std::string RunDirectory();

// The overlay as the demo must print it, one entry per line. Line 2 stops after "FPS: " and its
// value's colour code: the rate varies and its place is masked instead.
std::vector<std::string> OverlayLines(int objects, int points, int faces, int copies);
constexpr int kLineTops[7] = {20, 36, 52, 68, 84, 100, 116};
constexpr int kLineX = 20;
// The program's own note under the seven lines, red on a black box.
constexpr std::size_t kNoteLine = 7;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Save(const std::string& file) const;
};

// The first difference of two same-sized pictures outside `mask`, and how many pixels differ.
struct Difference {
    int count = 0;
    int x = -1, y = -1;
    uint32_t got = 0, want = 0;
    std::string Describe() const;
};
Difference Compare(const Picture& got, const Picture& want, const std::vector<testx::Rect>& mask = {});
// True when no pixel of `area` (clipped to the picture) differs from `colour`.
bool AllOf(const Picture& picture, const testx::Rect& area, uint32_t colour);

// Copies the chosen data files of the working directory into `directory`, starts the program there
// and waits for its window and client area; false on failure. Without one of them the program runs
// from a folder that lacks it too.
bool StartDemo(testx::Program& program, testx::TempDir& directory, bool withModel = true,
               bool withFont = true);

// Waits (bounded) until the program's window has its 800 x 600 client area, which comes with the
// OpenGL context after the window is shown.
bool WaitForClientArea(testx::Program& program);
// The client area of the program's window as it is on the screen now.
Picture ClientPicture(testx::Program& program);

// Waits until the client area equals `want` outside `mask`; the last difference, the last picture
// in `*last`.
Difference WaitForPicture(testx::Program& program, const Picture& want, const std::vector<testx::Rect>& mask,
                          std::chrono::milliseconds timeout, Picture* last = nullptr);
// Waits until pictures taken a quarter of a second apart agree outside `mask`: the program has
// stopped moving the view. Empty on timeout.
Picture WaitForStill(testx::Program& program, const std::vector<testx::Rect>& mask);

class ReferenceView {
  public:
    // Starts the test X server if needed and opens the hidden window; ok() says whether it worked.
    ReferenceView();
    ~ReferenceView();
    ReferenceView(const ReferenceView&) = delete;
    ReferenceView& operator=(const ReferenceView&) = delete;
    bool ok() const;

    // The predicted client area: the scene with `model` for `pan` (no scene when `model` is null,
    // only the cleared background), and the overlay `lines` over it, an eighth (the note) on its box.
    Picture Render(const BareModel* model, Pan pan, const std::vector<std::string>& lines);
    // Where the FPS value is printed, to be masked.
    testx::Rect FpsValueArea() const;

  private:
    struct State;
    std::unique_ptr<State> state;
};

// Turns the test X server's key auto-repeat off. A key held longer than the repeat delay sends
// further presses, and one that arrives while the program is frozen would count as a press after the
// key is let go: one more step than the frames the key was down for.
bool NoAutoRepeat();

// Stops or continues the program and waits (bounded) until it has; false on timeout.
bool Freeze(testx::Program& program);
bool Thaw(testx::Program& program);

// The program's resident set size in KiB, from /proc; 0 when unreadable.
long ResidentKiB(int pid);

} // namespace demo
