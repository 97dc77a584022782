// The copies' light and its switch; nothing else of the GL state.
#include "engine/copy_lighting.h"

#include "platform/platform.h"

// One light from the viewer: its position is set under an identity model-view matrix, so it stays in
// eye coordinates and follows the camera. The ambient part keeps the sides turned away from black; a
// side facing the viewer shows the leaf's colour itself. Both sides of a triangle are lit, since
// exported models are often inside out, and normals are rescaled after --fit's scale.
void CopyLighting::SetUp() const {
    if (!on) {
        return;
    }
    const GLfloat ambient[4] = {0.35f, 0.35f, 0.35f, 1.0f};
    const GLfloat diffuse[4] = {0.65f, 0.65f, 0.65f, 1.0f};
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat fromViewer[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, fromViewer);
    glPopMatrix();
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
}

void CopyLighting::BeginCopy() const {
    if (on) {
        glEnable(GL_LIGHTING);
    }
}

void CopyLighting::EndCopy() const {
    if (on) {
        glDisable(GL_LIGHTING);
    }
}
