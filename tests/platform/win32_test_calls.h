// Win32 calls that only the tests make, built over the X11 layer's own calls and internal services.
// The program needs none of them, so the layer itself leaves them out.
#pragma once

#include "platform/linux/win32_api.h"

BOOL IsWindow(HWND window);
// The title as the X server holds it in WM_NAME, which is Latin-1: bytes 0x80 to 0x9F read as '?'.
int GetWindowTextA(HWND window, LPSTR buffer, int bufferMax);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int DescribePixelFormat(HDC dc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* pfd);
