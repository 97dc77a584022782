// The demo application: the one Engine subclass, holding the camera, the model and the copy counter.
#pragma once

#include "app/given_frame.h"
#include "app/model_loader.h"
#include "engine/camera.h"
#include "engine/camera_mouse.h"
#include "engine/copy_lighting.h"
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

    // How every model shown is placed and lit: fitted to a leaf, lit, turned from Z up.
    struct ModelOptions {
        bool fit = false;
        bool shade = false;
        bool zUp = false;
    };
    // The model file OnInit loads (by default "model.obj") and the options for it and every model
    // dropped later. Set before Create.
    void SetModelFile(const std::string& fileName, const ModelOptions& options);
    // The model file was named by the user: like every dropped one, it is drawn compiled, culled and a
    // slice of a frame at a time. Without it the model OnInit loads is drawn as the demo always has.
    void SetModelGiven() { modelGiven = true; }
    // Starts loading a model that replaces the one shown once it has loaded; the one shown stays when
    // it does not load.
    void OpenModel(const std::string& fileName);
    // Hands a finished load over to `model`; the main loop calls it before each frame.
    void PollModel();
    // While a load has run for 0.2 s or more, how much of its file is read (0 to 100); else -1.
    int LoadingPercent() const;
    // Stops a load under way, so that the program can end at once.
    void StopLoading();
    // A frame of a handed-over model has begun and is not yet shown: the main loop goes on with it in
    // its next pass, after the messages.
    bool FrameUnderWay() const { return given.UnderWay(); }
    // What the overlay's last line says about the file named or dropped last: why it shows nothing,
    // or what its fit left out; empty when there is nothing to say.
    const std::string& ModelNote() const { return modelNote; }

    // World::Render calls these around each copy of the model: with --shade the copy is lit, and what
    // is drawn after it (the ground, the overlay) is not.
    void BeginModelCopy() const;
    void EndModelCopy() const;

    // The mouse's view controls, at client-area pixel positions: a drag turns the view about the point
    // looked at (`turn`) or pans it across the ground; the wheel's delta (120 a notch, positive away from
    // the user) steps toward or away from the point; ResetView brings back the start view.
    void BeginDrag(bool turn, int x, int y);
    void DragTo(int x, int y);
    void EndDrag();
    void Wheel(int delta);
    void ResetView();

    int renderedCopies;
    ObjModel model;

  protected:
    void OnInit() override;
    void OnResize(int width, int height) override;
    void OnFrame() override;

  private:
    // OnInit's bounded wait for the model it started loading.
    void WaitForFirstModel();
    void StartLoad(const std::string& fileName, bool given);
    bool SampleArrows();
    void OnGivenFrame();
    bool ShowLoaded(ObjModel& loaded, const std::string& fileName);

    std::string modelFile = "model.obj";
    ModelOptions options;
    ModelLoader loader;
    int loadsStarted = 0;
    std::string modelNote;

    bool modelGiven = false;
    bool loadGiven = false;
    CopyLighting lighting;
    GivenFrame given;
    CameraMouse mouse;
};

// Defined by the program (and by tests that draw the world), constructed before WinMain.
extern App theApp;
