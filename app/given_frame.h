// The frame of a model the user handed over: compiled a slice at a time, its levels of detail first, and
// drawn by the leaf walk in slices of a bounded time with the window's messages between them. A frame
// with a budget (the camera moving, a new scene) draws copies in the levels that fit on screen, within
// the budget after which the copies left are drawn in the coarsest level, and as boxes once even those
// take too long. The input, the scene's start and end, and the overlay are App's.
#pragma once

#include "engine/camera.h"
#include "engine/copy_lighting.h"
#include "model/compiled_model.h"
#include "model/model_levels.h"
#include "world/leaf_walk.h"

#include <cstddef>

class GivenFrame {
  public:
    // The model shown changed: a handed-over one (`given`) is drawn here from now on, compiled step by
    // step, its images made textures, with `levels` made from it, if any; any other one is drawn as the
    // demo always has. The model must stay until the next Show.
    void Show(Model& model, bool given, ModelLevels levels = ModelLevels());
    // A handed-over model whose faces take more than this is left without them once every part is a
    // display list, which holds all a frame draws; smaller ones keep them.
    static constexpr size_t kFreedFaceBytes = size_t{64} << 20;
    void SetFreedFaceBytes(size_t bytes) { freedFaceBytes = bytes; }
    // The model shown has no faces left: placing it again needs it read again.
    bool FacesFreed() const { return facesFreed; }
    // The projection changed.
    void NewScene() { ++scene; }
    bool Drawing() const { return drawing; }
    // A frame has begun and is not yet shown.
    bool UnderWay() const { return underWay; }

    // A slice's compile step, if the model is still being compiled.
    void CompileSlice();
    // Whether this slice looks at the input: a frame that stands far copies as boxes is short, and
    // ends before it is looked at again.
    bool LooksAtInput() const { return !underWay || !budgeted || frameScene != scene; }
    bool ViewMovedFrom(const Camera& camera) const;
    // Whether the frame under way gives way to a new one.
    bool Restarts(bool moved) const { return !underWay || moved || frameScene != scene; }
    // A new frame, for the scene BeginScene has just cleared: with the view set up from `camera`, the
    // walk laid out, each copy under `lighting`.
    void Begin(const Camera& camera, bool moving, const CopyLighting& lighting);
    // Draws for one slice; true once the frame is drawn.
    bool Step();
    int Copies() const { return walk.Copies(); }
    // The camera the frame under way (or shown last) was begun with.
    const Camera& FrameCamera() const { return frameCamera; }
    // The walk of the last frame begun, with its counts of copies by how they were drawn.
    const LeafWalk& Walk() const { return walk; }
    // Parts or levels are still to be compiled.
    bool Compiling() const { return compiling || compilingLevels; }
    // The frame drawn is on screen.
    void Shown();

  private:
    void FreeFaces();

    bool drawing = false;
    Model* model = nullptr;
    size_t freedFaceBytes = kFreedFaceBytes;
    bool facesFreed = false;
    bool compiling = false;
    bool compilingLevels = false;
    CompiledModel compiled;
    ModelLevels levels;
    LeafWalk walk;
    // Whether the frame has begun, whether the copies it has not drawn stand as boxes once it has drawn
    // for its budget, how long it has drawn, the camera it began with, and the scene (model and
    // projection) it and the picture on screen were drawn for.
    bool underWay = false;
    bool budgeted = false;
    LeafWalk::Clock::duration budget{};
    LeafWalk::Clock::duration drawn{};
    Camera frameCamera;
    unsigned scene = 0, frameScene = 0, shownScene = ~0u;
};
