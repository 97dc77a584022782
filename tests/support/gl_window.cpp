/*
 * Opens an X connection of its own with a mapped window and a double-buffered GLX context, and
 * turns what was drawn into pictures that can be compared. The constructor stops at the first step
 * that fails, leaving later members null; the destructor undoes just the steps that were reached.
 * Drawing, reading back and swapping all work on the context made current here.
 */
#include "tests/support/gl_window.h"

#include "tests/support/x_server.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>

namespace testx {

GlWindow::GlWindow(int width, int height) : w(width), h(height) {
    if (!StartServer()) {
        return;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        return;
    }
    // Stored before the steps that can fail, so that the destructor closes the connection after an
    // early return.
    display = dpy;
    int attributes[] = {GLX_X_RENDERABLE,
                        True,
                        GLX_DRAWABLE_TYPE,
                        GLX_WINDOW_BIT,
                        GLX_RENDER_TYPE,
                        GLX_RGBA_BIT,
                        GLX_DOUBLEBUFFER,
                        True,
                        GLX_RED_SIZE,
                        8,
                        GLX_GREEN_SIZE,
                        8,
                        GLX_BLUE_SIZE,
                        8,
                        GLX_DEPTH_SIZE,
                        16,
                        None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), attributes, &count);
    if (!configs || count == 0) {
        std::fprintf(stderr, "GLX: no framebuffer config for the test window\n");
        return;
    }
    // XFree releases just the array; the config handle copied from it stays usable.
    GLXFBConfig config = configs[0];
    XFree(configs);
    XVisualInfo* visual = glXGetVisualFromFBConfig(dpy, config);
    if (!visual) {
        return;
    }
    XSetWindowAttributes swa = {};
    // The chosen visual may differ from the root window's; without a matching colormap and an
    // explicit border pixel, creation could then fail with BadMatch.
    swa.colormap = XCreateColormap(dpy, DefaultRootWindow(dpy), visual->visual, AllocNone);
    swa.border_pixel = 0;
    window = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, width, height, 0, visual->depth, InputOutput,
                           visual->visual, CWColormap | CWBorderPixel, &swa);
    XFree(visual);
    XMapWindow(dpy, window);
    XSync(dpy, False);
    GLXContext ctx = glXCreateNewContext(dpy, config, GLX_RGBA_TYPE, nullptr, True);
    if (!ctx || !glXMakeContextCurrent(dpy, window, window, ctx)) {
        std::fprintf(stderr, "GLX: failed to create the test context\n");
        return;
    }
    // Set only once the context is current, which is what ok() reports.
    context = ctx;
    glViewport(0, 0, width, height);
}

GlWindow::~GlWindow() {
    Display* dpy = static_cast<Display*>(display);
    if (!dpy) {
        return;
    }
    if (context) {
        // A context still current would not be destroyed at once, so it is released first.
        glXMakeContextCurrent(dpy, None, None, nullptr);
        glXDestroyContext(dpy, static_cast<GLXContext>(context));
    }
    if (window) {
        XDestroyWindow(dpy, window);
    }
    XCloseDisplay(dpy);
}

void GlWindow::Swap() {
    if (context) {
        glXSwapBuffers(static_cast<Display*>(display), window);
    }
}

std::vector<uint32_t> GlWindow::ReadPixels() const {
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Read before Swap, since a swap leaves the back buffer's contents undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // GL's rows start at the bottom: with a height of 600, y 0 takes row 599.
        const unsigned char* row = &rgba[static_cast<size_t>(h - 1 - y) * w * 4];
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = row + x * 4;
            pixels[static_cast<size_t>(y) * w + x] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
    }
    return pixels;
}

// If white starts at column 5 in `a` and at 7 in `b`, columns 5 and 6 differ and want black; the
// nearest black in `a` is column 4, at distances 1 and 2, so the result is 2. Equal pictures give
// 0.
int Displacement(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, int height) {
    int most = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t want = b[static_cast<size_t>(y) * width + x];
            if (a[static_cast<size_t>(y) * width + x] == want) {
                continue;
            }
            // Larger than any distance within the picture, so it remains the result when `a` lacks
            // the value altogether. The first radius with a match lowers it and ends the search.
            int found = std::max(width, height);
            for (int r = 1; r < found && r < std::max(width, height); ++r) {
                for (int dy = -r; dy <= r; ++dy) {
                    for (int dx = -r; dx <= r; ++dx) {
                        const int u = x + dx, v = y + dy;
                        if (u >= 0 && v >= 0 && u < width && v < height &&
                            a[static_cast<size_t>(v) * width + u] == want) {
                            found = std::min(found, r);
                        }
                    }
                }
            }
            most = std::max(most, found);
        }
    }
    return most;
}

} // namespace testx
