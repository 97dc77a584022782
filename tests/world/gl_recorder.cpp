// Recording definitions of the GL entry points; every call appends its name and arguments.
#include "tests/world/gl_recorder.h"

#include "app/app.h"
#include "platform/platform.h"

#include <cstdio>
#include <initializer_list>

namespace glrec {

// Each GL entry point below forwards its arguments to one of two Record overloads, which turn the
// call into text and append it here with the current theApp.renderedCopies. Order of entries is
// order of calls. Nothing here empties the list, so it grows until its user clears it.
std::vector<Call> calls;

namespace {

// Modes not listed all become "?", so the recorded text can't tell them apart.
const char* ModeName(GLenum mode) {
    switch (mode) {
    case GL_QUADS:
        return "GL_QUADS";
    case GL_TRIANGLES:
        return "GL_TRIANGLES";
    case GL_MODELVIEW:
        return "GL_MODELVIEW";
    case GL_PROJECTION:
        return "GL_PROJECTION";
    default:
        return "?";
    }
}

void Record(const char* name, std::initializer_list<double> args) {
    std::string text = name;
    text += "(";
    const char* separator = "";
    for (double a : args) {
        char number[32];
        // %g keeps six significant digits and drops trailing zeros, so 5.0f gives "5"; the longest
        // double still fits in 32 characters with its separator.
        std::snprintf(number, sizeof number, "%s%g", separator, a);
        text += number;
        separator = ", ";
    }
    text += ")";
    calls.push_back({text, theApp.renderedCopies});
}

void Record(const char* name, GLenum mode) {
    calls.push_back({std::string(name) + "(" + ModeName(mode) + ")", theApp.renderedCopies});
}

} // namespace
} // namespace glrec

using glrec::Record;

// Empty braces select the initializer_list overload over the GLenum one, giving "glPushMatrix()".
void glPushMatrix() {
    Record("glPushMatrix", {});
}
void glPopMatrix() {
    Record("glPopMatrix", {});
}
void glLoadIdentity() {
    Record("glLoadIdentity", {});
}
void glMatrixMode(GLenum mode) {
    Record("glMatrixMode", mode);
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
void glColor3f(GLfloat r, GLfloat g, GLfloat b) {
    Record("glColor3f", {r, g, b});
}
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    Record("glColor4f", {r, g, b, a});
}
// Passed without braces to reach the GLenum overload, which records "glBegin(GL_QUADS)" instead of
// a number.
void glBegin(GLenum mode) {
    Record("glBegin", mode);
}
void glEnd() {
    Record("glEnd", {});
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    Record("glVertex3f", {x, y, z});
}
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    Record("glNormal3f", {x, y, z});
}
void glTexCoord2f(GLfloat u, GLfloat v) {
    Record("glTexCoord2f", {u, v});
}
