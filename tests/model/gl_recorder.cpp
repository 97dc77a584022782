// Definitions of the drawing and matrix calls that record instead of drawing; the executable's own
// definitions take precedence over the shared libGL's, so no context is needed.
#include "gl_recorder.h"

#include <GL/gl.h>

#include <utility>

namespace glrecord {
namespace {

std::vector<Call>& Log() {
    static std::vector<Call> calls;
    return calls;
}

void Record(const char* name, std::vector<float> args = {}) {
    Log().push_back({name, std::move(args)});
}

} // namespace

const std::vector<Call>& Calls() {
    return Log();
}

void Reset() {
    Log().clear();
}

} // namespace glrecord

using glrecord::Record;

void glPushMatrix() {
    Record("glPushMatrix");
}
void glPopMatrix() {
    Record("glPopMatrix");
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    Record("glTranslatef", {x, y, z});
}
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    Record("glRotatef", {angle, x, y, z});
}
void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    Record("glScalef", {x, y, z});
}
void glBegin(GLenum mode) {
    Record("glBegin", {static_cast<float>(mode)});
}
void glEnd() {
    Record("glEnd");
}
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    Record("glNormal3f", {x, y, z});
}
void glTexCoord2f(GLfloat u, GLfloat v) {
    Record("glTexCoord2f", {u, v});
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    Record("glVertex3f", {x, y, z});
}
