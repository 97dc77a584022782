// The one header through which the program reaches the windowing system, GDI, WGL and OpenGL.
// On Windows it is the real API; elsewhere it is our own layer of the same names over X11, GLX and FreeType.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>
#include <windowsx.h>
#else
#include "platform/linux/win32_api.h"
#endif

#include <GL/gl.h>
#include <GL/glu.h>
