// The mouse's control of a camera, at client-area pixel positions: a drag turns the view about the point
// pressed or pans it across the ground, the wheel steps toward or away from the point under the pointer,
// and a double click frames the copy there. The point under a pixel comes from the depth the caller
// reads after a frame, asked for only while such an input waits; the scene's map and copies are the
// caller's. Which button or key does what is the window procedure's; the start view is the demo's.
#pragma once

#include "engine/camera.h"

#include <functional>

class CameraMouse {
  public:
    // What the mouse asks of the scene, in the camera's coordinates.
    struct Scene {
        // The eight corners of the box of the copy drawn at `point`; false where there is none.
        std::function<bool(const Vec3& point, Vec3 corners[8])> copyAt;
        // The point of the map's ground nearest `point` of the ground plane.
        std::function<Vec3(const Vec3& point)> nearestOnMap;
    };

    // `turn`: the drag turns the view about the point pressed (or the copy just framed); otherwise it
    // pans.
    void BeginDrag(bool turn, int x, int y);
    // `height`: the client area's, in pixels, whose span a pan follows (none while it is 0). A turn that
    // comes before its point is known waits for it.
    void DragTo(Camera& camera, int x, int y, int height);
    void EndDrag();
    // `delta`: 120 a notch, positive away from the user.
    void Wheel(int x, int y, int delta);
    // Frames the copy under the pixel, once its depth is known.
    void FrameAt(int x, int y);
    // The view was set by other means (the start view, a new up axis): the framed copy is no pivot now.
    void Forget();

    // The pixel whose depth the next frame drawn should be read at; false when no input waits for one.
    bool WantsDepth(int* x, int* y) const;
    // That pixel's depth (0 to 1, 1 where nothing was drawn) in the frame drawn from `drawn` in a width
    // x height view: the inputs waiting for it move `camera`.
    void Picked(Camera& camera, const Camera& drawn, int width, int height, double depth, const Scene& scene);

    // How much of the view a framed copy's box spans.
    static constexpr double kFrameFraction = 2.0 / 3.0;

  private:
    // Where a pixel points: the point drawn there, else the ground plane there.
    enum class Over { Nothing, Ground, Drawn };
    Over PointAt(const Camera& drawn, int width, int height, double depth, Vec3* point) const;
    void Want(int x, int y);

    enum class Drag { None, Turn, Pan } drag = Drag::None;
    int dragX = 0;
    int dragY = 0;
    // The turning drag's pivot, once known, and the turn made before it was.
    bool pivotKnown = false;
    Vec3 pivot;
    float waitingYaw = 0.0f, waitingPitch = 0.0f;
    // The framed copy's centre, which the next turning drag turns about.
    bool framedPivot = false;
    Vec3 framed;

    // The inputs that wait for the pixel's depth.
    bool wantsDepth = false;
    int depthX = 0, depthY = 0;
    bool pivotWaits = false;
    int waitingWheel = 0;
    bool frameWaits = false;
};
