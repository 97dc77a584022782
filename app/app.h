// The demo application: the one Engine subclass, holding the camera, the model and the copy counter.
#pragma once

#include "engine/camera.h"
#include "engine/engine.h"
#include "model/obj_model.h"

class App : public Engine {
  private:
    Camera camera[1];

  public:
    App();
    ~App() override;

    const Camera& GetCamera() const { return camera[0]; }

    int renderedCopies;
    ObjModel model;

  protected:
    void OnInit() override;
    void OnResize(int width, int height) override;
    void OnFrame() override;
};

// Defined by the program (and by tests that draw the world), constructed before WinMain.
extern App theApp;
