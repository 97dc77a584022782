// The mouse of the Win32 layer: pointer events of a window's client area turned into its mouse
// messages, and the capture. The implicit grab X makes while a button is down keeps a drag's events
// coming to the client window wherever the pointer goes, as the capture does on Windows; with no button
// down, the capture takes no pointer from other programs, as there. Double clicks, the horizontal wheel
// and the extra buttons are not reported.
#include "platform/linux/x11_internal.h"

namespace {

HWND captured = nullptr;

WPARAM KeyState(unsigned int state) {
    WPARAM keys = 0;
    keys |= (state & Button1Mask) ? MK_LBUTTON : 0;
    keys |= (state & Button2Mask) ? MK_MBUTTON : 0;
    keys |= (state & Button3Mask) ? MK_RBUTTON : 0;
    keys |= (state & ShiftMask) ? MK_SHIFT : 0;
    keys |= (state & ControlMask) ? MK_CONTROL : 0;
    return keys;
}

// The message and MK_ bit of X buttons 1 to 3; false for the others.
bool ButtonMessage(unsigned int button, bool press, UINT* message, WPARAM* bit) {
    switch (button) {
    case Button1:
        *message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        *bit = MK_LBUTTON;
        return true;
    case Button2:
        *message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        *bit = MK_MBUTTON;
        return true;
    case Button3:
        *message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        *bit = MK_RBUTTON;
        return true;
    default:
        return false;
    }
}

// Where a root position lies in the client area of `window`.
bool ClientPosition(HWND window, int rootX, int rootY, int* x, int* y) {
    Display* dpy = x11OpenedDisplay();
    const Window client = x11DrawableOf(x11DeviceContextOf(window));
    Window child = 0;
    return dpy && client &&
           XTranslateCoordinates(dpy, DefaultRootWindow(dpy), client, rootX, rootY, x, y, &child);
}

// A press or release as the mouse message `msg` becomes, from the move it begins as; false for a
// button that has none.
bool ToButtonMessage(const XButtonEvent& event, MSG& msg) {
    const bool press = event.type == ButtonPress;
    const unsigned int button = event.button;
    WPARAM bit = 0;
    if ((button == Button4 || button == Button5) && press) {
        // One notch each, away from the user for 4; the position is on the screen.
        const short delta = button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
        msg.message = WM_MOUSEWHEEL;
        msg.wParam = MAKEWPARAM(msg.wParam, delta);
        msg.lParam = MAKELPARAM(event.x_root, event.y_root);
        return true;
    }
    if (!ButtonMessage(button, press, &msg.message, &bit)) {
        return false;
    }
    // X gives the state before the event; the message carries the state after it.
    msg.wParam = press ? (msg.wParam | bit) : (msg.wParam & ~bit);
    return true;
}

} // namespace

void x11PointerEvent(HWND window, const XEvent& event) {
    const bool motion = event.type == MotionNotify;
    if (!motion && event.type != ButtonPress && event.type != ButtonRelease) {
        return;
    }
    const unsigned int state = motion ? event.xmotion.state : event.xbutton.state;
    int x = motion ? event.xmotion.x : event.xbutton.x;
    int y = motion ? event.xmotion.y : event.xbutton.y;
    const int rootX = motion ? event.xmotion.x_root : event.xbutton.x_root;
    const int rootY = motion ? event.xmotion.y_root : event.xbutton.y_root;
    const DWORD time = static_cast<DWORD>(motion ? event.xmotion.time : event.xbutton.time);
    // While a window holds the capture, every mouse message is its own, in its own client coordinates.
    HWND target = GetCapture();
    if (!target) {
        target = window;
    } else if (target != window && !ClientPosition(target, rootX, rootY, &x, &y)) {
        return;
    }

    MSG msg{target, WM_MOUSEMOVE, KeyState(state), MAKELPARAM(x, y), time, {rootX, rootY}};
    if (!motion && !ToButtonMessage(event.xbutton, msg)) {
        return;
    }
    x11Post(msg);
}

HWND SetCapture(HWND window) {
    HWND previous = GetCapture();
    if (!x11IsLive(window)) {
        return previous;
    }
    captured = window;
    if (previous && previous != window) {
        x11Send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    }
    return previous;
}

BOOL ReleaseCapture() {
    HWND previous = GetCapture();
    captured = nullptr;
    if (previous) {
        x11Send(previous, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture() {
    // A window destroyed while it held the capture holds it no more.
    return captured && x11IsLive(captured) ? captured : nullptr;
}
