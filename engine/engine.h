// Base class of an OpenGL application window: binds to an existing window, makes the context and
// forwards life events to virtual hooks. It owns the context but neither the window nor its messages.
#pragma once

#include "platform/platform.h"

class Engine {
  public:
    Engine();
    virtual ~Engine();

    bool Create(HWND window);
    void MakeCurrent();
    void Resize();
    void BeginScene();
    void Frame();
    void EndScene();
    void ReleaseContext();

    HDC GetDC() const { return deviceContext; }
    int GetWidth() const;
    int GetHeight() const;

  protected:
    virtual void SetupPixelFormat(PIXELFORMATDESCRIPTOR* pfd);
    virtual void OnInit();
    virtual void OnResize(int width, int height);
    virtual void OnFrame();

    HWND windowHandle;
    HDC deviceContext;
    HGLRC renderContext;
};
