// Process entry, main window and the idle-time loop: one message or one frame per pass.
#include "app/app.h"
#include "app/command_line.h"
#include "engine/frame_timer.h"
#include "platform/arguments.h"
#include "platform/drop_names.h"
#include "platform/platform.h"
#include "platform/program_environment.h"
#include "platform/report_error.h"
#include "resources/resource.h"
#include "world/world.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

App theApp;

static char appTitle[100];
static char windowClassName[100];
static HWND mainWindow = nullptr;
static bool drawFps = false;
// The MK_ bit of the button whose drag is under way, or 0.
static WPARAM dragButton = 0;
// Where the pointer was last seen over the client area, for F; the middle until then.
static bool pointerSeen = false;
static int pointerX = 0, pointerY = 0;

static LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

static bool RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXA wcex = {};
    wcex.cbSize = sizeof(WNDCLASSEXA);
    wcex.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wcex.lpfnWndProc = MainWindowProc;
    wcex.cbClsExtra = 0;
    wcex.cbWndExtra = 0;
    wcex.hInstance = instance;
    wcex.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_PELLUCOR));
    wcex.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wcex.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
    wcex.lpszMenuName = MAKEINTRESOURCEA(IDR_MAINMENU);
    wcex.lpszClassName = windowClassName;
    wcex.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SMALL));
    return RegisterClassExA(&wcex) != 0;
}

static bool CreateMainWindow(HINSTANCE instance, int showCommand) {
    const DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    const DWORD exStyle = WS_EX_APPWINDOW;
    RECT rect;
    rect.left = GetSystemMetrics(SM_CXFULLSCREEN) / 2 - 800 / 2;
    rect.top = GetSystemMetrics(SM_CYFULLSCREEN) / 2 - 600 / 2;
    rect.right = rect.left + 800;
    rect.bottom = rect.top + 600;
    AdjustWindowRectEx(&rect, style, TRUE, exStyle);

    mainWindow =
        CreateWindowExA(exStyle, windowClassName, appTitle, style, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    if (!mainWindow) {
        return false;
    }
    ShowWindow(mainWindow, showCommand);
    UpdateWindow(mainWindow);
    return true;
}

static bool ToggleMenuCheck(HMENU menu, unsigned char id) {
    if (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) {
        CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED);
        return false;
    }
    CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
    return true;
}

// The first file of a drop replaces the model; the handle is ours to free.
static void OpenDroppedFile(HDROP drop) {
    const std::string name = DroppedFileName(drop, 0);
    if (!name.empty()) {
        theApp.OpenModel(name);
    }
    DragFinish(drop);
}

// A drag starts with a press in the client area and lasts until that button comes up; the window keeps
// the mouse meanwhile, wherever the pointer goes. Other buttons pressed during it do nothing.
static void StartDrag(HWND window, WPARAM button, LPARAM lParam) {
    if (dragButton != 0) {
        return;
    }
    dragButton = button;
    SetCapture(window);
    theApp.BeginDrag(button == MK_LBUTTON, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

static void StopDrag() {
    if (dragButton != 0) {
        dragButton = 0;
        theApp.EndDrag();
        ReleaseCapture();
    }
}

// The mouse's messages: the drags, the wheel, the double click. False for any other message.
static bool MouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        StartDrag(window, MK_LBUTTON, lParam);
        return true;
    case WM_RBUTTONDOWN:
        StartDrag(window, MK_RBUTTON, lParam);
        return true;
    case WM_MBUTTONDOWN:
        StartDrag(window, MK_MBUTTON, lParam);
        return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (!(wParam & dragButton)) {
            StopDrag();
        }
        return true;
    case WM_LBUTTONDBLCLK:
        theApp.FrameAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return true;
    case WM_MOUSEMOVE:
        pointerSeen = true;
        pointerX = GET_X_LPARAM(lParam);
        pointerY = GET_Y_LPARAM(lParam);
        // A drag whose button is up without its release reaching us is over.
        if (dragButton != 0 && (wParam & dragButton)) {
            theApp.DragTo(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        } else {
            StopDrag();
        }
        return true;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: the drag ends here.
        if (reinterpret_cast<HWND>(lParam) != window && dragButton != 0) {
            dragButton = 0;
            theApp.EndDrag();
        }
        return true;
    case WM_MOUSEWHEEL: {
        // The wheel's position is on the screen.
        POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(window, &at);
        theApp.Wheel(at.x, at.y, GET_WHEEL_DELTA_WPARAM(wParam));
        return true;
    }
    }
    return false;
}

// The menu's commands; false for one it does not have.
static bool MenuCommand(HWND window, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case IDM_DRAWFPS:
        drawFps = ToggleMenuCheck(GetMenu(window), IDM_DRAWFPS);
        return true;
    case IDM_EXIT:
        DestroyWindow(window);
        return true;
    }
    return false;
}

static LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (MouseMessage(window, message, wParam, lParam)) {
        return 0;
    }
    switch (message) {
    case WM_KEYDOWN:
        switch (wParam) {
        case 'R':
        case VK_HOME:
            theApp.ResetView();
            return 0;
        case 'F':
            theApp.FrameAt(pointerSeen ? pointerX : theApp.GetWidth() / 2,
                           pointerSeen ? pointerY : theApp.GetHeight() / 2);
            return 0;
        case 'U':
            theApp.ToggleUp();
            return 0;
        }
        break;
    case WM_DROPFILES:
        OpenDroppedFile(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        theApp.Resize();
        return 0;
    case WM_COMMAND:
        if (MenuCommand(window, wParam)) {
            return 0;
        }
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// --help, --version and misuse end the program before it opens a window; -1 lets it run.
static int HandleCommandLine(const CommandLine& commandLine) {
    switch (commandLine.action) {
    case CommandLine::Help:
        std::fputs(UsageText(), stdout);
        return 0;
    case CommandLine::Version:
        std::fputs(kVersionText, stdout);
        return 0;
    case CommandLine::Misuse:
        std::fprintf(stderr, "%s\n%s", commandLine.error.c_str(), UsageText());
        return 2;
    case CommandLine::Run:
        break;
    }
    App::ModelOptions options;
    options.fit = commandLine.fit;
    options.shade = commandLine.shade;
    options.materials = commandLine.materials;
    options.zUp = commandLine.zUp;
    // The default model is the program's own data file; a file the user names is taken as named.
    theApp.SetModelFile(commandLine.file.empty() ? DataFilePath("model.obj") : commandLine.file, options);
    if (!commandLine.file.empty()) {
        theApp.SetModelGiven();
    }
    return -1;
}

// The title of the next frame: the load's progress while one shows it, which axis is up for a moment
// after U, else the title with or without the frame rate.
static void SetFrameTitle() {
    // An over-long title loses its tail at the buffer's end.
    char szTitleBuffer[100];
    const int percent = theApp.LoadingPercent();
    int length = -1;
    const char* upNote = theApp.UpNote();
    if (percent >= 0) {
        length = std::snprintf(szTitleBuffer, sizeof(szTitleBuffer), "%s | Loading %d %%", appTitle, percent);
    } else if (upNote) {
        length = std::snprintf(szTitleBuffer, sizeof(szTitleBuffer), "%s | %s", appTitle, upNote);
    } else if (drawFps) {
        length = std::snprintf(szTitleBuffer, sizeof(szTitleBuffer), "%s | FPS: %.2f", appTitle,
                               FrameTimer::Instance()->GetFps());
    }
    SetWindowTextA(mainWindow, length >= 0 ? szTitleBuffer : appTitle);
}

static int RunMessageLoop();

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    PrepareStandardStreams();
    const int early = HandleCommandLine(ParseCommandLine(ProgramArguments()));
    if (early >= 0) {
        return early;
    }
    LoadStringA(instance, IDS_APP_TITLE, appTitle, sizeof(appTitle));
    LoadStringA(instance, IDC_PELLUCOR, windowClassName, sizeof(windowClassName));
    RegisterMainWindowClass(instance);

    // A start-up failure is not success: exit non-zero. The platform layer has already said what
    // failed, in one line naming its API.
    if (!CreateMainWindow(instance, showCommand)) {
        return 1;
    }
    // Under a tight address space the driver leaves little room: running out of it is said in a line
    // and ends the program, rather than aborting it.
    try {
        if (!theApp.Create(mainWindow)) {
            return 1;
        }
    } catch (const std::bad_alloc&) {
        ReportError("pellucor", "out of memory while starting");
        return 1;
    }
    theApp.Resize();
    try {
        World::Instance()->Init();
    } catch (const std::bad_alloc&) {
        ReportError("pellucor", "out of memory while building the map");
        return 1;
    }
    drawFps = (GetMenuState(GetMenu(mainWindow), IDM_DRAWFPS, MF_BYCOMMAND) & MF_CHECKED) != 0;
    DragAcceptFiles(mainWindow, TRUE);

    try {
        return RunMessageLoop();
    } catch (const std::bad_alloc&) {
        // It may have come through the GL driver, which is left in no state to be shut down: the
        // process ends at once.
        ReportError("pellucor", "out of memory while drawing");
        std::fflush(stderr);
        std::_Exit(1);
    }
}

// Messages between frames until WM_QUIT, whose code it returns.
static int RunMessageLoop() {
    MSG msg;
    for (;;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // A load under way is dropped, so that a close during it ends the program at once.
                theApp.StopLoading();
                return static_cast<int>(msg.wParam);
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }

        // A frame of a handed-over model can take several passes: it is timed from its first to the
        // one that shows it.
        theApp.PollModel();
        SetFrameTitle();
        if (!theApp.FrameUnderWay()) {
            FrameTimer::Instance()->FrameStart();
        }
        theApp.Frame();
        if (!theApp.FrameUnderWay()) {
            FrameTimer::Instance()->FrameEnd();
        }
    }
}
