// Camera: the worked examples of Set, Move and Zoom, the mouse's Orbit, Approach and Slide, and Apply
// against a real GL context; the pointer's moves (a step toward a point, a turn about one, framing a box)
// checked by where GLU projects points, and Unproject against depths that GL drew.
#include "engine/camera.h"
#include "platform/platform.h"
#include "tests/support/gl_window.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Compares component by component with GoogleTest's four-ulp float check. The checks are
// non-fatal, so a wrong vector reports each bad component and the later checks still run. Near an
// expected 0 that tolerance is practically nothing, so such a component has to come out as exactly
// zero.
void ExpectVec(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
}

// Each row sets a fresh camera, runs one action and compares all three vectors, so a move that
// disturbs a vector it should leave alone fails as well.
TEST(Camera, WorkedExamples) {
    // The vectors stand in the order Camera::Set takes them: target first, then eye, then up.
    // Swapping two in a row still compiles, as all three are Vec3.
    struct Case {
        std::string name;
        Vec3 target, eye, up;
        std::function<void(Camera&)> action;
        Vec3 wantTarget, wantEye, wantUp;
    };
    const Vec3 zero;
    const Vec3 yUp(0, 1, 0);
    const Vec3 origin(0, 0, 0);
    const Vec3 eye10(0, 0, 10);
    // The factor is captured by value because the returned lambda is kept in the table and runs
    // long after this call has ended.
    auto zoom = [](float factor) { return [factor](Camera& c) { c.Zoom(factor); }; };
    // Zoom's factor is not a plain ratio: with the eye 10 away, 0.05 gives 10 * 10 * 0.05 = 5, and
    // 0.1 gives 10 again. A row with another starting distance needs its expected eye worked out
    // from that distance squared.
    const std::vector<Case> cases = {
        {"Set stores target, eye, up in that order", Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9),
         [](Camera&) {}, Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9)},
        {"Move pans eye and target", Vec3(50, 1, 50), Vec3(50, 70, 70), yUp,
         [](Camera& c) { c.Move(0.5f, 0, 0); }, Vec3(50.5f, 1, 50), Vec3(50.5f, 70, 70), yUp},
        {"Move on every axis", Vec3(1, 1, 1), Vec3(2, 3, 4), yUp, [](Camera& c) { c.Move(-1, 2, -3); },
         Vec3(0, 3, -2), Vec3(1, 5, 1), yUp},
        // The new distance is L * L * factor with L = 10.
        {"Zoom 0.05 halves the distance", origin, eye10, yUp, zoom(0.05f), origin, Vec3(0, 0, 5), yUp},
        {"Zoom 0.1 keeps it", origin, eye10, yUp, zoom(0.1f), origin, Vec3(0, 0, 10), yUp},
        {"Zoom 0.2 doubles it", origin, eye10, yUp, zoom(0.2f), origin, Vec3(0, 0, 20), yUp},
        {"Zoom 0 puts the eye on the target", origin, eye10, yUp, zoom(0.0f), origin, origin, yUp},
        {"Zoom -0.05 crosses the target", origin, eye10, yUp, zoom(-0.05f), origin, Vec3(0, 0, -5), yUp},
        // L = 5, so 0.4 takes the distance to 10 along (3, 4, 0).
        {"Zoom off the origin and off-axis", Vec3(1, 1, 1), Vec3(4, 5, 1), yUp, zoom(0.4f), Vec3(1, 1, 1),
         Vec3(7, 9, 1), yUp},
        {"Zoom with eye on target stays there", Vec3(3, 4, 5), Vec3(3, 4, 5), yUp, zoom(2.0f), Vec3(3, 4, 5),
         Vec3(3, 4, 5), yUp},
        {"A default camera zooms to zeros", zero, zero, zero, zoom(0.5f), zero, zero, zero},
    };
    for (const Case& c : cases) {
        Camera camera;
        camera.Set(c.target, c.eye, c.up);
        c.action(camera);
        ExpectVec(camera.target, c.wantTarget, c.name + ": target");
        ExpectVec(camera.eye, c.wantEye, c.name + ": eye");
        ExpectVec(camera.up, c.wantUp, c.name + ": up");
    }
}

// The mouse's moves from the demo's start view (distance sqrt(69^2 + 20^2) = 71.84, elevation 73.83
// degrees), their limits, and the positions where they have no direction to go.
TEST(Camera, MouseMovesAndTheirLimits) {
    // There is no up vector here: the loop below gives every case the same one and checks that it
    // comes back unchanged.
    struct Case {
        std::string name;
        Vec3 target, eye;
        std::function<void(Camera&)> action;
        Vec3 wantTarget, wantEye;
    };
    const Vec3 target(50, 1, 50);
    const Vec3 start(50, 70, 70);
    // The start eye lies (0, 69, 20) from the target. This length, kept in double, feeds both
    // helpers below, so the expected points carry little rounding of their own.
    const double distance = std::sqrt(69.0 * 69.0 + 20.0 * 20.0);
    // The eye at a given elevation above the target, at the start distance and still in the plane
    // x = 50. For 5 degrees: y = 1 + 71.84 * sin 5 = 7.26 and z = 50 + 71.84 * cos 5 = 121.57.
    auto tilted = [&](double degrees) {
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        return Vec3(50.0f, static_cast<float>(1.0 + distance * std::sin(radians)),
                    static_cast<float>(50.0 + distance * std::cos(radians)));
    };
    // The eye at a given distance from the target on the line through the start eye, so only the
    // distance differs. Half the start distance gives y = 1 + 34.5 = 35.5 and z = 50 + 10 = 60.
    auto along = [&](double length) {
        return Vec3(50.0f, static_cast<float>(1.0 + 69.0 * length / distance),
                    static_cast<float>(50.0 + 20.0 * length / distance));
    };
    // Many small steps push far past a limit: 500 steps of 0.9 would shrink the distance to almost
    // nothing and 100 steps of 1 / 0.9 would grow it about 37,000 times. The expected distance is
    // therefore the limit itself, and further steps there must not drift.
    auto repeat = [](int times, std::function<void(Camera&)> action) {
        return [times, action](Camera& c) {
            for (int i = 0; i < times; ++i) {
                action(c);
            }
        };
    };
    // This eye is straight over the target below, so the view has no direction along the ground
    // and Slide has nothing to measure right or forward by.
    const Vec3 above(3, 9, 4);
    const Vec3 below(3, 1, 4);
    const std::vector<Case> cases = {
        {"Orbit 90 turns counter-clockwise seen from above", target, start, [](Camera& c) { c.Orbit(90, 0); },
         target, Vec3(70, 70, 50)},
        {"Orbit -180 goes round to the far side", target, start, [](Camera& c) { c.Orbit(-180, 0); }, target,
         Vec3(50, 70, 30)},
        {"Orbit tilts up by degrees", target, start, [](Camera& c) { c.Orbit(0, 10); }, target,
         tilted(std::atan2(69.0, 20.0) * 180.0 / 3.14159265358979323846 + 10.0)},
        {"Orbit stops short of straight down", target, start, [](Camera& c) { c.Orbit(0, 90); }, target,
         tilted(89.5)},
        {"Orbit stops a few degrees above the ground", target, start, [](Camera& c) { c.Orbit(0, -90); },
         target, tilted(5.0)},
        {"Orbit with the eye on the target stays", target, target, [](Camera& c) { c.Orbit(30, 30); }, target,
         target},
        {"Approach 0.5 halves the distance", target, start, [](Camera& c) { c.Approach(0.5f); }, target,
         along(distance / 2)},
        {"Approach nearer stops at the least distance", target, start,
         repeat(500, [](Camera& c) { c.Approach(0.9f); }), target, along(Camera::kMinDistance)},
        {"Approach farther stops at the greatest distance", target, start,
         repeat(100, [](Camera& c) { c.Approach(1.0f / 0.9f); }), target, along(Camera::kMaxDistance)},
        {"Approach nearer from inside the least distance stays", target, along(0.5),
         [](Camera& c) { c.Approach(0.9f); }, target, along(0.5)},
        {"Approach farther from inside the least distance goes out", target, along(0.5),
         [](Camera& c) { c.Approach(1.5f); }, target, along(0.75)},
        {"Approach by 0 or less stays", target, start,
         [](Camera& c) {
             // Zero would put the eye on the target and a negative factor would carry it through
             // to the other side; both calls must leave it where it was.
             c.Approach(0.0f);
             c.Approach(-2.0f);
         },
         target, start},
        {"Slide right, with the view looking along -z, is +x", target, start,
         [](Camera& c) { c.Slide(2, 0); }, Vec3(52, 1, 50), Vec3(52, 70, 70)},
        {"Slide forward is along the ground toward the target", target, start,
         [](Camera& c) { c.Slide(0, 3); }, Vec3(50, 1, 47), Vec3(50, 70, 67)},
        {"Slide looking along +x", Vec3(10, 0, 0), Vec3(0, 5, 0), [](Camera& c) { c.Slide(1, 2); },
         Vec3(12, 0, 1), Vec3(2, 5, 1)},
        {"Slide looking straight down stays", below, above, [](Camera& c) { c.Slide(1, 1); }, below, above},
    };
    const Vec3 yUp(0, 1, 0);
    for (const Case& c : cases) {
        Camera camera;
        camera.Set(c.target, c.eye, yUp);
        c.action(camera);
        // Picks a component by index, so that the loop can name the axis that failed.
        auto at = [](const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); };
        for (int i = 0; i < 3; ++i) {
            // A fixed tolerance instead of ExpectVec: the angles and the hundreds of repeated
            // steps gather more rounding than the four ulps allowed there, which near 70 is only
            // about 0.00003.
            EXPECT_NEAR(at(camera.target, i), at(c.wantTarget, i), 1e-3)
                << c.name << ": target [" << i << "]";
            EXPECT_NEAR(at(camera.eye, i), at(c.wantEye, i), 1e-3) << c.name << ": eye [" << i << "]";
        }
        // No mouse move computes a new up vector, so the strict comparison fits here.
        ExpectVec(camera.up, yUp, c.name + ": up");
    }
}

// Takes the name of a matrix to query, such as GL_MODELVIEW_MATRIX, not the mode GL_MODELVIEW. A
// GL context must be current.
std::array<float, 16> Matrix(GLenum which) {
    std::array<float, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

// The elements are in OpenGL's column-major order, so a failure at 12, 13 or 14 points at the
// translation.
void ExpectMatrix(const std::array<float, 16>& actual, const std::array<float, 16>& expected,
                  const char* what) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(actual[i], expected[i]) << what << " element " << i;
    }
}

TEST(Camera, ApplyMultipliesTheCurrentMatrixByOneLookAt) {
    // GL calls need a current context, so the window comes first and the test stops if it could
    // not be made.
    testx::GlWindow window(16, 16);
    ASSERT_TRUE(window.ok());

    Camera camera;
    // The fractions .5 and .25 are exact in float, so the camera's floats and the double literals
    // given to gluLookAt below are the same numbers.
    camera.Set(Vec3(50, 1, 50), Vec3(50.5f, 70, 70.25f), Vec3(0, 1, 0));

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Starting from a translation instead of the identity tells multiplying from loading: an Apply
    // that replaced the matrix would lose (1, 2, 3).
    glTranslatef(1, 2, 3);
    camera.Apply();
    std::array<float, 16> applied = Matrix(GL_MODELVIEW_MATRIX);

    glLoadIdentity();
    glTranslatef(1, 2, 3);
    // gluLookAt takes the eye before the target, the reverse of Camera::Set.
    gluLookAt(50.5, 70, 70.25, 50, 1, 50, 0, 1, 0);
    ExpectMatrix(applied, Matrix(GL_MODELVIEW_MATRIX), "modelview");

    // Apply works on whichever matrix is current and selects no mode of its own.
    glLoadIdentity();
    // Kept before the mode changes, to show at the end that an Apply on the projection matrix left
    // the modelview matrix alone.
    const std::array<float, 16> identity = Matrix(GL_MODELVIEW_MATRIX);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    camera.Apply();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // This has to hold before the next glLoadIdentity, which would otherwise reset another matrix
    // and spoil the comparisons after it.
    EXPECT_EQ(mode, GL_PROJECTION);
    std::array<float, 16> projection = Matrix(GL_PROJECTION_MATRIX);
    glLoadIdentity();
    gluLookAt(50.5, 70, 70.25, 50, 1, 50, 0, 1, 0);
    ExpectMatrix(projection, Matrix(GL_PROJECTION_MATRIX), "projection");
    ExpectMatrix(Matrix(GL_MODELVIEW_MATRIX), identity, "untouched modelview");

    GLint depth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    // A projection stack starts at depth 1, so any other depth means a push without its pop.
    EXPECT_EQ(depth, 1);
    // OpenGL keeps an error flag until it is read, so this one check covers the GL calls before
    // it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Where gluProject puts a point for the demo's projection of a width x height view and the camera:
// window x from the left, y from the top, and depth.
std::array<double, 3> Projected(const Camera& camera, int width, int height, const Vec3& p) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(Camera::kFieldOfView, static_cast<double>(width) / height, Camera::kNearPlane,
                   Camera::kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    camera.Apply();
    std::array<double, 16> model{}, projection{};
    glGetDoublev(GL_MODELVIEW_MATRIX, model.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    const GLint viewport[4] = {0, 0, width, height};
    double x = 0, y = 0, z = 0;
    gluProject(p.x, p.y, p.z, model.data(), projection.data(), viewport, &x, &y, &z);
    return {x, height - y, z};
}

Camera StartCamera() {
    Camera camera;
    camera.Set(Vec3(50, 1, 50), Vec3(50, 70, 70), Vec3(0, 1, 0));
    return camera;
}

double Distance(const Vec3& a, const Vec3& b) {
    return (a - b).Length();
}

// Unproject takes a drawn pixel's depth back to the point drawn there, and a pixel where nothing is
// drawn to the ground under it: a quad at height 3 over part of an 80 x 60 view, read back from GL.
TEST(Camera, UnprojectFindsTheDrawnPointOrTheGround) {
    constexpr int kWidth = 80, kHeight = 60;
    testx::GlWindow window(kWidth, kHeight);
    ASSERT_TRUE(window.ok());
    Camera camera = StartCamera();
    Projected(camera, kWidth, kHeight, Vec3());
    glViewport(0, 0, kWidth, kHeight);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    glVertex3f(40, 3, 40);
    glVertex3f(60, 3, 40);
    glVertex3f(60, 3, 55);
    glVertex3f(40, 3, 55);
    glEnd();
    std::vector<float> depths(kWidth * kHeight);
    glReadPixels(0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    int onQuad = 0, onGround = 0;
    for (int y = 0; y < kHeight; y += 3) {
        for (int x = 0; x < kWidth; x += 3) {
            const double depth = depths[static_cast<size_t>(kHeight - 1 - y) * kWidth + x];
            Vec3 p;
            ASSERT_TRUE(camera.Unproject(kWidth, kHeight, x, y, depth, &p)) << x << ", " << y;
            const bool drawn = depth < 1.0;
            (drawn ? onQuad : onGround) += 1;
            EXPECT_NEAR(p.y, drawn ? 3.0 : 0.0, drawn ? 0.02 : 1e-4) << x << ", " << y;
            // Back at the pixel's centre, within the depth buffer's steps.
            const auto at = Projected(camera, kWidth, kHeight, p);
            EXPECT_NEAR(at[0], x + 0.5, 0.01) << x << ", " << y;
            EXPECT_NEAR(at[1], y + 0.5, 0.01) << x << ", " << y;
        }
    }
    EXPECT_GT(onQuad, 10);
    EXPECT_GT(onGround, 10);

    // Looking level, the upper half of the view meets no ground.
    camera.Set(Vec3(0, 2, 0), Vec3(0, 2, 10), Vec3(0, 1, 0));
    Vec3 p;
    EXPECT_FALSE(camera.Unproject(kWidth, kHeight, 40, 10, 1.0, &p));
    EXPECT_TRUE(camera.Unproject(kWidth, kHeight, 40, 50, 1.0, &p));
    EXPECT_FALSE(camera.Unproject(0, kHeight, 40, 50, 1.0, &p));
}

// A step toward a point keeps it at its pixel, the view's direction and the limits: never nearer the
// point than the least distance, never farther than the greatest, never under the ground.
TEST(Camera, ApproachPointKeepsThePointUnderThePointer) {
    testx::GlWindow window(16, 16);
    ASSERT_TRUE(window.ok());
    struct Case {
        const char* name;
        Vec3 point;
        float scale;
        int steps;
        double wantDistance; // from the point after the steps; 0: the start distance times scale^steps
    };
    const Camera start = StartCamera();
    const std::vector<Case> cases = {
        {"one step in toward a copy's top", Vec3(30, 4, 42), 0.9f, 1, 0.0},
        {"ten steps in toward the ground", Vec3(62, 0, 35), 0.9f, 10, 0.0},
        {"in toward the ground stops short of it", Vec3(62, 0, 35), 0.9f, 500, Camera::kMinDistance},
        {"out stops at the greatest distance", Vec3(30, 4, 42), 1.0f / 0.9f, 100, Camera::kMaxDistance},
        {"in toward the top of a tall copy", Vec3(50, 40, 56), 0.5f, 20, Camera::kMinDistance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera = start;
        const auto before = Projected(camera, 800, 600, c.point);
        const double distance = Distance(camera.eye, c.point);
        const Vec3 look = camera.target - camera.eye;
        for (int i = 0; i < c.steps; ++i) {
            camera.ApproachPoint(c.point, c.scale);
        }
        const auto after = Projected(camera, 800, 600, c.point);
        EXPECT_NEAR(after[0], before[0], 0.05);
        EXPECT_NEAR(after[1], before[1], 0.05);
        const double got = Distance(camera.eye, c.point);
        if (c.wantDistance == 0.0) {
            EXPECT_NEAR(got, distance * std::pow(c.scale, c.steps), 1e-3);
        } else {
            EXPECT_NEAR(got, c.wantDistance, 1e-3);
        }
        EXPECT_GE(camera.eye.y, Camera::kMinEyeHeight - 1e-4);
        // The target keeps the view's direction, at a distance scaled as the point's.
        const Vec3 now = camera.target - camera.eye;
        EXPECT_NEAR(now.x / now.Length(), look.x / look.Length(), 1e-4);
        EXPECT_NEAR(now.y / now.Length(), look.y / look.Length(), 1e-4);
        EXPECT_NEAR(now.Length() / look.Length(), got / distance, 1e-3);
    }
}

TEST(Camera, OrbitAboutTurnsRigidlyAboutThePivotWithinTheTilts) {
    const Camera start = StartCamera();
    // About the target it is Orbit.
    for (const auto& turn : {std::array<float, 2>{90, 0}, {-35, 10}, {0, -90}, {20, 90}}) {
        Camera orbit = start, about = start;
        orbit.Orbit(turn[0], turn[1]);
        about.OrbitAbout(start.target, turn[0], turn[1]);
        EXPECT_NEAR(Distance(orbit.eye, about.eye), 0.0, 1e-3) << turn[0] << ", " << turn[1];
        EXPECT_NEAR(Distance(orbit.target, about.target), 0.0, 1e-3) << turn[0] << ", " << turn[1];
    }
    // About a point off the line of sight: eye and target keep their distances from it and from each
    // other, and the line of sight's elevation stops at the limits.
    const Vec3 pivot(40, 3, 44);
    for (float pitch : {-200.0f, -10.0f, 0.0f, 10.0f, 200.0f}) {
        Camera camera = start;
        camera.OrbitAbout(pivot, 60, pitch);
        EXPECT_NEAR(Distance(camera.eye, pivot), Distance(start.eye, pivot), 1e-3) << pitch;
        EXPECT_NEAR(Distance(camera.target, pivot), Distance(start.target, pivot), 1e-3) << pitch;
        EXPECT_NEAR(Distance(camera.eye, camera.target), Distance(start.eye, start.target), 1e-3) << pitch;
        const Vec3 sight = camera.eye - camera.target;
        const double elevation =
            std::atan2(sight.y, std::hypot(sight.x, sight.z)) * 180.0 / 3.14159265358979323846;
        const double startElevation = std::atan2(69.0, 20.0) * 180.0 / 3.14159265358979323846;
        EXPECT_NEAR(elevation, std::clamp(startElevation + pitch, 5.0, 89.5), 1e-3) << pitch;
        EXPECT_GE(camera.eye.y, Camera::kMinEyeHeight);
    }
    // A tilt toward the ground that would take a low eye under it, about a far point, stops at the
    // floor, the distances kept.
    Camera low;
    low.Set(Vec3(0, 0, 0), Vec3(0, 4, 20), Vec3(0, 1, 0));
    Camera turned = low;
    const Vec3 far(0, 0, -100);
    turned.OrbitAbout(far, 0, -20);
    EXPECT_NEAR(turned.eye.y, Camera::kMinEyeHeight, 1e-3);
    EXPECT_NEAR(Distance(turned.eye, far), Distance(low.eye, far), 1e-3);
    EXPECT_LT(turned.target.y, 0.0f) << "tilted toward the ground";
}

// Framing: the box's centre looked at from the same direction, its farthest corner at the fraction of
// the view's height or width, and no corner beyond it.
TEST(Camera, FrameFitsTheBoxToTheFractionFromTheSameDirection) {
    testx::GlWindow window(16, 16);
    ASSERT_TRUE(window.ok());
    struct Case {
        const char* name;
        Vec3 low, high;
    };
    const std::vector<Case> cases = {
        {"a fitted copy", Vec3(30, 0, 40), Vec3(34.8f, 4, 44.8f)},
        {"a tall tower", Vec3(10, 0, 10), Vec3(12, 12.6f, 12)},
        {"a wide flat plate", Vec3(0, 0, 0), Vec3(6, 0.1f, 6)},
        {"a point", Vec3(5, 1, 5), Vec3(5, 1, 5)},
    };
    Camera start = StartCamera();
    start.Orbit(30, -20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 corners[8];
        for (int i = 0; i < 8; ++i) {
            corners[i] =
                Vec3(i & 1 ? c.high.x : c.low.x, i & 2 ? c.high.y : c.low.y, i & 4 ? c.high.z : c.low.z);
        }
        Camera camera = start;
        camera.Frame(corners, 8, 800.0 / 600.0, 2.0 / 3.0);
        const Vec3 centre = (c.low + c.high) * 0.5f;
        EXPECT_NEAR(Distance(camera.target, centre), 0.0, 1e-4);
        const Vec3 was = start.eye - start.target, now = camera.eye - camera.target;
        EXPECT_NEAR(now.x / now.Length(), was.x / was.Length(), 1e-4);
        EXPECT_NEAR(now.y / now.Length(), was.y / was.Length(), 1e-4);
        double most = 0.0;
        for (const Vec3& corner : corners) {
            const auto at = Projected(camera, 800, 600, corner);
            most = std::max({most, std::fabs(at[0] - 400.0) / 400.0, std::fabs(at[1] - 300.0) / 300.0});
        }
        if (Distance(c.low, c.high) > 0.0f) {
            EXPECT_NEAR(most, 2.0 / 3.0, 1e-3);
        } else {
            EXPECT_NEAR(now.Length(), Camera::kMinDistance, 1e-4);
        }
    }
}

} // namespace
