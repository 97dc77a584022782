// The default map drawn into a real GL context and checked by its pixels: every leaf shows its
// quadrant colour at its centre, the map ends where it must, and drawing leaves the matrix stack as
// documented.
#include "app/app.h"
#include "engine/camera.h"
#include "platform/platform.h"
#include "tests/support/gl_window.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

App theApp;

namespace {

constexpr uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kPurple = 0x800080, kBlack = 0;

bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 2) {
            return false;
        }
    }
    return true;
}

class WorldRender : public testing::Test {
  protected:
    static constexpr int kSize = 256;

    void SetUp() override {
        ASSERT_TRUE(window.ok());
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_DITHER);
        glDisable(GL_FOG);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glShadeModel(GL_FLAT);
        glClearColor(0, 0, 0, 1);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 0.1, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Looking down at the map centre from above, tilted so that the far rows are smaller.
        camera.Set(Vec3(0, 0, 0), Vec3(0, 160, 30), Vec3(0, 1, 0));
        camera.Apply();
        glGetDoublev(GL_MODELVIEW_MATRIX, view.data());
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        glGetIntegerv(GL_VIEWPORT, viewport.data());
    }

    // The pixel that shows world point (x, 0, z), in the coordinates before World::Render.
    uint32_t PixelAtWorld(const std::vector<uint32_t>& pixels, double x, double z) {
        double wx = 0, wy = 0, wz = 0;
        EXPECT_TRUE(gluProject(x, 0, z, view.data(), projection.data(), viewport.data(), &wx, &wy, &wz));
        int px = static_cast<int>(wx);
        int py = kSize - 1 - static_cast<int>(wy);
        EXPECT_TRUE(px >= 0 && px < kSize && py >= 0 && py < kSize) << x << ", " << z;
        return testx::PixelAt(pixels, kSize, px, py);
    }

    testx::GlWindow window{kSize, kSize};
    Camera camera;
    std::array<double, 16> view{}, projection{};
    std::array<GLint, 4> viewport{};
};

TEST_F(WorldRender, DefaultMapShowsEachLeafInItsQuadrantColour) {
    World::Instance()->Init();
    theApp.renderedCopies = 0;
    World::Instance()->Render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(theApp.renderedCopies, 256);
    std::vector<uint32_t> pixels = window.ReadPixels();

    // Leaf corners along each axis; a leaf's colour is its place among its three siblings.
    const int corners[17] = {0, 6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93, 100};
    for (int j = 0; j < 16; ++j) {
        for (int i = 0; i < 16; ++i) {
            double cx = (corners[i] + corners[i + 1]) / 2.0 - 50;
            double cz = (corners[j] + corners[j + 1]) / 2.0 - 50;
            const uint32_t want[4] = {kRed, kGreen, kBlue, kPurple};
            uint32_t got = PixelAtWorld(pixels, cx, cz);
            EXPECT_TRUE(Near(got, want[(i % 2) + 2 * (j % 2)]))
                << "leaf " << i << ", " << j << " shows " << std::hex << got;
        }
    }

    // The map spans -50 to 50 on x and z: just inside each corner is that corner leaf's colour, just
    // outside is the clear colour.
    struct Probe {
        double x, z;
        uint32_t want;
    };
    const Probe probes[] = {
        {-49.5, -49.5, kRed},   {49.5, -49.5, kGreen},  {-49.5, 49.5, kBlue}, {49.5, 49.5, kPurple},
        {-50.5, -49.5, kBlack}, {-49.5, -50.5, kBlack}, {50.5, 49.5, kBlack}, {49.5, 50.5, kBlack},
    };
    for (const Probe& p : probes) {
        uint32_t got = PixelAtWorld(pixels, p.x, p.z);
        EXPECT_TRUE(Near(got, p.want)) << p.x << ", " << p.z << " shows " << std::hex << got;
    }
}

TEST_F(WorldRender, DrawingLeavesTheShiftAndTheLastColourInEffect) {
    World::Instance()->Init();
    glLoadMatrixd(view.data());
    glTranslatef(-50, 0, -50);
    std::array<float, 16> want{}, got{};
    glGetFloatv(GL_MODELVIEW_MATRIX, want.data());
    glLoadMatrixd(view.data());
    World::Instance()->Render();
    glGetFloatv(GL_MODELVIEW_MATRIX, got.data());
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(got[i], want[i]) << i;
    }
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);

    std::array<float, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    EXPECT_EQ(colour, (std::array<float, 4>{0.5f, 0, 0.5f, 1}));
}

} // namespace
