/*
 * Keeps an eye, a target and an up vector and hands them to gluLookAt. Move and Slide shift eye
 * and target together, while Zoom, Orbit and Approach move the eye alone and leave the target
 * fixed. Nothing reaches OpenGL until Apply, which multiplies the current matrix, so the caller
 * loads the identity first.
 */
#include "engine/camera.h"

#include "platform/platform.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

} // namespace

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
    // d is not normalised, so its length counts twice: from distance 10, a factor of 0.1 leaves
    // the eye where it was.
    eye = target + d * (length * factor);
}

void Camera::Orbit(float yaw, float pitch) {
    const double dx = eye.x - target.x, dy = eye.y - target.y, dz = eye.z - target.z;
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance == 0.0) {
        return;
    }
    // Measured from +z toward +x: an eye due +z of the target, turned by 90, ends due +x.
    const double azimuth = std::atan2(dx, dz) + yaw * kRadiansPerDegree;
    // The clamp holds even for a pitch of 0, so an eye level with the target rises to 5 degrees.
    const double elevation =
        std::clamp(std::atan2(dy, std::sqrt(dx * dx + dz * dz)) + pitch * kRadiansPerDegree,
                   kMinElevation * kRadiansPerDegree, kMaxElevation * kRadiansPerDegree);
    const double across = distance * std::cos(elevation);
    eye = Vec3(static_cast<float>(target.x + across * std::sin(azimuth)),
               static_cast<float>(target.y + distance * std::sin(elevation)),
               static_cast<float>(target.z + across * std::cos(azimuth)));
}

void Camera::Approach(float scale) {
    const Vec3 d = eye - target;
    const double distance = d.Length();
    // Written negated so that a NaN scale is refused too.
    if (distance == 0.0 || !(scale > 0.0f)) {
        return;
    }
    double wanted = distance * scale;
    if (scale < 1.0f) {
        // From 2, a scale of 0.25 stops at 1; from 0.5 the floor is 0.5 itself, so stepping in
        // never pushes the eye out.
        wanted = std::max(wanted, std::min(distance, static_cast<double>(kMinDistance)));
    } else {
        // Likewise outward: 300 doubled stops at 400, and 500 stays 500.
        wanted = std::min(wanted, std::max(distance, static_cast<double>(kMaxDistance)));
    }
    const double ratio = wanted / distance;
    eye = Vec3(static_cast<float>(target.x + d.x * ratio), static_cast<float>(target.y + d.y * ratio),
               static_cast<float>(target.z + d.z * ratio));
}

void Camera::Slide(float right, float forward) {
    // The ground direction from the eye toward the target; none when looking straight down.
    double fx = target.x - eye.x, fz = target.z - eye.z;
    const double length = std::sqrt(fx * fx + fz * fz);
    if (length == 0.0) {
        return;
    }
    fx /= length;
    fz /= length;
    // Right of that direction with y up is (-fz, 0, fx).
    Move(static_cast<float>(-fz * right + fx * forward), 0.0f, static_cast<float>(fx * right + fz * forward));
}
