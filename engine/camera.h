// Eye, target and up vectors turned into the view transform with gluLookAt; pans and zooms, and the
// mouse's turns about the target, steps along the line of sight and slides across the ground.
#pragma once

#include "engine/vec3.h"

class Camera {
  public:
    // How far Orbit tilts the eye: from a few degrees above the target's level to nearly straight
    // down, short of the vertical where an up of (0, 1, 0) would lie along the line of sight.
    static constexpr float kMinElevation = 5.0f;
    static constexpr float kMaxElevation = 89.5f;
    // The distances Approach keeps the eye within.
    static constexpr float kMinDistance = 1.0f;
    static constexpr float kMaxDistance = 400.0f;

    void Set(Vec3 target_, Vec3 eye_, Vec3 up_);
    void Apply() const;
    void Move(float dx, float dy, float dz);
    // The new distance is the old distance squared times the factor.
    void Zoom(float factor);

    // Turns the eye about the vertical through the target by `yaw` degrees (counter-clockwise seen
    // from above) and tilts it by `pitch` degrees up, its elevation kept within the limits above; the
    // distance to the target stays.
    void Orbit(float yaw, float pitch);
    // Moves the eye along its line of sight to `scale` times its distance from the target, kept
    // within the distance limits (a distance already outside them only moves toward them).
    void Approach(float scale);
    // Pans eye and target together across the ground: `right` along the view's right, `forward`
    // along the ground direction it looks in.
    void Slide(float right, float forward);

    Vec3 target;
    Vec3 eye;
    Vec3 up;
};
