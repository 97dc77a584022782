#include "engine/camera.h"

#include "platform/platform.h"

void Camera::Set(Vec3 target_, Vec3 eye_, Vec3 up_) {
    target = target_;
    eye = eye_;
    up = up_;
}

void Camera::Apply() const {
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
}

void Camera::Move(float dx, float dy, float dz) {
    Vec3 d(dx, dy, dz);
    eye = eye + d;
    target = target + d;
}

void Camera::Zoom(float factor) {
    Vec3 d = eye - target;
    float length = d.Length();
    eye = target + d * (length * factor);
}
