// The start view and the scene's transform, written once for the program and its tests.
#include "app/scene_view.h"

#include "platform/platform.h"
#include "world/world.h"

#include <cmath>

namespace {

// The turn about the vertical, in degrees, and the shift after it.
constexpr float kTurn = 45.0f;
constexpr float kShift = 10.0f;
const double kCos = std::cos(kTurn * 3.14159265358979323846 / 180.0);
const double kSin = std::sin(kTurn * 3.14159265358979323846 / 180.0);

} // namespace

void SetStartView(Camera& camera) {
    camera.Set(Vec3(50.0f, 1.0f, 50.0f), Vec3(50.0f, 70.0f, 70.0f), Vec3(0.0f, 1.0f, 0.0f));
}

void ApplySceneView(const Camera& camera) {
    camera.Apply();
    glRotatef(kTurn, 0.0f, 1.0f, 0.0f);
    glTranslatef(kShift, 0.0f, kShift);
}

// glRotatef about +y takes (x, z) to (x cos + z sin, -x sin + z cos).
Vec3 SceneFromMap(const Vec3& map) {
    const double x = map.x + kShift + World::kOrigin, z = map.z + kShift + World::kOrigin;
    return Vec3(static_cast<float>(x * kCos + z * kSin), map.y, static_cast<float>(-x * kSin + z * kCos));
}

Vec3 MapFromScene(const Vec3& scene) {
    const double x = scene.x * kCos - scene.z * kSin, z = scene.x * kSin + scene.z * kCos;
    return Vec3(static_cast<float>(x - kShift - World::kOrigin), scene.y,
                static_cast<float>(z - kShift - World::kOrigin));
}
