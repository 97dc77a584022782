/*
 * Makes a test window in three steps: the server, the window class if it isn't registered yet,
 * then the window itself, with null returned as soon as one fails.
 */
#include "tests/support/layer_window.h"

#include "tests/support/x_server.h"

namespace testx {
namespace {

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* const kClassName = "PELLUCORTEST";

} // namespace

HWND MakeLayerWindow(const char* title, int width, int height, bool show) {
    if (!StartServer()) {
        return nullptr;
    }
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA wcex = {};
        wcex.cbSize = sizeof(wcex);
        wcex.lpfnWndProc = PlainProc;
        wcex.lpszClassName = kClassName;
        // Becomes true only on success, so a failed registration is tried again by the next call,
        // while later windows reuse the class.
        registered = RegisterClassExA(&wcex) != 0;
        if (!registered) {
            return nullptr;
        }
    }
    HWND window = CreateWindowExA(0, kClassName, title, WS_CAPTION, 0, 0, width, height, nullptr, nullptr,
                                  nullptr, nullptr);
    if (window && show) {
        ShowWindow(window, SW_SHOWNORMAL);
    }
    return window;
}

} // namespace testx
