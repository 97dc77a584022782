// Device contexts, pixel formats and OpenGL contexts of the Win32 layer, over GLX 1.3.
// A pixel format is a 1-based index into the screen's GLX framebuffer configurations; only RGBA window
// formats are offered (no colour-index, pbuffer or layered formats).
#include "platform/linux/heap_tuning.h"
#include "platform/report_error.h"
#include "platform/linux/x11_internal.h"

#include <GL/glx.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <strings.h>
#include <unistd.h>

struct HGLRC__ {
    HGLRC__* next = nullptr;
    GLXContext context = nullptr;
    int format = 0;
};

namespace {

struct Configs {
    bool loaded = false;
    GLXFBConfig* list = nullptr;
    int count = 0;
};

// Kept for the process: indices handed out as pixel formats must keep their meaning.
Configs& configs() {
    static Configs* c = new Configs;
    if (!c->loaded) {
        Display* dpy = x11Display();
        if (dpy) {
            c->loaded = true;
            c->list = glXGetFBConfigs(dpy, DefaultScreen(dpy), &c->count);
            if (!c->list) {
                c->count = 0;
            }
        }
    }
    return *c;
}

HGLRC__*& contexts() {
    static HGLRC__* head = nullptr;
    return head;
}

bool LiveDc(HDC dc) {
    return dc && x11DeviceContextOf(dc->window) == dc;
}

HGLRC__* LiveContext(HGLRC context) {
    for (HGLRC__* c = contexts(); c; c = c->next) {
        if (c == context) {
            return c;
        }
    }
    return nullptr;
}

int Attribute(GLXFBConfig config, int name) {
    int value = 0;
    glXGetFBConfigAttrib(x11Display(), config, name, &value);
    return value;
}

int VisualDepth(GLXFBConfig config) {
    XVisualInfo* visual = glXGetVisualFromFBConfig(x11Display(), config);
    if (!visual) {
        return 0;
    }
    int depth = visual->depth;
    XFree(visual);
    return depth;
}

int WantedColour(const PIXELFORMATDESCRIPTOR& pfd) {
    return pfd.cColorBits < 24 ? pfd.cColorBits : 24;
}

// The keys of a config's rank, earliest weighing most.
enum RankKeyId {
    kVisual24,       // a 24-bit visual keeps compositors from showing through
    kHasDepth,       // the scene depth-tests even when the descriptor asks for no depth bits
    kNoCaveat,       // not a slow or non-conformant config
    kDoubleBuffered, // double-buffered exactly when asked
    kFewerSamples,   // no multisampling cost that was not asked for
    kEnoughColour,   // colour bits up to what was asked, then fewer
    kNoExtras,       // no stencil or accumulation buffer that was not asked for
    kAlphaAsAsked,   // an alpha channel exactly when asked
    kDepth24,        // 24 depth bits, then more, then fewer
    kKeys
};

// Key `k` of a config's rank: higher is better. Keys are read one at a time so that a config already
// beaten on an early key costs no further attribute reads. `narrowed` says that GLX has already made
// kHasDepth to kDoubleBuffered hold (see ChoosePixelFormat), so they need no reads.
int RankKey(GLXFBConfig config, int visualDepth, bool narrowed, const PIXELFORMATDESCRIPTOR& pfd, int k) {
    if (narrowed && k >= kHasDepth && k <= kDoubleBuffered) {
        return 1;
    }
    switch (k) {
    case kVisual24:
        return visualDepth == 24;
    case kHasDepth:
        return Attribute(config, GLX_DEPTH_SIZE) > 0;
    case kNoCaveat:
        return Attribute(config, GLX_CONFIG_CAVEAT) == GLX_NONE;
    case kDoubleBuffered:
        return (Attribute(config, GLX_DOUBLEBUFFER) != 0) == ((pfd.dwFlags & PFD_DOUBLEBUFFER) != 0);
    case kFewerSamples:
        return -Attribute(config, GLX_SAMPLES);
    case kEnoughColour: {
        int colour = Attribute(config, GLX_RED_SIZE) + Attribute(config, GLX_GREEN_SIZE) +
                     Attribute(config, GLX_BLUE_SIZE);
        return colour >= WantedColour(pfd) ? colour : colour - 100;
    }
    case kNoExtras:
        return (pfd.cStencilBits == 0 ? -Attribute(config, GLX_STENCIL_SIZE) : 0) -
               (pfd.cAccumBits == 0
                    ? Attribute(config, GLX_ACCUM_RED_SIZE) + Attribute(config, GLX_ACCUM_ALPHA_SIZE)
                    : 0);
    case kAlphaAsAsked:
        return pfd.cAlphaBits > 0 ? Attribute(config, GLX_ALPHA_SIZE) > 0
                                  : Attribute(config, GLX_ALPHA_SIZE) == 0;
    case kDepth24:
    default: {
        int depth = Attribute(config, GLX_DEPTH_SIZE);
        return depth == 24 ? 1 : (depth > 24 ? 0 : -1);
    }
    }
}

// Whether `config` ranks above `best` (whose keys are in `bestRank`); if so its keys replace them. Ties
// go to the lower index, as a scan in index order would leave them.
bool RanksAbove(GLXFBConfig config, int visualDepth, bool narrowed, int index, int best,
                const PIXELFORMATDESCRIPTOR& pfd, int* bestRank) {
    int rank[kKeys];
    int k = 0;
    for (; k < kKeys; ++k) {
        rank[k] = RankKey(config, visualDepth, narrowed, pfd, k);
        if (best == 0 || rank[k] != bestRank[k]) {
            break;
        }
    }
    if (best != 0 && (k == kKeys ? index > best : rank[k] < bestRank[k])) {
        return false;
    }
    for (++k; k < kKeys; ++k) {
        rank[k] = RankKey(config, visualDepth, narrowed, pfd, k);
    }
    std::copy(rank, rank + kKeys, bestRank);
    return true;
}

// The 1-based index of a config GLX returned, in the list whose indices are the pixel formats.
int IndexOf(const Configs& c, GLXFBConfig config) {
    for (int i = 0; i < c.count; ++i) {
        if (c.list[i] == config) {
            return i + 1;
        }
    }
    return 0;
}

// A driver that cannot be loaded for want of a file descriptor fails like a missing one: say which.
std::string DriverCause() {
    int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
        return std::string(": ") + std::strerror(errno);
    }
    if (fd >= 0) {
        close(fd);
    }
    return "";
}

// Whether the server turned down the context being made because it allows no indirect GLX: it answers
// the creation request with BadValue.
bool indirectRefused = false;
int glxRequest = 0;

int NoteRefusal(Display*, XErrorEvent* error) {
    if (error->request_code == glxRequest && error->error_code == BadValue) {
        indirectRefused = true;
    }
    return 0;
}

// Whether the user asked the GL library for indirect contexts, as it reads the setting. Without that
// it turns to one only when no driver of its own loads.
bool IndirectAsked() {
    const char* value = std::getenv("LIBGL_ALWAYS_INDIRECT");
    if (!value) {
        return false;
    }
    for (const char* yes : {"1", "true", "y", "yes"}) {
        if (strcasecmp(value, yes) == 0) {
            return true;
        }
    }
    return false;
}

GLXContext CreateContext(Display* dpy, GLXFBConfig config, bool* refused) {
    int event = 0, error = 0;
    XQueryExtension(dpy, "GLX", &glxRequest, &event, &error);
    indirectRefused = false;
    XErrorHandler previous = XSetErrorHandler(NoteRefusal);
    GLXContext context = glXCreateNewContext(dpy, config, GLX_RGBA_TYPE, nullptr, True);
    XSync(dpy, False);
    XSetErrorHandler(previous);
    *refused = indirectRefused && IndirectAsked();
    return context;
}

// The display's visuals in one line, deepest first: "24-bit TrueColor, DirectColor; 8-bit PseudoColor".
std::string OfferedVisuals(Display* dpy) {
    static const char* const kClasses[] = {"StaticGray",  "GrayScale", "StaticColor",
                                           "PseudoColor", "TrueColor", "DirectColor"};
    XVisualInfo pattern = {};
    pattern.screen = DefaultScreen(dpy);
    int count = 0;
    XVisualInfo* visuals = XGetVisualInfo(dpy, VisualScreenMask, &pattern, &count);
    std::map<int, unsigned, std::greater<int>> classesByDepth;
    for (int i = 0; i < count; ++i) {
        if (visuals[i].c_class >= 0 && visuals[i].c_class < 6) {
            classesByDepth[visuals[i].depth] |= 1u << visuals[i].c_class;
        }
    }
    if (visuals) {
        XFree(visuals);
    }
    std::string line;
    for (const auto& [depth, classes] : classesByDepth) {
        line += (line.empty() ? "" : "; ") + std::to_string(depth) + "-bit";
        const char* separator = " ";
        for (int k = 0; k < 6; ++k) {
            if (classes & (1u << k)) {
                line += separator;
                line += kClasses[k];
                separator = ", ";
            }
        }
    }
    return line.empty() ? "no visuals" : line;
}

// Whether the screen has a colour visual as deep as the descriptor asks, the kind GLX draws to.
bool HasDeepEnoughVisual(Display* dpy, const PIXELFORMATDESCRIPTOR& pfd) {
    XVisualInfo pattern = {};
    pattern.screen = DefaultScreen(dpy);
    int count = 0;
    XVisualInfo* visuals = XGetVisualInfo(dpy, VisualScreenMask, &pattern, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        found = (visuals[i].c_class == TrueColor || visuals[i].c_class == DirectColor) &&
                visuals[i].depth >= WantedColour(pfd);
    }
    if (visuals) {
        XFree(visuals);
    }
    return found;
}

// One line on why no format could be chosen. Only reached on failure, so it may ask the server again.
void ReportNoFormat(const PIXELFORMATDESCRIPTOR& pfd, const Configs& c, int returned) {
    Display* dpy = x11Display();
    int errorBase = 0, eventBase = 0;
    bool glx = glXQueryExtension(dpy, &errorBase, &eventBase);
    if (!HasDeepEnoughVisual(dpy, pfd) || (glx && c.count > 0 && returned > 0)) {
        // A server turns GLX off when none of its visuals can be drawn into.
        ReportError("GLX", "No visual with the %d-bit colour asked for; the display offers %s",
                    WantedColour(pfd), OfferedVisuals(dpy).c_str());
    } else if (!glx) {
        ReportError("GLX", "The display has no GLX extension");
    } else if (c.count == 0) {
        ReportError("GLX", "No usable OpenGL driver%s", DriverCause().c_str());
    } else {
        ReportError("GLX", "No matching framebuffer configuration");
    }
}

// The best format among the configs GLX returns for `needs`, 0 when none; `returned` is their count.
int BestAmong(const Configs& c, const std::vector<int>& needs, bool narrowed,
              const PIXELFORMATDESCRIPTOR& pfd, int* returned, int* bestRank) {
    Display* dpy = x11Display();
    GLXFBConfig* matches = glXChooseFBConfig(dpy, DefaultScreen(dpy), needs.data(), returned);
    int best = 0;
    for (int i = 0; i < *returned; ++i) {
        int index = IndexOf(c, matches[i]);
        int visualDepth = index ? VisualDepth(matches[i]) : 0;
        // A config without a visual cannot back a window.
        if (visualDepth != 0 && RanksAbove(matches[i], visualDepth, narrowed, index, best, pfd, bestRank)) {
            best = index;
        }
    }
    if (matches) {
        XFree(matches);
    }
    return best;
}

} // namespace

HDC GetDC(HWND window) {
    return x11DeviceContextOf(window);
}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd) {
    if (!LiveDc(dc) || !pfd) {
        return 0;
    }
    Configs& c = configs();
    int best = 0;
    int returned = 0;
    bool wantDouble = (pfd->dwFlags & PFD_DOUBLEBUFFER) != 0;
    if ((pfd->dwFlags & PFD_SUPPORT_OPENGL) && pfd->iPixelType == PFD_TYPE_RGBA && c.count > 0) {
        // What the descriptor needs is left to GLX; only what it returns is ranked.
        std::vector<int> needs = {GLX_X_RENDERABLE,     True,
                                  GLX_DRAWABLE_TYPE,    GLX_WINDOW_BIT,
                                  GLX_RENDER_TYPE,      GLX_RGBA_BIT,
                                  GLX_STEREO,           False,
                                  GLX_STENCIL_SIZE,     pfd->cStencilBits,
                                  GLX_TRANSPARENT_TYPE, static_cast<int>(GLX_DONT_CARE)};
        // First ask only for what the leading rank keys prefer: a depth buffer, no caveat, the buffering
        // asked for. Among those lies every config that leads on all of them, so when the best of them
        // has a 24-bit visual too it is the best of all, and the wider request is not needed.
        std::vector<int> preferred = needs;
        preferred.insert(preferred.end(), {GLX_DEPTH_SIZE, pfd->cDepthBits > 0 ? pfd->cDepthBits : 1,
                                           GLX_CONFIG_CAVEAT, GLX_NONE, GLX_DOUBLEBUFFER, wantDouble, None});
        int bestRank[kKeys] = {};
        best = BestAmong(c, preferred, true, *pfd, &returned, bestRank);
        if (best == 0 || bestRank[0] == 0) {
            needs.insert(needs.end(), {GLX_DEPTH_SIZE, pfd->cDepthBits, GLX_DOUBLEBUFFER,
                                       wantDouble ? True : static_cast<int>(GLX_DONT_CARE), None});
            best = BestAmong(c, needs, false, *pfd, &returned, bestRank);
        }
    }
    if (best == 0) {
        if ((pfd->dwFlags & PFD_SUPPORT_OPENGL) && pfd->iPixelType == PFD_TYPE_RGBA) {
            ReportNoFormat(*pfd, c, returned);
        } else {
            ReportError("GLX", "No matching framebuffer configuration");
        }
    }
    return best;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    Configs& c = configs();
    if (!LiveDc(dc) || dc->pixelFormat != 0 || format < 1 || format > c.count) {
        ReportError("GLX", "Failed to set the pixel format");
        return FALSE;
    }
    XVisualInfo* visual = glXGetVisualFromFBConfig(x11Display(), c.list[format - 1]);
    if (!visual) {
        ReportError("GLX", "Failed to set the pixel format");
        return FALSE;
    }
    // The visual of an X window is fixed when it is made: the client window is made now, with it.
    Window client = x11CreateClientWindow(dc->window, *visual);
    XFree(visual);
    if (!client) {
        ReportError("GLX", "Failed to set the pixel format");
        return FALSE;
    }
    dc->pixelFormat = format;
    return TRUE;
}

BOOL SwapBuffers(HDC dc) {
    Window drawable = x11DrawableOf(dc);
    if (!drawable) {
        return FALSE;
    }
    glXSwapBuffers(x11Display(), drawable);
    heap::AfterSwap();
    return TRUE;
}

HGLRC wglCreateContext(HDC dc) {
    if (!LiveDc(dc) || dc->pixelFormat == 0) {
        ReportError("GLX", "Failed to create context");
        return nullptr;
    }
    Display* dpy = x11Display();
    bool refused = false;
    GLXContext context = CreateContext(dpy, configs().list[dc->pixelFormat - 1], &refused);
    if (!context) {
        // The format came from the server's list, so unless the server refused the indirect context
        // the user asked for, it is the client's driver that cannot serve it.
        if (refused) {
            ReportError("GLX", "Failed to create context: the X server refuses indirect GLX");
        } else {
            ReportError("GLX", "Failed to create context: no usable OpenGL driver%s", DriverCause().c_str());
        }
        return nullptr;
    }
    auto* record = new HGLRC__;
    record->context = context;
    record->format = dc->pixelFormat;
    record->next = contexts();
    contexts() = record;
    return record;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
    if (!context) {
        // Nothing current means nothing to release, and no reason to reach for a display.
        if (!glXGetCurrentContext()) {
            return TRUE;
        }
        return glXMakeContextCurrent(glXGetCurrentDisplay(), None, None, nullptr) ? TRUE : FALSE;
    }
    Display* dpy = x11Display();
    HGLRC__* c = LiveContext(context);
    Window drawable = x11DrawableOf(dc);
    if (!c || !drawable || dc->pixelFormat != c->format) {
        return FALSE;
    }
    return glXMakeContextCurrent(dpy, drawable, drawable, c->context) ? TRUE : FALSE;
}

HGLRC wglGetCurrentContext() {
    GLXContext current = glXGetCurrentContext();
    for (HGLRC__* c = contexts(); c && current; c = c->next) {
        if (c->context == current) {
            return c;
        }
    }
    return nullptr;
}

BOOL wglDeleteContext(HGLRC context) {
    HGLRC__* c = LiveContext(context);
    if (!c) {
        return FALSE;
    }
    Display* dpy = x11Display();
    if (glXGetCurrentContext() == c->context) {
        glXMakeContextCurrent(dpy, None, None, nullptr);
    }
    glXDestroyContext(dpy, c->context);
    for (HGLRC__** link = &contexts(); *link; link = &(*link)->next) {
        if (*link == c) {
            *link = c->next;
            break;
        }
    }
    delete c;
    return TRUE;
}
