// Drag, wheel and framing arithmetic for the camera, and the inputs that wait for a pixel's depth; the
// camera keeps its own limits.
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
    if (turn && framedPivot) {
        pivot = framed;
        pivotKnown = true;
    } else if (turn) {
        pivotKnown = false;
        pivotWaits = true;
        Want(x, y);
    }
    framedPivot = false;
}

void CameraMouse::DragTo(Camera& view, int x, int y, int height) {
    const int dx = x - dragX, dy = y - dragY;
    dragX = x;
    dragY = y;
    if (drag == Drag::Turn) {
        // As if the pointer held the scene: right turns it toward the right, down shows more of its top.
        const float yaw = -dx * kDegreesPerPixel, pitch = dy * kDegreesPerPixel;
        if (pivotKnown) {
            view.OrbitAbout(pivot, yaw, pitch);
        } else {
            waitingYaw += yaw;
            waitingPitch += pitch;
        }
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

void CameraMouse::Wheel(int x, int y, int delta) {
    waitingWheel += delta;
    framedPivot = false;
    Want(x, y);
}

void CameraMouse::FrameAt(int x, int y) {
    frameWaits = true;
    Want(x, y);
}

void CameraMouse::Forget() {
    framedPivot = false;
}

// A frame reads one pixel: inputs at several pixels before it take the last one's.
void CameraMouse::Want(int x, int y) {
    wantsDepth = true;
    depthX = x;
    depthY = y;
}

bool CameraMouse::WantsDepth(int* x, int* y) const {
    *x = depthX;
    *y = depthY;
    return wantsDepth;
}

CameraMouse::Over CameraMouse::PointAt(const Camera& drawn, int width, int height, double depth,
                                       Vec3* point) const {
    if (depth < 1.0 && drawn.Unproject(width, height, depthX, depthY, depth, point)) {
        return Over::Drawn;
    }
    return drawn.GroundPoint(width, height, depthX, depthY, point) ? Over::Ground : Over::Nothing;
}

void CameraMouse::Picked(Camera& camera, const Camera& drawn, int width, int height, double depth,
                         const Scene& scene) {
    if (!wantsDepth) {
        return;
    }
    wantsDepth = false;
    Vec3 point;
    const Over over = PointAt(drawn, width, height, depth, &point);
    if (pivotWaits) {
        // Over black, the map's ground nearest the middle of the view.
        if (over == Over::Drawn) {
            pivot = point;
        } else {
            Vec3 middle(drawn.target.x, 0.0f, drawn.target.z);
            drawn.GroundPoint(width, height, width / 2.0 - 0.5, height / 2.0 - 0.5, &middle);
            pivot = scene.nearestOnMap ? scene.nearestOnMap(middle) : middle;
        }
        pivotKnown = true;
        pivotWaits = false;
        camera.OrbitAbout(pivot, waitingYaw, waitingPitch);
        waitingYaw = waitingPitch = 0.0f;
    }
    if (waitingWheel != 0) {
        const float scale = static_cast<float>(std::pow(kNearerPerNotch, waitingWheel / 120.0));
        if (over == Over::Nothing) {
            camera.Approach(scale);
        } else {
            camera.ApproachPoint(point, scale);
        }
        waitingWheel = 0;
    }
    if (frameWaits) {
        frameWaits = false;
        Vec3 corners[8];
        if (over == Over::Drawn && height > 0 && scene.copyAt && scene.copyAt(point, corners)) {
            camera.Frame(corners, 8, static_cast<double>(width) / height, kFrameFraction);
            framed = camera.target;
            framedPivot = true;
        }
    }
}
