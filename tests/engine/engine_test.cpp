// Engine hook dispatch against real windows and GLX contexts of the platform layer, under Xvfb.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/support/layer_window.h"

// Xlib's macros (None, Bool, Status) would clash with GoogleTest's names: X headers come last.
#include "platform/linux/x11_internal.h"

#include <string>
#include <vector>

namespace {

// A shown 800 x 600 top-level window of the layer, destroyed with the fixture.
class EngineTest : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests use the window
    // without checking it again.
    void SetUp() override {
        window = testx::MakeLayerWindow("engine", 800, 600);
        ASSERT_NE(window, nullptr);
    }
    // The engines are locals of the test bodies, so they are gone, with their contexts, before
    // their window is destroyed.
    void TearDown() override { DestroyWindow(window); }

    HWND window = nullptr;
};

// Records every hook; the pixel-format hook may spoil the descriptor.
class ProbeEngine : public Engine {
  public:
    // The hooks in the order they ran, sizes included. Tests compare the whole list, so an extra
    // or repeated call fails too.
    std::vector<std::string> calls;
    // The descriptor as the engine handed it over, copied before spoil can change it.
    PIXELFORMATDESCRIPTOR seen = {};
    // Null leaves the descriptor as it is. A plain function pointer takes only lambdas without
    // captures.
    void (*spoil)(PIXELFORMATDESCRIPTOR*) = nullptr;
    bool currentAtInit = false;
    int depthBitsAtInit = 0;
    float clearRed = 1.0f;

    HGLRC Context() const { return renderContext; }

  protected:
    void SetupPixelFormat(PIXELFORMATDESCRIPTOR* pfd) override {
        calls.push_back("SetupPixelFormat");
        seen = *pfd;
        if (spoil) {
            spoil(pfd);
        }
    }
    void OnInit() override {
        calls.push_back("OnInit");
        // The null check matters: with no context at all both handles would be null and compare
        // equal.
        currentAtInit = renderContext != nullptr && wglGetCurrentContext() == renderContext;
        glGetIntegerv(GL_DEPTH_BITS, &depthBitsAtInit);
    }
    void OnResize(int width, int height) override {
        calls.push_back("OnResize " + std::to_string(width) + "x" + std::to_string(height));
    }
    void OnFrame() override {
        calls.push_back("OnFrame");
        // Set before BeginScene because a clear uses the colour in force at that moment;
        // ShownPixel then tells one frame from the next by it.
        glClearColor(clearRed, 0.0f, 0.0f, 1.0f);
        BeginScene();
        EndScene();
    }
};

// The pixel in the middle of the window's client area, as the X server shows it.
unsigned long ShownPixel(HWND window) {
    Display* dpy = x11Display();
    Window drawable = x11DrawableOf(GetDC(window));
    // Waits until the X server has handled the requests sent so far, so the image is not read
    // ahead of the drawing.
    XSync(dpy, False);
    XImage* image = XGetImage(dpy, drawable, 400, 300, 1, 1, AllPlanes, ZPixmap);
    if (!image) {
        // No real pixel can equal this, since the mask below keeps results within 0xFFFFFF.
        return 0xFFFFFFFF;
    }
    unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

TEST_F(EngineTest, ResizeCallsNothingBeforeCreateOrWhileMinimised) {
    ProbeEngine engine;
    engine.Resize();
    EXPECT_TRUE(engine.calls.empty());

    ASSERT_TRUE(engine.Create(window));
    ShowWindow(window, SW_MINIMIZE);
    // Drops the hooks that Create ran, so an empty list afterwards speaks for Resize alone.
    engine.calls.clear();
    engine.Resize();
    EXPECT_TRUE(engine.calls.empty());

    ShowWindow(window, SW_RESTORE);
    engine.Resize();
    // The same call reports the full size once the window is restored, so the silence before came
    // from its being minimised.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"OnResize 800x600"}));
}

TEST_F(EngineTest, CreateRunsOnInitOnceWithTheContextCurrent) {
    ProbeEngine engine;
    ASSERT_TRUE(engine.Create(window));
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"SetupPixelFormat", "OnInit"}));
    EXPECT_TRUE(engine.currentAtInit);
    // The scene depth-tests, so the descriptor asks for a depth buffer and the format chosen has one.
    EXPECT_EQ(engine.seen.nSize, 40);
    // Double buffering (0x1), drawing to a window (0x4) and OpenGL support (0x20).
    EXPECT_EQ(engine.seen.dwFlags, 0x25u);
    EXPECT_EQ(engine.seen.cColorBits, 32);
    EXPECT_EQ(engine.seen.cAlphaBits, 32);
    EXPECT_EQ(engine.seen.cDepthBits, 24);
    // Only some depth is required, as the system may choose a format whose depth differs from the
    // 24 bits asked for.
    EXPECT_GT(engine.depthBitsAtInit, 0);

    engine.Resize();
    engine.Frame();
    // Create alone reports no size: OnResize comes from the explicit Resize.
    EXPECT_EQ(engine.calls,
              (std::vector<std::string>{"SetupPixelFormat", "OnInit", "OnResize 800x600", "OnFrame"}));
    EXPECT_EQ(engine.GetWidth(), 800);
    EXPECT_EQ(engine.GetHeight(), 600);
    EXPECT_EQ(engine.GetDC(), GetDC(window));
}

TEST_F(EngineTest, FramesReachTheWindowThroughSwapBuffers) {
    ProbeEngine engine;
    ASSERT_TRUE(engine.Create(window));
    engine.Resize();
    engine.Frame();
    EXPECT_EQ(ShownPixel(window), 0xFF0000u);
    // A second colour shows that each frame reaches the window, not just the first.
    engine.clearRed = 0.0f;
    engine.Frame();
    EXPECT_EQ(ShownPixel(window), 0x000000u);
}

TEST_F(EngineTest, RefusedDescriptorsCallNoFurtherHook) {
    // Each entry breaks one field of an otherwise good descriptor, so each refusal has a single
    // cause.
    void (*const spoilers[])(PIXELFORMATDESCRIPTOR*) = {
        [](PIXELFORMATDESCRIPTOR* pfd) { pfd->dwFlags &= ~PFD_SUPPORT_OPENGL; },
        [](PIXELFORMATDESCRIPTOR* pfd) { pfd->iPixelType = 1; }, // colour-index
        [](PIXELFORMATDESCRIPTOR* pfd) { pfd->cDepthBits = 255; },
    };
    for (auto spoil : spoilers) {
        ProbeEngine engine;
        engine.spoil = spoil;
        EXPECT_FALSE(engine.Create(window));
        // The first hook has to run, since it does the spoiling; OnInit must not follow, as there
        // is no context for it.
        EXPECT_EQ(engine.calls, (std::vector<std::string>{"SetupPixelFormat"}));
        EXPECT_EQ(engine.Context(), nullptr);
    }
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST_F(EngineTest, APixelFormatIsSetOncePerWindow) {
    ProbeEngine first;
    ASSERT_TRUE(first.Create(window));
    ProbeEngine second;
    EXPECT_FALSE(second.Create(window));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"SetupPixelFormat"}));
    // The refused second engine must not disturb the context that is already current.
    EXPECT_EQ(wglGetCurrentContext(), first.Context());
}

TEST_F(EngineTest, DestructionReleasesTheContextWhetherOrNotCreateSucceeded) {
    { ProbeEngine never; }
    {
        ProbeEngine failed;
        failed.spoil = [](PIXELFORMATDESCRIPTOR* pfd) { pfd->iPixelType = 1; };
        EXPECT_FALSE(failed.Create(window));
    }
    {
        ProbeEngine engine;
        // This succeeds on the window where the engine above was refused, so a refused descriptor
        // must not use up the window's one pixel format.
        ASSERT_TRUE(engine.Create(window));
        EXPECT_NE(wglGetCurrentContext(), nullptr);
    }
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_FALSE(wglDeleteContext(nullptr));
}

TEST_F(EngineTest, ReleasingTheContextForgetsItsHandle) {
    ProbeEngine engine;
    ASSERT_TRUE(engine.Create(window));
    engine.ReleaseContext();
    EXPECT_EQ(engine.Context(), nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);

    // A context made since may sit where the deleted one was: a second release leaves it alone.
    HWND other = testx::MakeLayerWindow("engine, second", 64, 64);
    ASSERT_NE(other, nullptr);
    {
        ProbeEngine second;
        ASSERT_TRUE(second.Create(other));
        // The second engine's context is current now. A release through a remembered handle could
        // delete it, so the first engine must have cleared its own.
        engine.ReleaseContext();
        EXPECT_TRUE(wglMakeCurrent(GetDC(other), second.Context())) << "the second engine's context lives";
    }
    // Comes after the inner scope, so the second engine lets go of its context before its window
    // is destroyed.
    DestroyWindow(other);
}

} // namespace
