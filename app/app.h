// The demo application: the one Engine subclass, holding the camera, the model and the copy counter.
#pragma once

#include "app/given_frame.h"
#include "app/model_loader.h"
#include "engine/camera.h"
#include "engine/camera_mouse.h"
#include "engine/copy_lighting.h"
#include "engine/engine.h"
#include "model/obj_model.h"

#include <chrono>
#include <cstddef>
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
        bool materials = false;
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
    const CopyLighting& Lighting() const { return lighting; }

    // The mouse's view controls, at client-area pixel positions: a drag turns the view about the point
    // pressed (`turn`) or pans it across the ground; the wheel's delta (120 a notch, positive away from
    // the user) steps toward or away from the point under the pointer; FrameAt frames the copy at a
    // pixel; ResetView brings back the start view. The points come from the depth read after the next
    // frame, in that frame only.
    void BeginDrag(bool turn, int x, int y);
    void DragTo(int x, int y);
    void EndDrag();
    void Wheel(int x, int y, int delta);
    void FrameAt(int x, int y);
    void ResetView();
    // Turns the model shown (and every later one) between Y up and Z up, refitted with --fit. A large
    // handed-over model keeps no faces once compiled: its file is read again for the new axis, the model
    // shown staying until then, and as it is when the file no longer loads.
    void ToggleUp();
    // Faces of a handed-over model past this many bytes are freed once it is compiled.
    void SetFreedFaceBytes(size_t bytes) { given.SetFreedFaceBytes(bytes); }
    bool FacesFreed() const { return given.FacesFreed(); }
    // For a few seconds after ToggleUp, which axis is up now, for the title; else null.
    const char* UpNote() const;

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
    // After a frame drawn from `drawn` (and before the overlay): the depth under the pointer, read only
    // while a mouse input waits for it.
    void ReadPointerDepth(const Camera& drawn);
    bool CopyAt(const Vec3& point, Vec3 corners[8]) const;

    std::string modelFile = "model.obj";
    ModelOptions options;
    ModelLoader loader;
    int loadsStarted = 0;
    std::string modelNote;
    // The file of the model shown, and the axis it was placed for.
    std::string shownFile;
    bool shownUp = false;

    bool modelGiven = false;
    bool loadGiven = false;
    CopyLighting lighting;
    GivenFrame given;
    CameraMouse mouse;
    CameraMouse::Scene mouseScene;
    // The box of the model's copy in its leaf, once placed.
    bool hasCopyBox = false;
    float copyLow[3] = {}, copyHigh[3] = {};
    std::chrono::steady_clock::time_point upNoteUntil{};
};

// Defined by the program (and by tests that draw the world), constructed before WinMain.
extern App theApp;
