// Declarations of the Win32, GDI and WGL operations the program calls, for the X11 build, with the types
// and constants of their arguments and results; calls that only tests make are declared with the tests.
// Types keep their Win32 names and meanings, not their 32-bit sizes where a pointer is involved (WPARAM,
// LPARAM and LRESULT are pointer-sized as on 64-bit Windows).
#pragma once

#include <cstdint>

// ---- basic types ---------------------------------------------------------------------------------------
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// Fixed at 32 bits because unsigned long, its Windows definition, is 64 bits wide on 64-bit Linux
// and would change struct layouts and wraparound.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef short SHORT;
typedef unsigned int UINT;
typedef WORD ATOM;
// Must hold a pointer: WM_DROPFILES carries its HDROP here, and a 32-bit type would cut the
// address short.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef void* PVOID;
typedef void* HANDLE;
typedef int* LPINT;

// The halves overlay QuadPart in little-endian order, so LowPart must stay first: a QuadPart of
// 0x100000002 reads as HighPart 1 and LowPart 2.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    int64_t QuadPart;
};

#define TRUE 1
#define FALSE 0
#define WINAPI
#define CALLBACK

// Opaque handles: each is a distinct pointer type, as with STRICT on Windows.
struct HWND__;
struct HINSTANCE__;
struct HMENU__;
struct HICON__;
struct HCURSOR__;
struct HBRUSH__;
// Callers hold only the pointer; the backend completes the struct in x11_internal.h, so its fields
// can change without touching this header.
struct HDC__;
struct HGLRC__;
struct HGDIOBJ__;
struct HDROP__;
typedef HWND__* HWND;
typedef HINSTANCE__* HINSTANCE;
typedef HMENU__* HMENU;
typedef HICON__* HICON;
typedef HCURSOR__* HCURSOR;
typedef HBRUSH__* HBRUSH;
typedef HDC__* HDC;
typedef HGLRC__* HGLRC;
typedef HGDIOBJ__* HGDIOBJ;
// Shares the type of HGDIOBJ, so a font goes to SelectObject and DeleteObject without a cast; the
// compiler therefore cannot tell the two apart.
typedef HGDIOBJ__* HFONT;
typedef HDROP__* HDROP;

// The right and bottom edges are exclusive: left 10 and right 110 make a width of 100.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT {
    LONG x;
    LONG y;
};

// Keep the field order: x11_dnd.cpp fills a MSG by position, and swapping two integer fields would
// still compile.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
// Two WORDs and a DWORD take 8 bytes, the twenty BYTEs bring it to 28, and the three DWORD masks
// to 40, with no padding. A widened or added field stops the build here.
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the descriptor keeps its Win32 layout");

// ---- macros and constants ------------------------------------------------------------------------------
#define MAKEINTRESOURCEA(i) ((LPSTR)(uintptr_t)((WORD)(i)))
// A resource name is either a string pointer or a 16-bit id stored in the pointer's low bits. Test
// with this before reading the name as text, since an id such as 32512 is not a readable address.
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)
#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
// Each half is cut to 16 bits first, so a negative low half cannot spill into the high one: (-5,
// 10) packs to 0x000AFFFB. The high half is widened to DWORD before the shift to keep it out of a
// signed int's sign bit.
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)(((WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKEWPARAM(lo, hi) ((WPARAM)(DWORD)(((WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
// The cast through short restores the sign: 0xFFFB reads as -5, where LOWORD alone would give
// 65531. Coordinates go negative when a captured mouse moves left of or above the client area.
#define GET_X_LPARAM(l) ((int)(short)LOWORD(l))
#define GET_Y_LPARAM(l) ((int)(short)HIWORD(l))
// The distance is the signed high word, so 0xFF88 there reads as -120, one notch toward the user.
// The low word holds the MK_ flags.
#define GET_WHEEL_DELTA_WPARAM(w) ((short)HIWORD(w))
#define GET_KEYSTATE_WPARAM(w) (LOWORD(w))

// An id in pointer form, not a string; it must not be dereferenced.
#define IDC_ARROW MAKEINTRESOURCEA(32512)

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define COLOR_WINDOW 5

#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
// Two bits, WS_BORDER and WS_DLGFRAME on Windows, so a test for a caption must compare the whole
// mask: a nonzero AND may mean only one of them.
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// Has the same value as WS_THICKFRAME but belongs in the exStyle argument; passed as style it
// would ask for a resizable frame instead.
#define WS_EX_APPWINDOW 0x00040000L

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
// This and the next index give the width and height of the window manager's work area, or of the
// whole screen when that property is missing or its value is not positive.
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_COMMAND 0x0111
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_CAPTURECHANGED 0x0215
// wParam is an HDROP that the receiver owns: it stays allocated until passed to DragFinish. The
// message is posted only when the drop names at least one local file.
#define WM_DROPFILES 0x0233
#define WM_USER 0x0400

// MK_ values are bits that combine in the low word of wParam: left button with Control is 0x0009.
// Test them with AND, not equality.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define WHEEL_DELTA 120

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1

#define MF_BYCOMMAND 0x00000000L
// Zero, so it cannot be tested with AND; an unchecked item is one whose MF_CHECKED bit is clear.
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L

#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
// The Alt key, in Windows' naming.
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_F10 0x79

#define PFD_TYPE_RGBA 0
#define PFD_MAIN_PLANE 0
#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_SUPPORT_OPENGL 0x00000020

#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define ANTIALIASED_QUALITY 4

// ---- resources, classes, windows -----------------------------------------------------------------------
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
ATOM RegisterClassExA(const WNDCLASSEXA* wcex);
// Opens the X connection if nothing has yet. Returns 0 both for an index it does not know and when
// no display can be opened, so check before dividing by or sizing from it.
int GetSystemMetrics(int index);
UINT GetDoubleClickTime();
// Works in place: the client rectangle goes in and the outer window rectangle comes out.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL ShowWindow(HWND window, int showCommand);
BOOL UpdateWindow(HWND window);
BOOL DestroyWindow(HWND window);
BOOL SetWindowTextA(HWND window, LPCSTR text);
BOOL GetClientRect(HWND window, RECT* rect);

// ---- messages ------------------------------------------------------------------------------------------
BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// ---- menus ---------------------------------------------------------------------------------------------
HMENU GetMenu(HWND window);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);

// ---- mouse ---------------------------------------------------------------------------------------------
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL ScreenToClient(HWND window, POINT* point);

// ---- keyboard and time ---------------------------------------------------------------------------------
SHORT GetAsyncKeyState(int virtualKey);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);

// ---- threads -------------------------------------------------------------------------------------------
// Levels relative to the thread's normal one; only the calling thread's own pseudo-handle is known.
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
HANDLE GetCurrentThread();
BOOL SetThreadPriority(HANDLE thread, int priority);

// ---- device contexts, pixel formats, OpenGL contexts ---------------------------------------------------
HDC GetDC(HWND window);
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd);
// Comes after ChoosePixelFormat and before wglCreateContext. Formats count from 1, and 0 in the
// device-context record means none has been set.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* pfd);
BOOL SwapBuffers(HDC dc);
HGLRC wglCreateContext(HDC dc);
BOOL wglMakeCurrent(HDC dc, HGLRC context);
HGLRC wglGetCurrentContext();
BOOL wglDeleteContext(HGLRC context);

// ---- fonts ---------------------------------------------------------------------------------------------
int AddFontResourceA(LPCSTR fileName);
BOOL RemoveFontResourceA(LPCSTR fileName);
HANDLE AddFontMemResourceEx(PVOID data, DWORD size, PVOID reserved, DWORD* fonts);
BOOL RemoveFontMemResourceEx(HANDLE font);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
// The font is kept in the window's single device-context record, so a selection outlasts the
// drawing code that made it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, LPINT widths);
// Character first + i goes to display list listBase + i, so the caller needs count consecutive
// free lists: first 32, count 96 and base 1000 put 'A' (65) in list 1033.
BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD listBase);

// ---- files dropped on a window ------------------------------------------------------------------------
void DragAcceptFiles(HWND window, BOOL accept);
// Index 0xFFFFFFFF returns the number of files. Otherwise a null buffer or zero bufferMax returns
// the name's length without its NUL, so allocate one more. A short buffer truncates: a 10-byte
// name with bufferMax 5 copies 4 bytes and a NUL, and returns 4. An unknown or finished handle
// gives 0.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT bufferMax);
// Frees the drop and its names, after which queries on the handle return 0. A handle not in the
// list of live drops is ignored, so a repeated call does not free twice.
void DragFinish(HDROP drop);

// ---- entry point ---------------------------------------------------------------------------------------
// The program defines it; the layer's main() calls it.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
