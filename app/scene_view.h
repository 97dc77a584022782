// The demo's view of its scene: the start view, the camera's transform with the turn and shift that
// place the world before it, and points carried between the map and the camera's coordinates.
#pragma once

#include "engine/camera.h"

// Where the camera starts, and where R brings it back.
void SetStartView(Camera& camera);
// The modelview matrix the world is drawn under, from an identity one.
void ApplySceneView(const Camera& camera);
// A point of the map (x and z as its cells count, the ground at y = 0) in the camera's coordinates,
// and back: the turn and shift ApplySceneView and the world's origin make.
Vec3 SceneFromMap(const Vec3& map);
Vec3 MapFromScene(const Vec3& scene);
