// Camera: the worked examples of Set, Move and Zoom, the mouse's Orbit, Approach and Slide, and Apply
// against a real GL context.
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

} // namespace
