// The demo's view of its scene: the start view, and the camera's transform with the turn and shift that
// place the world before it. The world's own origin is the world's.
#pragma once

#include "engine/camera.h"

// Where the camera starts, and where R brings it back.
void SetStartView(Camera& camera);
// The modelview matrix the world is drawn under, from an identity one.
void ApplySceneView(const Camera& camera);
