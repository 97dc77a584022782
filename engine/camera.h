// Eye, target and up vectors turned into the view transform with gluLookAt; pans and zooms, the mouse's
// turns, steps and slides, framing a box, and a pixel's world point. Only the demo's one projection
// (the constants below) is known here; the depth itself is read by the caller.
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
    // The eye goes no lower than this above the ground while turning or stepping toward a point.
    static constexpr float kMinEyeHeight = 0.5f;
    // The projection the demo sets: vertical field of view in degrees, near and far planes.
    static constexpr double kFieldOfView = 45.0;
    static constexpr double kNearPlane = static_cast<double>(0.1f);
    static constexpr double kFarPlane = 1000.0;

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

    // The point drawn at pixel (x, y) of a width x height view (from its top left) whose depth-buffer
    // value is `depth`; where nothing is drawn (a depth of 1 or more), the ray's meeting with the ground
    // plane y = 0. False when the ray meets nothing, or the view has no size.
    bool Unproject(int width, int height, double x, double y, double depth, Vec3* point) const;
    // The ray's meeting with the ground plane y = 0; false when it looks level or up.
    bool GroundPoint(int width, int height, double x, double y, Vec3* point) const;
    // Steps eye and target together along the line from `point` to the eye, to `scale` times the eye's
    // distance from it, so that the point stays at its pixel; the distance kept within the limits of
    // Approach and the eye above kMinEyeHeight (or where it was, when lower). The target's distance
    // scales alike.
    void ApproachPoint(const Vec3& point, float scale);
    // Turns eye and target together about the vertical through `pivot` by `yaw` degrees (as Orbit) and
    // about the level line through it across the view by `pitch` degrees up, the line of sight's
    // elevation kept within Orbit's limits; a tilt that would take the eye below kMinEyeHeight stops
    // there.
    void OrbitAbout(const Vec3& pivot, float yaw, float pitch);
    // Looks at the centre of the box around `corners` from the direction the view has, from the distance
    // at which they span `fraction` of the view's height or of its width (`aspect` = width / height),
    // whichever comes first; that distance is kept within the limits of Approach.
    void Frame(const Vec3* corners, int count, double aspect, double fraction);

    Vec3 target;
    Vec3 eye;
    Vec3 up;
};
