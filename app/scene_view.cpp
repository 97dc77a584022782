// The start view and the scene's transform, written once for the program and its tests.
#include "app/scene_view.h"

#include "platform/platform.h"

void SetStartView(Camera& camera) {
    camera.Set(Vec3(50.0f, 1.0f, 50.0f), Vec3(50.0f, 70.0f, 70.0f), Vec3(0.0f, 1.0f, 0.0f));
}

void ApplySceneView(const Camera& camera) {
    camera.Apply();
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(10.0f, 0.0f, 10.0f);
}
