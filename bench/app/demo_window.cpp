// The program's window for the benchmarks, made as its start-up makes it (the shell's own functions are
// private to the program); the window procedure passes size changes to theApp.
#include "bench/app/demo_window.h"

#include "app/app.h"
#include "resources/resource.h"

namespace bench {

// Registers a window class from the resource strings and opens a shown window, whose procedure
// hands size changes to theApp and leaves the other messages to DefWindowProcA.
static LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) {
        theApp.Resize();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND OpenDemoWindow(char* title) {
    // Only the address of this byte matters: it gives one non-null instance handle, passed alike
    // to the string, icon, class and window calls.
    static char module;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(&module);
    char className[100];
    LoadStringA(instance, IDS_APP_TITLE, title, 100);
    LoadStringA(instance, IDC_PELLUCOR, className, sizeof(className));
    WNDCLASSEXA wcex = {};
    wcex.cbSize = sizeof(wcex);
    wcex.style = CS_HREDRAW | CS_VREDRAW;
    wcex.lpfnWndProc = MainWindowProc;
    wcex.hInstance = instance;
    wcex.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_PELLUCOR));
    wcex.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wcex.lpszMenuName = MAKEINTRESOURCEA(IDR_MAINMENU);
    wcex.lpszClassName = className;
    wcex.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SMALL));
    RegisterClassExA(&wcex);
    const DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT rect;
    // Half the usable screen less half the client size: a usable width of 1920 gives left 560 and
    // right 1360.
    rect.left = GetSystemMetrics(SM_CXFULLSCREEN) / 2 - 400;
    rect.top = GetSystemMetrics(SM_CYFULLSCREEN) / 2 - 300;
    rect.right = rect.left + 800;
    rect.bottom = rect.top + 600;
    // Grows the client rectangle to the outer one, with TRUE making room for the menu. The
    // differences passed to CreateWindowExA are therefore outer sizes, while the client area keeps
    // its 800 x 600.
    AdjustWindowRectEx(&rect, style, TRUE, WS_EX_APPWINDOW);
    HWND window =
        CreateWindowExA(WS_EX_APPWINDOW, className, title, style, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    if (window) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
    }
    return window;
}

} // namespace bench
