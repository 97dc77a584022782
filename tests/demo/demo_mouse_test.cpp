// The mouse moves the running demo's view, driven through the test X server as a person would: a left
// drag turns it about the point looked at, a right or middle drag pans it, the wheel steps toward the
// point and away, R brings back the start view, and clicks that are the menu's or begin outside the
// client area move nothing. The view is read from the frames' gluLookAt, which a probe preloaded into
// the program keeps for the test. Last, a storm of pointer motion: frames go on, memory stays flat.
#include <gtest/gtest.h>

#include "tests/demo/demo_view.h"
#include "tests/demo/look_at_record.h"
#include "tests/support/sanitized.h"
#include "tests/support/shapes.h"
#include "tests/support/x_server.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using std::chrono::milliseconds;

constexpr double kPi = 3.14159265358979323846;

struct View {
    double eye[3] = {};
    double target[3] = {};
    double up[3] = {};

    bool operator==(const View& o) const {
        return std::equal(eye, eye + 3, o.eye) && std::equal(target, target + 3, o.target) &&
               std::equal(up, up + 3, o.up);
    }
    double Offset(int i) const { return eye[i] - target[i]; }
    double Distance() const {
        return std::sqrt(Offset(0) * Offset(0) + Offset(1) * Offset(1) + Offset(2) * Offset(2));
    }
    // The eye's angle above the target's level, and its bearing about the vertical, in degrees.
    double Elevation() const { return std::atan2(Offset(1), std::hypot(Offset(0), Offset(2))) * 180.0 / kPi; }
    double Bearing() const { return std::atan2(Offset(0), Offset(2)) * 180.0 / kPi; }
};

std::ostream& operator<<(std::ostream& out, const View& v) {
    return out << "eye (" << v.eye[0] << ", " << v.eye[1] << ", " << v.eye[2] << ") target (" << v.target[0]
               << ", " << v.target[1] << ", " << v.target[2] << ") up (" << v.up[0] << ", " << v.up[1] << ", "
               << v.up[2] << ")";
}

long Median(std::vector<long> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// A bearing difference folded into (-180, 180].
double Turn(double from, double to) {
    double d = std::fmod(to - from, 360.0);
    return d > 180.0 ? d - 360.0 : (d <= -180.0 ? d + 360.0 : d);
}

struct Vec {
    double x, y, z;
};
Vec Sub(const Vec& a, const Vec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(const Vec& a) {
    return std::sqrt(Dot(a, a));
}
Vec Unit(const Vec& a) {
    const double l = Length(a);
    return {a.x / l, a.y / l, a.z / l};
}

// The view's axes as gluLookAt makes them.
struct Axes {
    Vec forward, right, up;
};
Axes AxesOf(const View& v) {
    Axes a;
    a.forward = Unit(Vec{v.target[0] - v.eye[0], v.target[1] - v.eye[1], v.target[2] - v.eye[2]});
    a.right = Unit(Cross(a.forward, Vec{v.up[0], v.up[1], v.up[2]}));
    a.up = Cross(a.right, a.forward);
    return a;
}
// The demo's 800 x 600 view under its 45-degree field of view.
constexpr double kViewWidth = 800.0, kViewHeight = 600.0;
const double kTanHalf = std::tan(22.5 * kPi / 180.0);

// Where a point shows in the view, in pixels from the top left; false behind the eye.
bool Project(const View& v, const Vec& p, double* x, double* y) {
    const Axes a = AxesOf(v);
    const Vec d = Sub(p, Vec{v.eye[0], v.eye[1], v.eye[2]});
    const double ahead = Dot(d, a.forward);
    if (ahead <= 0.0) {
        return false;
    }
    *x = (Dot(d, a.right) / (ahead * kTanHalf * kViewWidth / kViewHeight) + 1.0) * kViewWidth / 2.0;
    *y = (1.0 - Dot(d, a.up) / (ahead * kTanHalf)) * kViewHeight / 2.0;
    return true;
}

// The ground (y = 0) seen at a pixel position; false where the line of sight does not reach it.
bool GroundUnder(const View& v, double x, double y, Vec* ground) {
    const Axes a = AxesOf(v);
    const double nx = 2.0 * x / kViewWidth - 1.0, ny = 1.0 - 2.0 * y / kViewHeight;
    const double rx = nx * kTanHalf * kViewWidth / kViewHeight, ry = ny * kTanHalf;
    const Vec ray{a.forward.x + a.right.x * rx + a.up.x * ry, a.forward.y + a.right.y * rx + a.up.y * ry,
                  a.forward.z + a.right.z * rx + a.up.z * ry};
    if (ray.y >= 0.0) {
        return false;
    }
    const double t = -v.eye[1] / ray.y;
    *ground = {v.eye[0] + ray.x * t, 0.0, v.eye[2] + ray.z * t};
    return true;
}

// The test's side of the probe: a file the size of one record, mapped shared.
class LookAtProbe {
  public:
    explicit LookAtProbe(const std::string& file) : path(file) {
        int fd = open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0 && ftruncate(fd, sizeof(LookAtRecord)) == 0) {
            void* mapped = mmap(nullptr, sizeof(LookAtRecord), PROT_READ, MAP_SHARED, fd, 0);
            record = mapped == MAP_FAILED ? nullptr : static_cast<const LookAtRecord*>(mapped);
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    ~LookAtProbe() {
        if (record) {
            munmap(const_cast<LookAtRecord*>(record), sizeof(LookAtRecord));
        }
    }
    bool ok() const { return record != nullptr; }
    uint64_t PixelReads() const { return __atomic_load_n(&record->pixelReads, __ATOMIC_SEQ_CST); }

    // The latest call and how many calls there were; false before the first or while one is written.
    bool Read(View* view, uint64_t* calls) const {
        const uint64_t before = __atomic_load_n(&record->count, __ATOMIC_SEQ_CST);
        double values[9];
        for (int i = 0; i < 9; ++i) {
            values[i] = record->values[i];
        }
        __atomic_thread_fence(__ATOMIC_SEQ_CST);
        if (before == 0 || before % 2 != 0 || __atomic_load_n(&record->count, __ATOMIC_SEQ_CST) != before) {
            return false;
        }
        std::copy(values, values + 3, view->eye);
        std::copy(values + 3, values + 6, view->target);
        std::copy(values + 6, values + 9, view->up);
        *calls = before / 2;
        return true;
    }

    const std::string path;

  private:
    const LookAtRecord* record = nullptr;
};

class DemoMouseTest : public testing::Test {
  protected:
    void SetUp() override {
        // A window manager gives the window the keyboard focus for R, as on a desktop.
        ASSERT_TRUE(testx::StartWindowManager());
        ASSERT_TRUE(probe.ok());
        ASSERT_TRUE(directory.Copy(demo::RunDirectory() + "/model.obj"));
        ASSERT_TRUE(directory.Copy(demo::RunDirectory() + "/AFTED___.TTF"));
        AddFiles();
        // A sanitized program wants its runtime first among the libraries; the probe comes before it.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string asanOptions = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
        ASSERT_TRUE(program.Start(demo::ProgramPath(), directory.path(),
                                  {std::string("LD_PRELOAD=") + LOOK_AT_PROBE,
                                   "LOOK_AT_PROBE_FILE=" + probe.path, "ASAN_OPTIONS=" + asanOptions},
                                  Arguments()));
        ASSERT_TRUE(program.WaitForWindow());
        ASSERT_TRUE(demo::WaitForClientArea(program));
        client = program.ClientRect();
        start = Settled();
        ASSERT_TRUE(start == StartView()) << start;
    }

    virtual void AddFiles() {}
    virtual std::vector<std::string> Arguments() const { return {}; }

    static View StartView() {
        View v;
        v.eye[0] = 50, v.eye[1] = 70, v.eye[2] = 70;
        v.target[0] = 50, v.target[1] = 1, v.target[2] = 50;
        v.up[1] = 1;
        return v;
    }

    // The view once the program has taken in every event sent: the same over ten frames in a row.
    View Settled() {
        View last, now;
        uint64_t since = 0, calls = 0;
        bool seen = false;
        const bool still = testx::WaitUntil(
            [&] {
                if (!probe.Read(&now, &calls)) {
                    return false;
                }
                if (!seen || !(now == last)) {
                    seen = true;
                    last = now;
                    since = calls;
                }
                return calls >= since + 10;
            },
            milliseconds(20000));
        EXPECT_TRUE(still) << "no ten frames alike; " << (seen ? "the view kept changing" : "no frame drawn");
        return last;
    }

    // Moves the pointer in `steps` even steps between two client-area points, `button` held down.
    void Drag(int button, int fromX, int fromY, int toX, int toY, int steps = 20) {
        program.MoveTo(client.x + fromX, client.y + fromY);
        program.Button(button, true);
        for (int i = 1; i <= steps; ++i) {
            program.MoveTo(client.x + fromX + (toX - fromX) * i / steps,
                           client.y + fromY + (toY - fromY) * i / steps);
        }
        program.Button(button, false);
    }

    LookAtProbe probe{testx::TempDir().path() + "-look-at"};
    testx::TempDir directory;
    testx::Program program;
    testx::Rect client;
    View start;
};

void ExpectNear(const double* got, const double* want, double tolerance, const char* what) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " [" << i << "]";
    }
}

TEST_F(DemoMouseTest, SidewaysDragTurnsTheViewKeepingHeightAndDistance) {
    Drag(1, 300, 300, 500, 300);
    const View inside = Settled();
    SCOPED_TRACE(testing::Message() << inside);
    EXPECT_NEAR(inside.eye[1], start.eye[1], 1e-3) << "height";
    EXPECT_NEAR(inside.Distance(), start.Distance(), 1e-3);
    ExpectNear(inside.up, start.up, 0.0, "up");
    const double turned = Turn(start.Bearing(), inside.Bearing());
    // The scene turns the way the pointer went, as if held: the eye goes the other way round.
    EXPECT_LT(turned, -10.0);

    // The same 200 pixels from near the right edge to beyond the window: the capture keeps the drag
    // going, and it turns the view as far again.
    Drag(1, 700, 300, 900, 300);
    const View beyond = Settled();
    EXPECT_NEAR(Turn(inside.Bearing(), beyond.Bearing()), turned, 0.5) << beyond;
    EXPECT_NEAR(beyond.eye[1], start.eye[1], 1e-3);
    EXPECT_NEAR(beyond.Distance(), start.Distance(), 1e-3);
}

TEST_F(DemoMouseTest, VerticalDragTiltsBetweenAFewDegreesUpAndStraightDown) {
    struct Tilt {
        const char* name;
        int fromY, toY;
        double leastElevation, mostElevation;
    };
    // Each drag, from about the middle of the view, goes well past its limit: from 73.8 degrees, 140
    // degrees either way. The presses lie apart, so as to make no double click.
    for (const Tilt& tilt : {Tilt{"down the window: toward straight down", 300, 860, 88.0, 90.0},
                             Tilt{"up the window: toward the ground", 320, -240, 2.0, 10.0}}) {
        SCOPED_TRACE(tilt.name);
        Drag(1, 400, tilt.fromY, 400, tilt.toY, 40);
        const View v = Settled();
        SCOPED_TRACE(testing::Message() << v);
        EXPECT_NEAR(v.Distance(), start.Distance(), 1e-3);
        EXPECT_GE(v.Elevation(), tilt.leastElevation);
        EXPECT_LT(v.Elevation(), tilt.mostElevation);
        EXPECT_GT(v.eye[1], 0.0) << "the eye stays above the ground";
        EXPECT_NEAR(Turn(start.Bearing(), v.Bearing()), 0.0, 0.01)
            << "a vertical drag does not turn the view";
    }
}

// The wheel steps toward the point under the pointer and keeps it there: the ground point behind it
// on the pointer's line of sight stays at the pointer's pixel, each notch brings the eye nearer, and
// neither 60 notches in nor 200 out pass the limits.
TEST_F(DemoMouseTest, WheelStepsTowardThePointUnderThePointerKeepingItThere) {
    const double px = 250.5, py = 420.5;
    Vec ground;
    ASSERT_TRUE(GroundUnder(start, px, py, &ground));
    auto notches = [&](int count, int button, bool each) {
        for (int notch = 0; notch < count; ++notch) {
            program.Click(client.x + 250, client.y + 420, button);
            if (each) {
                Settled();
            }
        }
        return Settled();
    };
    double last = Length(Sub(ground, Vec{start.eye[0], start.eye[1], start.eye[2]}));
    const double first = last;
    double worst = 0.0;
    for (int notch = 1; notch <= 10; ++notch) {
        const View v = notches(1, 4, false);
        double x = 0, y = 0;
        ASSERT_TRUE(Project(v, ground, &x, &y)) << v;
        worst = std::max({worst, std::fabs(x - px), std::fabs(y - py)});
        const double now = Length(Sub(ground, Vec{v.eye[0], v.eye[1], v.eye[2]}));
        EXPECT_LT(now, last) << "notch " << notch << ": " << v;
        last = now;
    }
    std::printf("the point under the pointer moved at most %.3f px over 10 notches; the eye went from %.1f "
                "to %.1f units of it\n",
                worst, first, last);
    EXPECT_LE(worst, 3.0);
    EXPECT_LT(last, first * 0.6);

    const View in = notches(60, 4, false);
    SCOPED_TRACE(testing::Message() << in);
    EXPECT_GT(in.eye[1], 0.0) << "never through the surface";
    EXPECT_GE(Length(Sub(ground, Vec{in.eye[0], in.eye[1], in.eye[2]})), 1.0);
    double x = 0, y = 0;
    ASSERT_TRUE(Project(in, ground, &x, &y));
    EXPECT_NEAR(x, px, 3.0);
    EXPECT_NEAR(y, py, 3.0);

    const View out = notches(200, 5, false);
    EXPECT_LT(Length(Sub(ground, Vec{out.eye[0], out.eye[1], out.eye[2]})), 460.0) << out;
    EXPECT_GT(out.Distance(), start.Distance() * 3) << out;
    // The far side of the 100 x 100 map stays inside the far plane at 1000.
    EXPECT_LT(out.Distance() + 150.0, 1000.0) << out;
}

// The depth under the pointer is read once after each frame a wheel notch, a left press or a double
// click waits for, and in no other frame: not while nothing happens, nor for a pan, a hover or a key.
TEST_F(DemoMouseTest, TheDepthIsReadOnlyInTheFrameAfterAPointInput) {
    EXPECT_EQ(probe.PixelReads(), 0u);
    program.MoveTo(client.x + 200, client.y + 200);
    program.MoveTo(client.x + 210, client.y + 220);
    Drag(3, 300, 200, 350, 250);
    program.Tap(XK_r);
    Settled();
    EXPECT_EQ(probe.PixelReads(), 0u) << "hovers, a pan and a key";
    program.Click(client.x + 400, client.y + 300, 4);
    Settled();
    EXPECT_EQ(probe.PixelReads(), 1u) << "one wheel notch";
    Settled();
    EXPECT_EQ(probe.PixelReads(), 1u) << "the frames after it";
    Drag(1, 300, 400, 320, 400);
    Settled();
    EXPECT_EQ(probe.PixelReads(), 2u) << "a left press";
}

TEST_F(DemoMouseTest, RightOrMiddleDragPansEyeAndPointTogether) {
    View before = start;
    for (int button : {3, 2}) {
        SCOPED_TRACE("button " + std::to_string(button));
        Drag(button, 300, 200, 450, 350);
        const View v = Settled();
        SCOPED_TRACE(testing::Message() << v);
        double moved = 0.0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(v.eye[i] - before.eye[i], v.target[i] - before.target[i], 1e-3)
                << "together, axis " << i;
            EXPECT_NEAR(v.Offset(i), start.Offset(i), 1e-3) << "the view direction, axis " << i;
            moved += std::fabs(v.target[i] - before.target[i]);
        }
        EXPECT_EQ(v.eye[1], before.eye[1]) << "across the ground";
        EXPECT_GT(moved, 5.0);
        before = v;
    }
}

TEST_F(DemoMouseTest, RRestoresTheStartView) {
    Drag(1, 300, 300, 450, 400);
    Drag(3, 300, 300, 400, 200);
    program.Click(client.x + 400, client.y + 300, 4);
    ASSERT_FALSE(Settled() == start);
    program.Tap(XK_r);
    EXPECT_EQ(Settled(), start);
}

TEST_F(DemoMouseTest, ClicksOfTheMenuOrFromOutsideMoveNothing) {
    const testx::Rect window = program.WindowRect();
    const std::vector<unsigned long> before = program.Popups();
    // A press on "Options" in the menu bar opens its popup; the pointer goes along the bar, clear of the
    // popup, and down into the client area, where the button comes up: all of it the menu's.
    program.MoveTo(window.x + 60, window.y + 10);
    program.Button(1, true);
    for (int i = 1; i <= 20; ++i) {
        program.MoveTo(window.x + 60 + i * 20, window.y + 10);
    }
    for (int i = 1; i <= 20; ++i) {
        program.MoveTo(window.x + 460, window.y + 10 + i * 20);
    }
    program.Button(1, false);
    ASSERT_GT(program.WaitForPopup(before).width, 0);
    EXPECT_EQ(Settled(), start) << "a drag from the menu bar";

    // With the popup still open, a press in the client area closes it and is the menu's; the pointer
    // moves on, the button held, once the popup has gone, in steps that each reach the program alone.
    program.MoveTo(client.x + 300, client.y + 300);
    program.Button(1, true);
    EXPECT_TRUE(
        testx::WaitUntil([&] { return program.Popups().size() == before.size(); }, milliseconds(5000)));
    for (int i = 1; i <= 3; ++i) {
        program.MoveTo(client.x + 300 + i * 50, client.y + 300 + i * 30);
        Settled();
    }
    program.Button(1, false);
    EXPECT_EQ(Settled(), start) << "a drag whose press closed the popup";

    // A drag from the desktop beside the window into its client area.
    program.MoveTo(client.x - 100, client.y + 300);
    program.Button(1, true);
    for (int i = 1; i <= 20; ++i) {
        program.MoveTo(client.x - 100 + i * 20, client.y + 300);
    }
    program.Button(1, false);
    EXPECT_EQ(Settled(), start) << "a drag from outside the window";
}

TEST_F(DemoMouseTest, StormOfMotionWhileDraggingKeepsFramesAndMemory) {
    // Rounds of moves to and fro with the left button held, each returning the pointer to where it
    // began. Frames must be drawn during every round, and the resident size must stay flat: the median
    // of the last rounds' sizes within a little of that of the first rounds after the first, as the
    // driver's buffers come and go by some hundreds of KiB. Under AddressSanitizer, whose quarantine
    // holds freed memory back, the size is not compared; its report at the program's exit is.
    constexpr int kRounds = 8;
    constexpr int kMoves = 10000;
    constexpr size_t kCompared = 3;
    auto calls = [&] {
        View v;
        uint64_t n = 0;
        EXPECT_TRUE(testx::WaitUntil([&] { return probe.Read(&v, &n); }, milliseconds(5000)));
        return n;
    };
    std::vector<long> resident;
    program.MoveTo(client.x + 200, client.y + 300);
    program.Button(1, true);
    for (int round = 0; round < kRounds; ++round) {
        const uint64_t first = calls();
        for (int move = 1; move <= kMoves; ++move) {
            const int step = move % 400;
            program.MoveTo(client.x + 200 + (step < 200 ? step : 400 - step) * 2, client.y + 300);
        }
        EXPECT_GE(calls() - first, 3u) << "frames drawn during round " << round;
        ASSERT_TRUE(program.Running()) << program.Stderr();
        Settled();
        resident.push_back(demo::ResidentKiB(program.pid()));
    }
    program.Button(1, false);
    const View after = Settled();
    // Every round ended where it began: the view is as at the start, give or take the sums' rounding.
    EXPECT_NEAR(Turn(start.Bearing(), after.Bearing()), 0.0, 0.1) << after;
    EXPECT_NEAR(after.Distance(), start.Distance(), 1e-3) << after;
    std::string trace;
    for (long kib : resident) {
        trace += " " + std::to_string(kib);
    }
    const long early = Median({resident.begin() + 1, resident.begin() + 1 + kCompared});
    const long late = Median({resident.end() - kCompared, resident.end()});
#ifndef PELLUCOR_SANITIZED
    EXPECT_LT(late - early, 2048) << "resident KiB after each round:" << trace;
#else
    std::printf("resident KiB after each round:%s (%ld KiB more)\n", trace.c_str(), late - early);
#endif
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(30000)), 0);
    EXPECT_EQ(program.Stderr(), "");
}

// The program showing a box of its own, fitted and lit, so that a copy's pixels are told from the
// ground's: lit faces are lifted toward white in every channel, while the ground and the overlay's
// text each lack one.
class CopyMouseTest : public DemoMouseTest {
  protected:
    void AddFiles() override {
        std::ofstream(directory.path() + "/box.obj") << testshape::Box(0.0f, 0.0f, 0.0f, 4.0f, 3.0f, 4.0f);
        std::ofstream(directory.path() + "/tower.obj") << testshape::Box(0.0f, 0.0f, 0.0f, 2.0f, 1.0f, 5.0f);
    }
    std::vector<std::string> Arguments() const override { return {"--fit", "--shade", File()}; }
    virtual std::string File() const { return "box.obj"; }

    static bool OnCopy(uint32_t pixel) {
        return (pixel >> 16 & 0xFF) >= 40 && (pixel >> 8 & 0xFF) >= 40 && (pixel & 0xFF) >= 40;
    }
    // The share of the picture's pixels that `which` picks.
    static double Share(const demo::Picture& picture, bool (*which)(uint32_t)) {
        long count = 0;
        for (uint32_t pixel : picture.pixels) {
            count += which(pixel) ? 1 : 0;
        }
        return picture.pixels.empty() ? 0.0 : static_cast<double>(count) / picture.pixels.size();
    }
    static bool Black(uint32_t pixel) { return pixel == 0; }
    // The share of the picture that the copy seen at (x, y) covers: its copy pixels reached from there
    // through copy pixels, the ground between copies keeping the others out.
    static double CopyShare(const demo::Picture& picture, int x, int y) {
        std::vector<char> seen(picture.pixels.size(), 0);
        std::vector<std::pair<int, int>> open = {{x, y}};
        long count = 0;
        while (!open.empty()) {
            const auto [px, py] = open.back();
            open.pop_back();
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) {
                continue;
            }
            const size_t i = static_cast<size_t>(py) * picture.width + px;
            if (seen[i] || !OnCopy(picture.pixels[i])) {
                continue;
            }
            seen[i] = 1;
            ++count;
            open.insert(open.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
        }
        return static_cast<double>(count) / picture.pixels.size();
    }

    // The copy pixel nearest the middle of the view (`inner`: of the copies' pixels in it, away from
    // the map's edge), clear of the overlay's corner.
    bool CopyNearTheMiddle(int* x, int* y, bool inner = false) {
        const demo::Picture picture = demo::ClientPicture(program);
        long middleX = picture.width / 2, middleY = picture.height / 2;
        if (inner) {
            long sumX = 0, sumY = 0, count = 0;
            for (int py = 0; py < picture.height; ++py) {
                for (int px = 0; px < picture.width; ++px) {
                    if (OnCopy(picture.At(px, py))) {
                        sumX += px, sumY += py, ++count;
                    }
                }
            }
            middleX = count ? sumX / count : middleX;
            middleY = count ? sumY / count : middleY;
        }
        long best = -1;
        for (int py = 0; py < picture.height; ++py) {
            for (int px = 0; px < picture.width; ++px) {
                const long dx = px - middleX, dy = py - middleY;
                if ((px > 330 || py > 160) && OnCopy(picture.At(px, py)) &&
                    (best < 0 || dx * dx + dy * dy < best)) {
                    best = dx * dx + dy * dy;
                    *x = px;
                    *y = py;
                }
            }
        }
        return best >= 0;
    }
};

// Ten notches over a copy amid those shown: the copy stays under the pointer at every notch, and after
// them the view is no more than half black (it starts at about two thirds).
TEST_F(CopyMouseTest, WheelOverACopyKeepsItUnderThePointerAndTheViewFilled) {
    int x = 0, y = 0;
    ASSERT_TRUE(CopyNearTheMiddle(&x, &y, true));
    std::string shares;
    for (int notch = 1; notch <= 10; ++notch) {
        program.Click(client.x + x, client.y + y, 4);
        Settled();
        const demo::Picture picture = demo::ClientPicture(program);
        ASSERT_FALSE(picture.empty());
        const double black = Share(picture, Black);
        shares += " " + std::to_string(static_cast<int>(black * 100.0 + 0.5));
        if (notch == 10) {
            EXPECT_LE(black, 0.5);
        }
        EXPECT_TRUE(OnCopy(picture.At(x, y))) << "notch " << notch << ": the copy left the pointer";
        if (HasFailure()) {
            picture.Save(testing::TempDir() + "wheel_over_copy.ppm");
            break;
        }
    }
    std::printf("black %% of the view after each notch over a copy:%s\n", shares.c_str());
}

// A double click on a copy frames it, and the next drag turns about its centre; Home goes back to the
// start view, and F with the pointer over the copy frames it as the double click did.
TEST_F(CopyMouseTest, DoubleClickOrFFramesTheCopyAndTheNextDragTurnsAboutIt) {
    int x = 0, y = 0;
    ASSERT_TRUE(CopyNearTheMiddle(&x, &y));
    program.Click(client.x + x, client.y + y);
    program.Click(client.x + x, client.y + y);
    const View framed = Settled();
    ASSERT_FALSE(framed == start);
    const demo::Picture picture = demo::ClientPicture(program);
    const double share = CopyShare(picture, x, y);
    std::printf("the framed copy covers %.1f %% of the drawing area\n", share * 100.0);
    EXPECT_GE(share, 0.30);
    if (HasFailure()) {
        picture.Save(testing::TempDir() + "framed_copy.ppm");
    }
    // From the direction the view had.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(framed.Offset(i) / framed.Distance(), start.Offset(i) / start.Distance(), 1e-4) << i;
    }

    Drag(1, 200, 300, 350, 300);
    const View turned = Settled();
    ExpectNear(turned.target, framed.target, 1e-3, "the copy's centre");
    EXPECT_LT(Turn(framed.Bearing(), turned.Bearing()), -10.0);

    program.Tap(XK_Home);
    EXPECT_EQ(Settled(), start);
    program.MoveTo(client.x + x, client.y + y);
    program.Tap(XK_f);
    const View again = Settled();
    ExpectNear(again.eye, framed.eye, 1e-3, "F's eye");
    ExpectNear(again.target, framed.target, 1e-3, "F's target");
}

// A press over black turns about the map's ground nearest the middle of the view: the eye keeps its
// distance from the vertical through that point. At the start view the middle's ground lies past the
// map's edge, so the point is on the edge.
TEST_F(DemoMouseTest, APressOverBlackTurnsAboutTheMapsGroundNearestTheMiddle) {
    const demo::Picture picture = demo::ClientPicture(program);
    ASSERT_FALSE(picture.empty());
    ASSERT_EQ(picture.At(790, 10), 0u) << "the fixture wants black at the top right";
    Vec middle;
    ASSERT_TRUE(GroundUnder(start, 400.0, 300.0, &middle));
    // The scene's turn of 45 degrees and shift, with the world's origin: map = R(-45) scene + 40.
    const double c = std::cos(kPi / 4.0), s = std::sin(kPi / 4.0);
    double mapX = middle.x * c - middle.z * s + 40.0, mapZ = middle.x * s + middle.z * c + 40.0;
    mapX = std::clamp(mapX, 0.0, 100.0);
    mapZ = std::clamp(mapZ, 0.0, 100.0);
    const Vec pivot{(mapX - 40.0) * c + (mapZ - 40.0) * s, 0.0, -(mapX - 40.0) * s + (mapZ - 40.0) * c};
    Drag(1, 790, 10, 640, 10);
    const View v = Settled();
    auto around = [&](const View& view) { return std::hypot(view.eye[0] - pivot.x, view.eye[2] - pivot.z); };
    EXPECT_NEAR(around(v), around(start), 1e-2) << v;
    EXPECT_NEAR(v.eye[1], start.eye[1], 1e-3);
    EXPECT_NEAR(Turn(start.Bearing(), v.Bearing()), 150 * 0.25, 1e-2) << "a quarter degree a pixel";
}

// U stands the Z-up tower up while it is shown: the picture is that of a start with --up z, and the
// title says which axis is up for a moment.
class UpMouseTest : public CopyMouseTest {
  protected:
    std::string File() const override { return "tower.obj"; }
};

TEST_F(UpMouseTest, UGivesThePictureOfAStartWithUpZ) {
    ASSERT_TRUE(program.WaitForFocus());
    program.Tap(XK_u);
    EXPECT_TRUE(
        program.WaitForTitle([](const std::string& t) { return t.find("+Z is up") != std::string::npos; }));
    Settled();
    demo::ReferenceView reference;
    const std::vector<testx::Rect> mask = {reference.FpsValueArea()};
    const demo::Picture turned = demo::WaitForStill(program, mask);
    EXPECT_TRUE(program.WaitForTitle(
        [](const std::string& t) { return t.find("is up") == std::string::npos; }, milliseconds(10000)));

    testx::Program upZ;
    ASSERT_TRUE(
        upZ.Start(demo::ProgramPath(), directory.path(), {}, {"--fit", "--shade", "--up", "z", "tower.obj"}));
    ASSERT_TRUE(upZ.WaitForWindow());
    ASSERT_TRUE(demo::WaitForClientArea(upZ));
    const demo::Picture started = demo::WaitForStill(upZ, mask);
    ASSERT_EQ(turned.pixels.size(), started.pixels.size());
    const demo::Difference difference = demo::Compare(turned, started, mask);
    std::printf("U against --up z: %d of %zu pixels differ\n", difference.count, turned.pixels.size());
    EXPECT_LE(difference.count, static_cast<int>(turned.pixels.size() / 200)) << difference.Describe();
    if (HasFailure()) {
        turned.Save(testing::TempDir() + "u_turned.ppm");
        started.Save(testing::TempDir() + "u_started.ppm");
    }
    upZ.Close();
    EXPECT_EQ(upZ.WaitForExit(milliseconds(20000)), 0);
}

} // namespace
