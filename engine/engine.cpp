/*
 * Ties an OpenGL context to a window and runs the steps of a frame, leaving what is drawn to hooks
 * that a derived class overrides. Create must succeed before the scene calls, since it obtains the
 * device context and makes the rendering context current. A frame is then BeginScene, Frame and
 * EndScene, with OnResize reached through Resize.
 */
#include "engine/engine.h"

#include <cstring>

Engine::Engine() : windowHandle(nullptr), deviceContext(nullptr), renderContext(nullptr) {}

Engine::~Engine() {
    ReleaseContext();
}

void Engine::SetupPixelFormat(PIXELFORMATDESCRIPTOR*) {}
void Engine::OnInit() {}
void Engine::OnResize(int, int) {}
void Engine::OnFrame() {}

bool Engine::Create(HWND window) {
    windowHandle = window;
    deviceContext = ::GetDC(window);

    PIXELFORMATDESCRIPTOR pfd;
    std::memset(&pfd, 0, sizeof(pfd));
    pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cAlphaBits = 32;
    // The scene depth-tests; where a depth buffer is not asked for, some platforms give none.
    pfd.cDepthBits = 24;
    pfd.iLayerType = PFD_MAIN_PLANE;
    // Called after the defaults are filled in and before a format is chosen, so an override can
    // change any field.
    SetupPixelFormat(&pfd);

    int format = ChoosePixelFormat(deviceContext, &pfd);
    if (format == 0) {
        return false;
    }
    if (!SetPixelFormat(deviceContext, format, &pfd)) {
        return false;
    }
    renderContext = wglCreateContext(deviceContext);
    if (!renderContext) {
        return false;
    }
    // OnInit may issue OpenGL calls, which need a current context.
    MakeCurrent();
    OnInit();
    return true;
}

void Engine::MakeCurrent() {
    // Skips the switch when the context is already current.
    if (wglGetCurrentContext() != renderContext) {
        wglMakeCurrent(deviceContext, renderContext);
    }
}

void Engine::Resize() {
    RECT clientRect = {0, 0, 0, 0};
    if (!windowHandle || !GetClientRect(windowHandle, &clientRect)) {
        return;
    }
    int width = clientRect.right - clientRect.left;
    int height = clientRect.bottom - clientRect.top;
    // A minimised window has an empty client area; OnResize can therefore divide by the height.
    if (width > 0 && height > 0) {
        OnResize(width, height);
    }
}

void Engine::BeginScene() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Resets whichever matrix is current, so the modelview mode should be selected by then.
    glLoadIdentity();
}

void Engine::Frame() {
    OnFrame();
}

void Engine::EndScene() {
    glFlush();
    SwapBuffers(deviceContext);
}

void Engine::ReleaseContext() {
    // Unbound first, so that the context is not current when deleted.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(renderContext);
    // A later release (the destructor's) must not name a handle that may since belong to another context.
    renderContext = nullptr;
}

int Engine::GetWidth() const {
    // Starts at zero, so a failed query gives a width of 0.
    RECT clientRect = {0, 0, 0, 0};
    GetClientRect(windowHandle, &clientRect);
    return clientRect.right - clientRect.left;
}

int Engine::GetHeight() const {
    RECT clientRect = {0, 0, 0, 0};
    GetClientRect(windowHandle, &clientRect);
    return clientRect.bottom - clientRect.top;
}
