/* Preloaded into the demo by its mouse tests: passes every gluLookAt on to GLU and keeps the latest
 * call's nine arguments, with a count of the calls, in the file named by LOOK_AT_PROBE_FILE, where the
 * test reads them back through a shared mapping. The count is odd while a call is being written. It
 * counts the glReadPixels calls too, passed on to GL. Not a test. */
#define _GNU_SOURCE
#include "tests/demo/look_at_record.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

typedef void (*LookAtFunction)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,
                               GLdouble);

static struct LookAtRecord* Record(void) {
    static struct LookAtRecord* record;
    static int tried;
    if (!tried) {
        tried = 1;
        const char* name = getenv("LOOK_AT_PROBE_FILE");
        int fd = name ? open(name, O_RDWR) : -1;
        if (fd >= 0) {
            void* mapped = mmap(NULL, sizeof(struct LookAtRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            record = mapped == MAP_FAILED ? NULL : (struct LookAtRecord*)mapped;
            close(fd);
        }
    }
    return record;
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    static LookAtFunction real;
    if (!real) {
        real = (LookAtFunction)dlsym(RTLD_NEXT, "gluLookAt");
    }
    struct LookAtRecord* record = Record();
    if (record) {
        const double values[9] = {eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ};
        __atomic_add_fetch(&record->count, 1, __ATOMIC_SEQ_CST);
        for (int i = 0; i < 9; ++i) {
            record->values[i] = values[i];
        }
        __atomic_add_fetch(&record->count, 1, __ATOMIC_SEQ_CST);
    }
    if (real) {
        real(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
    }
}

typedef void (*ReadPixelsFunction)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
    static ReadPixelsFunction real;
    if (!real) {
        real = (ReadPixelsFunction)dlsym(RTLD_NEXT, "glReadPixels");
    }
    struct LookAtRecord* record = Record();
    if (record) {
        __atomic_add_fetch(&record->pixelReads, 1, __ATOMIC_SEQ_CST);
    }
    if (real) {
        real(x, y, width, height, format, type, pixels);
    }
}
