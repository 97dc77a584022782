// Drag and wheel arithmetic for the camera; the camera keeps its own limits.
#include "engine/camera_mouse.h"

#include <algorithm>
#include <cmath>

namespace {

// A turning drag across the whole window turns the view by 200 degrees.
constexpr float kDegreesPerPixel = 0.25f;
// A panning drag keeps the ground at the point looked at under the pointer: at distance d the
// window's height spans d * 2 tan(22.5 degrees) there, the projection's field of view being 45 degrees,
// and the ground along the line of sight shows foreshortened by the sine of the eye's elevation.
constexpr double kViewSpan = 0.8284271247461901;
// The sine of the lowest elevation Camera::Orbit leaves the eye at.
const double kLeastRise = std::sin(Camera::kMinElevation * 3.14159265358979323846 / 180.0);
// Each notch of the wheel takes the eye a tenth of its distance nearer.
constexpr double kNearerPerNotch = 0.9;

} // namespace

void CameraMouse::BeginDrag(bool turn, int x, int y) {
    drag = turn ? Drag::Turn : Drag::Pan;
    dragX = x;
    dragY = y;
}

void CameraMouse::DragTo(Camera& view, int x, int y, int height) {
    const int dx = x - dragX, dy = y - dragY;
    dragX = x;
    dragY = y;
    if (drag == Drag::Turn) {
        // As if the pointer held the scene: right turns it toward the right, down shows more of its top.
        view.Orbit(-dx * kDegreesPerPixel, dy * kDegreesPerPixel);
    } else if (drag == Drag::Pan && height > 0) {
        const Vec3 d = view.eye - view.target;
        const double distance = d.Length();
        const double unitsPerPixel = distance * kViewSpan / height;
        const double rise = std::max(distance > 0.0 ? d.y / distance : 0.0, kLeastRise);
        view.Slide(static_cast<float>(-dx * unitsPerPixel), static_cast<float>(dy * unitsPerPixel / rise));
    }
}

void CameraMouse::EndDrag() {
    drag = Drag::None;
}

void CameraMouse::Wheel(Camera& camera, int delta) {
    camera.Approach(static_cast<float>(std::pow(kNearerPerNotch, delta / 120.0)));
}
