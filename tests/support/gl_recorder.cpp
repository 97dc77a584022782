// Definitions of the GL entry points that record instead of drawing. They are linked as objects of the
// test program, whose own definitions take precedence over the shared libGL's.
#include "tests/support/gl_recorder.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace glrecord {

// Both hooks outlive Clear and Reset, so a test that sets one puts it back itself if later tests
// expect none.
int (*stamp)() = nullptr;
int (*advance)(unsigned char code) = nullptr;

namespace {

// A function-local static is built on first use, so a call recorded during another file's static
// initialisation finds it ready. Calls hands out this same vector, so its contents change with
// each further call.
std::vector<Call>& Log() {
    static std::vector<Call> calls;
    return calls;
}

// The raster x in pixels, shared by the raster position calls, glCallLists and glGetFloatv. Clear
// leaves it alone, so text positions carry on across a cleared log.
float penX = 0;

// An enum without a case reads as "?" in the text; its number is still in the call's args.
const char* EnumName(GLenum value) {
    switch (value) {
    case GL_QUADS:
        return "GL_QUADS";
    case GL_TRIANGLES:
        return "GL_TRIANGLES";
    case GL_MODELVIEW:
        return "GL_MODELVIEW";
    case GL_PROJECTION:
        return "GL_PROJECTION";
    case GL_UNSIGNED_BYTE:
        return "GL_UNSIGNED_BYTE";
    case GL_CURRENT_RASTER_POSITION:
        return "GL_CURRENT_RASTER_POSITION";
    default:
        return "?";
    }
}

void RecordEnum(const char* name, GLenum value) {
    Record(name, {static_cast<double>(value)}, EnumName(value));
}

// Bytes as text, with every byte outside printable ASCII as \xNN.
std::string Escaped(const unsigned char* bytes, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // The backslash is escaped too, as \x5c, so that a literal "\x41" in the input can't be
        // mistaken for an escaped byte.
        if (bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '\\') {
            text += static_cast<char>(bytes[i]);
        } else {
            text += Format("\\x%02x", bytes[i]);
        }
    }
    return text;
}

} // namespace

const std::vector<Call>& Calls() {
    return Log();
}

std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const Call& call : Log()) {
        texts.push_back(call.text);
    }
    return texts;
}

std::vector<std::string> Only(std::initializer_list<const char*> prefixes) {
    std::vector<std::string> kept;
    for (const Call& call : Log()) {
        for (const char* prefix : prefixes) {
            // Searching back from position 0 can match only at the start, so "glColor" keeps
            // glColor3f and glColor4f alike. The break keeps a call once even when two prefixes
            // fit it.
            if (call.text.rfind(prefix, 0) == 0) {
                kept.push_back(call.text);
                break;
            }
        }
    }
    return kept;
}

void Clear() {
    Log().clear();
}

void Reset() {
    Clear();
    penX = 0;
}

void Record(const char* name, std::vector<double> args, const std::string& detail) {
    std::string text = name;
    if (!detail.empty()) {
        text += " " + detail;
    } else {
        for (double a : args) {
            text += Format(" %g", a);
        }
    }
    // The text is complete before args is moved away. The stamp is taken before the call joins the
    // log, so a hook that looks at Calls sees only the earlier ones.
    Log().push_back({name, std::move(args), std::move(text), stamp ? stamp() : 0});
}

std::string Format(const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    // The first pass only measures and uses up args, so the second needs its own copy. For "%d"
    // with 42 it measures 2, then writes both digits plus a terminator that lands on the string's
    // own. A failed measurement gives an empty string.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

} // namespace glrecord

using glrecord::Format;
using glrecord::Record;

// ---- Matrices and attributes ------------------------------------------------------------------------------
void glMatrixMode(GLenum mode) {
    glrecord::RecordEnum("glMatrixMode", mode);
}
void glPushMatrix() {
    Record("glPushMatrix", {});
}
void glPopMatrix() {
    Record("glPopMatrix", {});
}
void glLoadIdentity() {
    Record("glLoadIdentity", {});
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
void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar) {
    Record("glOrtho", {left, right, bottom, top, zNear, zFar});
}
void glPushAttrib(GLbitfield mask) {
    // Hex keeps the mask's bits readable: 0x4100 rather than 16640.
    Record("glPushAttrib", {static_cast<double>(mask)}, Format("%#x", mask));
}
void glPopAttrib() {
    Record("glPopAttrib", {});
}

// ---- Primitives -------------------------------------------------------------------------------------------
void glColor3f(GLfloat r, GLfloat g, GLfloat b) {
    Record("glColor3f", {r, g, b});
}
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    Record("glColor4f", {r, g, b, a});
}
void glBegin(GLenum mode) {
    glrecord::RecordEnum("glBegin", mode);
}
void glEnd() {
    Record("glEnd", {});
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

// ---- Bitmap text ------------------------------------------------------------------------------------------
void glRasterPos4i(GLint x, GLint y, GLint z, GLint w) {
    // Sets the pen outright, dropping earlier advances. The text uses %d because %g keeps six
    // significant digits and would turn 1234567 into 1.23457e+06.
    glrecord::penX = static_cast<float>(x);
    Record("glRasterPos4i",
           {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z), static_cast<double>(w)},
           Format("%d %d %d %d", x, y, z, w));
}
void glRasterPos4fv(const GLfloat* v) {
    glrecord::penX = v[0];
    Record("glRasterPos4fv", {v[0], v[1], v[2], v[3]});
}
void glGetFloatv(GLenum name, GLfloat* values) {
    // Other names leave the caller's array untouched, though the query is logged all the same.
    if (name == GL_CURRENT_RASTER_POSITION) {
        // Window coordinates: y counts from the bottom; z and w as a real context might give them.
        values[0] = glrecord::penX;
        values[1] = 123.0f;
        values[2] = 0.5f;
        values[3] = 1.0f;
    }
    glrecord::RecordEnum("glGetFloatv", name);
}
void glListBase(GLuint base) {
    Record("glListBase", {static_cast<double>(base)}, Format("%u", base));
}
void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    const unsigned char* bytes = static_cast<const unsigned char*>(lists);
    // The pen moves by the hook's width for each byte, without the list base. With a hook
    // returning 8, "Hi" drawn from x 10 leaves the pen at 26, where the next raster position query
    // finds it. A null hook ends the loop at once and the pen stays put.
    for (GLsizei i = 0; i < n && glrecord::advance; ++i) {
        glrecord::penX += static_cast<float>(glrecord::advance(bytes[i]));
    }
    Record("glCallLists", {static_cast<double>(n), static_cast<double>(type)},
           Format("%d %s \"%s\"", n, glrecord::EnumName(type), glrecord::Escaped(bytes, n).c_str()));
}

// ---- Frames -----------------------------------------------------------------------------------------------
void glClear(GLbitfield mask) {
    Record("glClear", {static_cast<double>(mask)}, Format("%#x", mask));
}
void glFlush() {
    Record("glFlush", {});
}
