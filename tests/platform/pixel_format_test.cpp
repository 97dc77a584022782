// Pixel formats of the X11 layer: the one GLX query of ChoosePixelFormat picks what a scan of every
// framebuffer configuration with the same rule picks, and a driver that cannot load for want of file
// descriptors is named as such.
#include <gtest/gtest.h>

#include "tests/platform/win32_test_calls.h"
#include "tests/support/layer_window.h"
#include "tests/support/x_server.h"

#include "platform/linux/x11_internal.h"

#include <GL/glx.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The value starts at 0 and stays so if the query fails, so an attribute that can't be read counts
// as absent.
int Attribute(GLXFBConfig config, int name) {
    int value = 0;
    glXGetFBConfigAttrib(x11Display(), config, name, &value);
    return value;
}

// The layer's choice rule, applied to every configuration one by one: the index of the best, 0 for none.
int ScanEveryConfig(const PIXELFORMATDESCRIPTOR& pfd) {
    Display* dpy = x11Display();
    int count = 0;
    GLXFBConfig* list = glXGetFBConfigs(dpy, DefaultScreen(dpy), &count);
    int best = 0;
    std::vector<int> bestRank;
    for (int i = 0; i < count; ++i) {
        GLXFBConfig c = list[i];
        // A configuration without an X visual gives null here; its depth then stays 0, which the
        // filter below rejects.
        XVisualInfo* visual = glXGetVisualFromFBConfig(dpy, c);
        int visualDepth = visual ? visual->depth : 0;
        if (visual) {
            XFree(visual);
        }
        bool doubleBuffer = Attribute(c, GLX_DOUBLEBUFFER) != 0;
        bool wantDouble = (pfd.dwFlags & PFD_DOUBLEBUFFER) != 0;
        int depth = Attribute(c, GLX_DEPTH_SIZE);
        int stencil = Attribute(c, GLX_STENCIL_SIZE);
        // These are the hard requirements. Double buffering is one only when asked for: a request
        // for a single buffer still lets double-buffered configurations through, and they merely
        // rank lower.
        if (!Attribute(c, GLX_X_RENDERABLE) || !(Attribute(c, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) ||
            !(Attribute(c, GLX_RENDER_TYPE) & GLX_RGBA_BIT) || Attribute(c, GLX_STEREO) || visualDepth == 0 ||
            (wantDouble && !doubleBuffer) || depth < pfd.cDepthBits || stencil < pfd.cStencilBits) {
            continue;
        }
        int colour = Attribute(c, GLX_RED_SIZE) + Attribute(c, GLX_GREEN_SIZE) + Attribute(c, GLX_BLUE_SIZE);
        int alpha = Attribute(c, GLX_ALPHA_SIZE);
        int accum = Attribute(c, GLX_ACCUM_RED_SIZE) + Attribute(c, GLX_ACCUM_ALPHA_SIZE);
        // Colour wishes are capped at 24, so a request for 32 bits is met by 8 + 8 + 8.
        int wantColour = pfd.cColorBits < 24 ? pfd.cColorBits : 24;
        // Vectors compare element by element, so an earlier entry outweighs all later ones
        // together. Too little colour costs 100: with 24 wanted, a 5-6-5 configuration scores 16 -
        // 100 = -84. Stencil and accumulation bits nobody asked for count against: 8 stencil bits
        // and an accumulation sum of 32 give -40. Depth size comes last, 24 bits before more, and
        // more before less.
        std::vector<int> rank = {
            visualDepth == 24,
            depth > 0,
            Attribute(c, GLX_CONFIG_CAVEAT) == GLX_NONE,
            doubleBuffer == wantDouble,
            -Attribute(c, GLX_SAMPLES),
            colour >= wantColour ? colour : colour - 100,
            (pfd.cStencilBits == 0 ? -stencil : 0) - (pfd.cAccumBits == 0 ? accum : 0),
            pfd.cAlphaBits > 0 ? (alpha > 0) : (alpha == 0),
            depth == 24 ? 1 : (depth > 24 ? 0 : -1),
        };
        // Only a strictly better rank replaces the best, so the first of equals wins. The index is
        // one-based to match pixel format numbers and to keep 0 free for "none".
        if (best == 0 || rank > bestRank) {
            best = i + 1;
            bestRank = rank;
        }
    }
    if (list) {
        XFree(list);
    }
    return best;
}

PIXELFORMATDESCRIPTOR Descriptor(DWORD flags, BYTE colour, BYTE alpha, BYTE depth, BYTE stencil, BYTE accum) {
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = flags;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = colour;
    pfd.cAlphaBits = alpha;
    pfd.cDepthBits = depth;
    pfd.cStencilBits = stencil;
    pfd.cAccumBits = accum;
    return pfd;
}

// Each case's choice against the scan's, as "what: chosen vs scanned" lines; empty when all agree.
std::string CompareWithTheScan(HDC dc) {
    const DWORD kDouble = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    const DWORD kSingle = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    struct Case {
        const char* what;
        PIXELFORMATDESCRIPTOR pfd;
    };
    // The single-buffer case exercises a preference, not a filter. In the last case, where no
    // configuration has 64 depth bits, both sides must answer 0.
    const Case cases[] = {
        {"the engine's descriptor", Descriptor(kDouble, 32, 32, 0, 0, 0)},
        {"depth 24 asked for", Descriptor(kDouble, 32, 32, 24, 0, 0)},
        {"depth 16, no alpha", Descriptor(kDouble, 24, 0, 16, 0, 0)},
        {"stencil and accumulation", Descriptor(kDouble, 32, 8, 24, 8, 64)},
        {"single buffer preferred", Descriptor(kSingle, 16, 0, 0, 0, 0)},
        {"more depth than any config", Descriptor(kDouble, 32, 32, 64, 0, 0)},
    };
    std::string mismatches;
    for (const Case& c : cases) {
        int chosen = ChoosePixelFormat(dc, &c.pfd), scanned = ScanEveryConfig(c.pfd);
        if (chosen != scanned) {
            mismatches +=
                std::string(c.what) + ": " + std::to_string(chosen) + " vs " + std::to_string(scanned) + "\n";
        }
    }
    return mismatches;
}

TEST(PixelFormat, TheOneQueryChoosesWhatAScanOfEveryConfigChooses) {
    HWND window = testx::MakeLayerWindow("pixel formats", 64, 64, false);
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    EXPECT_EQ(CompareWithTheScan(dc), "");
    PIXELFORMATDESCRIPTOR engine =
        Descriptor(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, 32, 32, 0, 0, 0);
    int engineFormat = ChoosePixelFormat(dc, &engine);
    ASSERT_GT(engineFormat, 0);
    PIXELFORMATDESCRIPTOR chosen = {};
    // DescribePixelFormat returns the highest format number, not a plain success flag, so it can't
    // be below the format just chosen; 0 would mean failure.
    ASSERT_GE(DescribePixelFormat(dc, engineFormat, sizeof(chosen), &chosen), engineFormat);
    EXPECT_TRUE(chosen.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_GT(chosen.cDepthBits, 0) << "the scene depth-tests even when the descriptor asks for no depth";
    DestroyWindow(window);
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Without a 24-bit visual the narrow first request finds no leader, and the wide one decides.
void CompareOnA16BitScreen() {
    std::string display = testx::StartOtherServer({"-screen", "0", "640x480x16", "+extension", "GLX"});
    if (display.empty()) {
        // Exit codes tell the outcomes apart: 2 for no server, 3 for no window, 1 for a mismatch.
        // The parent accepts only 0.
        std::exit(2);
    }
    // A window of a class of its own: the layer's test window would start the 24-bit test server.
    setenv("DISPLAY", display.c_str(), 1);
    WNDCLASSEXA wcex = {};
    wcex.cbSize = sizeof(wcex);
    wcex.lpfnWndProc = PlainProc;
    wcex.lpszClassName = "PIXELFORMAT16";
    RegisterClassExA(&wcex);
    HWND window =
        CreateWindowExA(0, "PIXELFORMAT16", "", WS_CAPTION, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        std::exit(3);
    }
    std::string mismatches = CompareWithTheScan(GetDC(window));
    // The exit code can only say that something differed; the cases themselves go to stderr, which
    // gtest shows when the death test fails.
    std::fprintf(stderr, "%s", mismatches.c_str());
    std::exit(mismatches.empty() ? 0 : 1);
}

TEST(PixelFormatDeathTest, OnAScreenWithoutA24BitVisualTheChoiceStillMatchesTheScan) {
    // This style runs the test binary anew for the child, so no display connection or
    // configuration list from earlier tests is inherited, and the changed DISPLAY ends with the
    // child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CompareOnA16BitScreen(), testing::ExitedWithCode(0), "");
}

// Every descriptor number below the limit in use, so that the next open fails.
void UseUpFileDescriptors() {
    // Finds the highest number in use, the directory's own descriptor included. The entries "."
    // and ".." read as 0 and do no harm.
    int highest = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir)) {
            highest = std::max(highest, std::atoi(entry->d_name));
        }
        closedir(dir);
    }
    rlimit limit = {};
    getrlimit(RLIMIT_NOFILE, &limit);
    // The limit is one above the highest number, since it bounds descriptor numbers, not how many
    // are open. With 0, 1, 2 and 5 open it becomes 6, and those four stay usable.
    limit.rlim_cur = static_cast<rlim_t>(highest + 1);
    setrlimit(RLIMIT_NOFILE, &limit);
    // Fills the gaps under the limit, 3 and 4 in that example, until open fails. The descriptors
    // are left open on purpose: closing one would give the driver room.
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
}

void ChooseWithNoFileDescriptorLeft() {
    // The window comes first because connecting to the X server takes a descriptor itself; only
    // the driver's loading should meet the shortage.
    HWND window = testx::MakeLayerWindow("no descriptors", 64, 64, false);
    if (!window) {
        std::exit(2);
    }
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR pfd =
        Descriptor(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, 32, 32, 0, 0, 0);
    UseUpFileDescriptors();
    int format = ChoosePixelFormat(dc, &pfd);
    // The failure may show at either step: no format at all, or a format whose context can't be
    // created. The comma drops SetPixelFormat's result, as only the context decides.
    HGLRC context = format ? (SetPixelFormat(dc, format, &pfd), wglCreateContext(dc)) : nullptr;
    // The sense is turned round: getting no context is the expected outcome and exits with 0.
    std::exit(context ? 1 : 0);
}

TEST(PixelFormatDeathTest, ADriverThatCannotLoadForWantOfFileDescriptorsSaysSo) {
    // A fresh process: the layer keeps its configurations for the process's life.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The two alternatives match the two steps at which the failure may show. Both must end in the
    // system's text for EMFILE, so the real cause has to survive up to the message.
    EXPECT_EXIT(
        ChooseWithNoFileDescriptorLeft(), testing::ExitedWithCode(0),
        "GLX: (No usable OpenGL driver|Failed to create context: no usable OpenGL driver): Too many open "
        "files");
}

} // namespace
