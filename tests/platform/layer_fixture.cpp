/*
 * Makes test windows whose procedure logs messages into one shared list, and pumps the thread's
 * queue until a condition holds. A shown window is waited for through the state the window manager
 * records on it, read straight from the X server. The queries scan the log from its start, and
 * nothing here empties it, so a test clears it before the part it wants to check.
 */
#include "tests/platform/layer_fixture.h"

#include "tests/support/x_driver.h"
#include "tests/support/x_server.h"

#include <thread>

#include "platform/linux/x11_internal.h"

namespace layer {

std::vector<Message> received;

namespace {

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* RegisterOnce(bool withMenu, bool doubleClicks) {
    // Both tables are indexed by the two flags, false as 0 and true as 1. A failed registration
    // leaves its entry false, so the next call tries again.
    static bool done[2][2] = {};
    static const char* const names[2][2] = {{"LAYERTEST_PLAIN", "LAYERTEST_PLAIN_DBLCLKS"},
                                            {"LAYERTEST_MENU", "LAYERTEST_MENU_DBLCLKS"}};
    const char* name = names[withMenu][doubleClicks];
    if (!done[withMenu][doubleClicks]) {
        WNDCLASSEXA wcex = {};
        wcex.cbSize = sizeof(wcex);
        wcex.style = CS_HREDRAW | CS_VREDRAW | (doubleClicks ? CS_DBLCLKS : 0);
        wcex.lpfnWndProc = RecordingProc;
        wcex.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(107));
        wcex.hIconSm = LoadIconA(nullptr, MAKEINTRESOURCEA(108));
        wcex.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wcex.lpszMenuName = withMenu ? MAKEINTRESOURCEA(109) : nullptr;
        wcex.lpszClassName = name;
        done[withMenu][doubleClicks] = RegisterClassExA(&wcex) != 0;
    }
    return name;
}

} // namespace

HWND MakeWindow(bool withMenu, bool show, bool doubleClicks) {
    if (!testx::StartWindowManager() || !testx::SyncWindowManager()) {
        return nullptr;
    }
    const DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // The client area is 800 x 600; the adjustment grows the rectangle outwards for the frame,
    // caption and menu.
    RECT rect = {100, 100, 900, 700};
    AdjustWindowRectEx(&rect, style, withMenu, WS_EX_APPWINDOW);
    HWND window = CreateWindowExA(WS_EX_APPWINDOW, RegisterOnce(withMenu, doubleClicks), "layer test", style,
                                  rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                  nullptr, nullptr, nullptr, nullptr);
    if (window && show) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        PumpUntil([&] { return WmState(window) == NormalState; });
    }
    return window;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // zero timeout. One that never holds pumps for the whole timeout.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool Received(UINT message, WPARAM wParam) {
    for (const Message& m : received) {
        if (m.message == message && (wParam == ~WPARAM(0) || m.wParam == wParam)) {
            return true;
        }
    }
    return false;
}

std::vector<std::vector<int>> Sizes() {
    std::vector<std::vector<int>> sizes;
    for (const Message& m : received) {
        if (m.message == WM_SIZE) {
            // The low word is the width and the high word the height: 0x02580320 gives 800 and
            // 600.
            sizes.push_back({static_cast<int>(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam)});
        }
    }
    return sizes;
}

long WmState(HWND window) {
    Display* dpy = x11Display();
    Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long state = 0;
    // A window without the property still yields Success, but with no items, so the state stays 0.
    if (XGetWindowProperty(dpy, x11WindowOf(window), wmState, 0, 2, False, wmState, &type, &format, &count,
                           &after, &data) == Success &&
        data && count >= 1) {
        // Xlib hands out 32-bit format items as C longs, even where a long has 64 bits.
        state = reinterpret_cast<long*>(data)[0];
    }
    if (data) {
        XFree(data);
    }
    return state;
}

} // namespace layer
