// Eye, target and up vectors turned into the view transform with gluLookAt; pans and zooms.
#pragma once

#include "engine/vec3.h"

class Camera {
  public:
    void Set(Vec3 target_, Vec3 eye_, Vec3 up_);
    void Apply() const;
    void Move(float dx, float dy, float dz);
    // The new distance is the old distance squared times the factor.
    void Zoom(float factor);

    Vec3 target;
    Vec3 eye;
    Vec3 up;
};
