/* bare_demo.c's Win32 twin, the reference for the Windows build under Wine: the same frame with the same
 * GL calls, written against Win32 and WGL as a straightforward program would write it, with no code of
 * ours. A window of 800 x 600 client pixels, the overlay's glyphs from wglUseFontBitmapsA (display lists
 * 1000 to 1254 of the bold 16-pixel "Arial" face, registered from the font file in the working
 * directory, as the demo does), its own reader for model.obj. --display-list and --cull as in
 * bare_demo.c; --frames N ends it with exit code 3 after N frames, by which process_bench checks its
 * count of the frames under Wine. Every pass takes the messages waiting, then draws a frame. No menu, no
 * icons, no input; it runs until it is closed or killed. Not part of the program. */
#include <windows.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include "bench/process/bare_scene.h"
#include "bench/process/bare_frame.h"

/* Mesa's list compiler drops the image-less glBitmap that wglUseFontBitmapsA records for an empty glyph
 * such as the space, so that the pen would not move: such lists are recorded again, as the demo does. */
static void BuildFont(HDC dc) {
    AddFontResourceExA("AFTED___.TTF", FR_PRIVATE, NULL);
    HFONT font = CreateFontA(-kFontHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    if (wglUseFontBitmapsA(dc, 0, 255, kListBase)) {
        static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        static const GLubyte blank[1] = {0};
        for (UINT code = 0; code < 255; ++code) {
            GLYPHMETRICS metrics;
            memset(&metrics, 0, sizeof metrics);
            if (GetGlyphOutlineA(dc, code, GGO_BITMAP, &metrics, 0, NULL, &identity) == 0) {
                glNewList(kListBase + code, GL_COMPILE);
                glBitmap(0, 0, 0, 0, (GLfloat)metrics.gmCellIncX, 0, blank);
                glEndList();
            }
        }
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

static double Seconds(void) {
    static LARGE_INTEGER frequency;
    LARGE_INTEGER now;
    if (frequency.QuadPart == 0) {
        QueryPerformanceFrequency(&frequency);
    }
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart / (double)frequency.QuadPart;
}

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static HWND CreateBareWindow(HINSTANCE instance, int showCommand) {
    WNDCLASSEXA wc;
    memset(&wc, 0, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    wc.lpszClassName = "bare";
    RegisterClassExA(&wc);
    const DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT rect = {0, 0, kWidth, kHeight};
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    HWND window = CreateWindowExA(0, "bare", "bare", style, 240, 212, rect.right - rect.left,
                                  rect.bottom - rect.top, NULL, NULL, instance, NULL);
    if (window) {
        ShowWindow(window, showCommand);
        UpdateWindow(window);
    }
    return window;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    (void)previous;
    int displayList = strstr(commandLine, "--display-list") != NULL,
        cull = strstr(commandLine, "--cull") != NULL;
    const char* framesOption = strstr(commandLine, "--frames ");
    long frameLimit = framesOption ? atol(framesOption + 9) : 0, framesDrawn = 0;
    HWND window = CreateBareWindow(instance, showCommand);
    if (!window) {
        fprintf(stderr, "bare_demo_win32: no window\n");
        return 1;
    }
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR pfd;
    memset(&pfd, 0, sizeof pfd);
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cAlphaBits = 32;
    pfd.cDepthBits = 24;
    pfd.iLayerType = PFD_MAIN_PLANE;
    int format = ChoosePixelFormat(dc, &pfd);
    HGLRC context = format && SetPixelFormat(dc, format, &pfd) ? wglCreateContext(dc) : NULL;
    if (!context || !wglMakeCurrent(dc, context)) {
        fprintf(stderr, "bare_demo_win32: no context\n");
        return 1;
    }

    SetUpState();
    BuildFont(dc);
    SetUpScene(displayList, cull);
    char fps[32] = "0.00";
    double second = Seconds();
    int frames = 0;
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                return (int)msg.wParam;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        DrawFrame(fps);
        SwapBuffers(dc);
        if (++framesDrawn == frameLimit) {
            return 3;
        }
        ++frames;
        double now = Seconds();
        if (now - second >= 1.0) {
            snprintf(fps, sizeof fps, "%.2f", frames / (now - second));
            second = now;
            frames = 0;
        }
    }
}
