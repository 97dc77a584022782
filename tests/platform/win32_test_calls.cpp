// The test-only Win32 calls. Pixel formats index the screen's framebuffer configurations in the order
// glXGetFBConfigs gives them, as the layer's do.
#include "tests/platform/win32_test_calls.h"

#include "platform/linux/x11_internal.h"

#include <GL/glx.h>
#include <X11/Xatom.h>

#include <cstring>

namespace {

// Answers the tests' Win32 calls out of the X server and the layer's internals. Window handles are
// turned into X windows by `x11WindowOf`, where 0 stands for no window. A posted message goes to
// the layer's queue through `x11Post`, while a sent one is dispatched on the spot.
// `DescribePixelFormat` chooses a framebuffer configuration and has `Describe` fill the Win32
// structure, which reads the configuration through `Attribute`. What Xlib and GLX allocate is
// released with `XFree` in the function that asked for it.
int Attribute(GLXFBConfig config, int name) {
    int value = 0;
    glXGetFBConfigAttrib(x11Display(), config, name, &value);
    return value;
}

// Counts the zero bits below the mask's lowest set bit: 0xFF0000 gives 16. An empty mask gives 0,
// and without the test for it the loop would never end.
int ChannelShift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

void Describe(GLXFBConfig config, PIXELFORMATDESCRIPTOR* pfd) {
    // Fields that are not set below, such as the alpha shift, stay 0.
    std::memset(pfd, 0, sizeof(*pfd));
    pfd->nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd->nVersion = 1;
    int drawable = Attribute(config, GLX_DRAWABLE_TYPE);
    pfd->dwFlags = ((drawable & GLX_WINDOW_BIT) ? PFD_DRAW_TO_WINDOW : 0) |
                   (Attribute(config, GLX_X_RENDERABLE) ? PFD_SUPPORT_OPENGL : 0) |
                   (Attribute(config, GLX_DOUBLEBUFFER) ? PFD_DOUBLEBUFFER : 0);
    pfd->iPixelType = PFD_TYPE_RGBA;
    pfd->cRedBits = static_cast<BYTE>(Attribute(config, GLX_RED_SIZE));
    pfd->cGreenBits = static_cast<BYTE>(Attribute(config, GLX_GREEN_SIZE));
    pfd->cBlueBits = static_cast<BYTE>(Attribute(config, GLX_BLUE_SIZE));
    pfd->cAlphaBits = static_cast<BYTE>(Attribute(config, GLX_ALPHA_SIZE));
    // Alpha is left out of the colour total: 8 bits in each of the four channels make 24 here. The
    // accumulation total further down does include it.
    pfd->cColorBits = static_cast<BYTE>(pfd->cRedBits + pfd->cGreenBits + pfd->cBlueBits);
    // A configuration need not have an X visual; the shifts then stay 0.
    if (XVisualInfo* visual = glXGetVisualFromFBConfig(x11Display(), config)) {
        pfd->cRedShift = static_cast<BYTE>(ChannelShift(visual->red_mask));
        pfd->cGreenShift = static_cast<BYTE>(ChannelShift(visual->green_mask));
        pfd->cBlueShift = static_cast<BYTE>(ChannelShift(visual->blue_mask));
        XFree(visual);
    }
    pfd->cAccumRedBits = static_cast<BYTE>(Attribute(config, GLX_ACCUM_RED_SIZE));
    pfd->cAccumGreenBits = static_cast<BYTE>(Attribute(config, GLX_ACCUM_GREEN_SIZE));
    pfd->cAccumBlueBits = static_cast<BYTE>(Attribute(config, GLX_ACCUM_BLUE_SIZE));
    pfd->cAccumAlphaBits = static_cast<BYTE>(Attribute(config, GLX_ACCUM_ALPHA_SIZE));
    pfd->cAccumBits = static_cast<BYTE>(pfd->cAccumRedBits + pfd->cAccumGreenBits + pfd->cAccumBlueBits +
                                        pfd->cAccumAlphaBits);
    pfd->cDepthBits = static_cast<BYTE>(Attribute(config, GLX_DEPTH_SIZE));
    pfd->cStencilBits = static_cast<BYTE>(Attribute(config, GLX_STENCIL_SIZE));
    pfd->cAuxBuffers = static_cast<BYTE>(Attribute(config, GLX_AUX_BUFFERS));
    pfd->iLayerType = PFD_MAIN_PLANE;
}

} // namespace

BOOL IsWindow(HWND window) {
    return x11WindowOf(window) != 0 ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) {
        return 0;
    }
    // Emptied before anything can fail, so that each failure below returns 0 with an empty text in
    // the buffer.
    buffer[0] = '\0';
    Window xw = x11WindowOf(window);
    XTextProperty name = {};
    // The order matters: with no window the X call is not made, and `name.value` is looked at only
    // after that call succeeded.
    if (!xw || !XGetWMName(x11Display(), xw, &name) || !name.value) {
        return 0;
    }
    size_t length = name.nitems;
    // One byte is kept for the terminator: a buffer of 5 takes 4 characters. The check at the top
    // keeps `bufferMax - 1` from going below zero before the cast.
    if (length > static_cast<size_t>(bufferMax - 1)) {
        length = static_cast<size_t>(bufferMax - 1);
    }
    std::memcpy(buffer, name.value, length);
    buffer[length] = '\0';
    XFree(name.value);
    return static_cast<int>(length);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return x11Post(MSG{window, message, wParam, lParam, 0, {}}) ? TRUE : FALSE;
}

// Dispatching a message calls the window's procedure at once, which is all that sending does here.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg = {window, message, wParam, lParam, 0, {}};
    return DispatchMessageA(&msg);
}

int DescribePixelFormat(HDC dc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* pfd) {
    // A context counts only while it is the one the layer holds for its window. The null test
    // comes first because the lookup reads `dc->window`.
    if (!dc || x11DeviceContextOf(dc->window) != dc) {
        return 0;
    }
    Display* dpy = x11Display();
    int count = 0;
    GLXFBConfig* list = glXGetFBConfigs(dpy, DefaultScreen(dpy), &count);
    // Formats count from 1 and the list from 0, so format 1 is `list[0]`. With a null `pfd`
    // nothing is described and the number of formats is returned, which is also the highest valid
    // format.
    if (pfd && format >= 1 && format <= count && bytes >= sizeof(PIXELFORMATDESCRIPTOR)) {
        Describe(list[format - 1], pfd);
    } else if (pfd) {
        // A description was asked for but the format or the size does not fit, so the result
        // becomes 0, the sign of failure.
        count = 0;
    }
    if (list) {
        XFree(list);
    }
    return count;
}
