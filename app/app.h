// The demo application: the one Engine subclass, holding the camera, the model and the copy counter.
#pragma once

#include "engine/camera.h"
#include "app/model_loader.h"
#include "engine/engine.h"
#include "model/obj_model.h"

#include <string>

class App : public Engine {
  private:
    Camera camera[1];

  public:
    App();
    ~App() override;

    const Camera& GetCamera() const { return camera[0]; }

    // The model file OnInit loads (by default "model.obj"), and whether every model shown is fitted
    // to a leaf. Set before Create.
    void SetModelFile(const std::string& fileName, bool fit);
    // Starts loading a model that replaces the one shown once it has loaded; the one shown stays when
    // it does not load.
    void OpenModel(const std::string& fileName);
    // Hands a finished load over to `model`; the main loop calls it before each frame.
    void PollModel();
    // While a load has run for 0.2 s or more, how much of its file is read (0 to 100); else -1.
    int LoadingPercent() const;
    // Stops a load under way, so that the program can end at once.
    void StopLoading();

    int renderedCopies;
    ObjModel model;

  protected:
    void OnInit() override;
    void OnResize(int width, int height) override;
    void OnFrame() override;

  private:
    std::string modelFile = "model.obj";
    bool fitModels = false;
    ModelLoader loader;
};

// Defined by the program (and by tests that draw the world), constructed before WinMain.
extern App theApp;
