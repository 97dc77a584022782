// The mouse's control of a camera, at client-area pixel positions: a drag turns the view about the point
// looked at or pans it across the ground, the wheel steps toward or away from that point. Which button
// or key does what is the window procedure's; the start view is the demo's.
#pragma once

#include "engine/camera.h"

class CameraMouse {
  public:
    // `turn`: the drag turns the view; otherwise it pans.
    void BeginDrag(bool turn, int x, int y);
    // `height`: the client area's, in pixels, whose span a pan follows (none while it is 0).
    void DragTo(Camera& camera, int x, int y, int height);
    void EndDrag();
    // `delta`: 120 a notch, positive away from the user.
    static void Wheel(Camera& camera, int delta);

  private:
    enum class Drag { None, Turn, Pan } drag = Drag::None;
    int dragX = 0;
    int dragY = 0;
};
