/* Preloaded into a program under measurement, for the time until it first shows its picture in full: at
 * every glXSwapBuffers it reads the back buffer about to be shown, and PICTURE_COUNTER_SETTLE_MS after
 * exec (PICTURE_COUNTER_START, CLOCK_MONOTONIC nanoseconds taken by the parent just before exec) it takes
 * the last picture shown as the settled one, finds the first picture that differs from it in at most
 * PICTURE_COUNTER_TOLERANCE of the pixels (a fraction; a pixel differs when a channel does by more than
 * 8 of 255), writes the times from exec to that picture's swap and to the first swap to
 * PICTURE_COUNTER_OUT, and ends the process. The top PICTURE_COUNTER_SKIP_TOP rows (an overlay's
 * changing text) are left out of every comparison; the share of the settled picture unlike its bottom
 * left pixel is given too (about what a viewer's model covers of its background). With PICTURE_COUNTER_READY,
 * pictures are kept only from the frame whose text printed that (a run of glCallLists, as in swap_counter.c)
 * on, so that a program showing something else while it loads keeps no pictures of it. Works for any program
 * that swaps with glXSwapBuffers, whatever framebuffer it draws in. Not a test. */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#ifndef GL_READ_FRAMEBUFFER
#define GL_READ_FRAMEBUFFER 0x8CA8
#define GL_READ_FRAMEBUFFER_BINDING 0x8CAA
#endif
#ifndef GL_PIXEL_PACK_BUFFER
#define GL_PIXEL_PACK_BUFFER 0x88EB
#define GL_PIXEL_PACK_BUFFER_BINDING 0x88ED
#endif

typedef struct {
    long long time;
    int width, height;
    unsigned char* pixels; /* RGB rows, bottom first, the skipped top rows left out */
} Picture;

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static Picture* pictures;
static size_t count, capacity;
static long long firstSwap;
static int ready = -1; /* -1 until looked up; then 1 once the text has been printed */

static long long Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static long long EnvNumber(const char* name, long long fallback) {
    const char* text = getenv(name);
    return text ? strtoll(text, NULL, 10) : fallback;
}

static double Differing(const Picture* a, const Picture* b) {
    if (a->width != b->width || a->height != b->height) {
        return 1.0;
    }
    size_t pixels = (size_t)a->width * (size_t)a->height, differ = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char* p = a->pixels + i * 3;
        const unsigned char* q = b->pixels + i * 3;
        differ += abs(p[0] - q[0]) > 8 || abs(p[1] - q[1]) > 8 || abs(p[2] - q[2]) > 8;
    }
    return pixels ? (double)differ / (double)pixels : 0.0;
}

/* The share of pixels unlike the bottom left one: about what a viewer's model covers of its background. */
static double Covered(const Picture* picture) {
    size_t pixels = (size_t)picture->width * (size_t)picture->height, differ = 0;
    const unsigned char* corner = picture->pixels;
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char* p = picture->pixels + i * 3;
        differ += abs(p[0] - corner[0]) > 8 || abs(p[1] - corner[1]) > 8 || abs(p[2] - corner[2]) > 8;
    }
    return pixels ? (double)differ / (double)pixels : 0.0;
}

static void* Judge(void* unused) {
    (void)unused;
    const long long start = EnvNumber("PICTURE_COUNTER_START", 0);
    const long long settle = start + EnvNumber("PICTURE_COUNTER_SETTLE_MS", 10000) * 1000000LL;
    const char* tolerance = getenv("PICTURE_COUNTER_TOLERANCE");
    const double most = tolerance ? atof(tolerance) : 0.01;
    while (Now() < settle) {
        usleep(10000);
    }
    pthread_mutex_lock(&lock);
    FILE* out = fopen(getenv("PICTURE_COUNTER_OUT") ? getenv("PICTURE_COUNTER_OUT") : "/dev/stderr", "w");
    if (out && count > 0) {
        const Picture* settled = &pictures[count - 1];
        size_t first = count - 1;
        double differing = 0.0;
        for (size_t i = 0; i < count; ++i) {
            differing = Differing(&pictures[i], settled);
            if (differing <= most) {
                first = i;
                break;
            }
        }
        fprintf(out,
                "first_swap_ms=%.3f full_ms=%.3f settled_ms=%.3f pictures=%zu full_index=%zu "
                "full_differing=%.5f covered=%.4f\n",
                (firstSwap - start) / 1e6, (pictures[first].time - start) / 1e6,
                (settled->time - start) / 1e6, count, first, differing, Covered(settled));
    }
    if (out) {
        fclose(out);
    }
    _exit(0);
    return NULL;
}

void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    static void (*next)(GLsizei, GLenum, const GLvoid*);
    static const char* text;
    if (!next) {
        next = (void (*)(GLsizei, GLenum, const GLvoid*))dlsym(RTLD_NEXT, "glCallLists");
        text = getenv("PICTURE_COUNTER_READY");
    }
    if (ready != 1 && text && type == GL_UNSIGNED_BYTE && n == (GLsizei)strlen(text) &&
        memcmp(lists, text, (size_t)n) == 0) {
        ready = 1;
    }
    next(n, type, lists);
}

/* The back buffer of the window framebuffer, whatever the program has bound; its state put back. */
static void Keep(Display* dpy, GLXDrawable drawable, long long time) {
    static void (*bindFramebuffer)(GLenum, GLuint);
    static void (*bindBuffer)(GLenum, GLuint);
    if (!bindFramebuffer) {
        bindFramebuffer = (void (*)(GLenum, GLuint))glXGetProcAddress((const GLubyte*)"glBindFramebuffer");
        bindBuffer = (void (*)(GLenum, GLuint))glXGetProcAddress((const GLubyte*)"glBindBuffer");
    }
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    if (!XGetGeometry(dpy, drawable, &root, &x, &y, &width, &height, &border, &depth)) {
        return;
    }
    const int skip = (int)EnvNumber("PICTURE_COUNTER_SKIP_TOP", 0);
    const int rows = (int)height > skip ? (int)height - skip : 0;
    Picture picture = {time, (int)width, rows, malloc((size_t)width * (size_t)rows * 3 + 1)};
    GLint readFramebuffer = 0, packBuffer = 0, readBuffer = 0, alignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    if (bindFramebuffer && readFramebuffer) {
        bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    if (bindBuffer && packBuffer) {
        bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, (GLsizei)width, rows, GL_RGB, GL_UNSIGNED_BYTE, picture.pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glReadBuffer((GLenum)readBuffer);
    if (bindBuffer && packBuffer) {
        bindBuffer(GL_PIXEL_PACK_BUFFER, (GLuint)packBuffer);
    }
    if (bindFramebuffer && readFramebuffer) {
        bindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)readFramebuffer);
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    pthread_mutex_lock(&lock);
    if (count == capacity) {
        capacity = capacity ? capacity * 2 : 64;
        pictures = realloc(pictures, capacity * sizeof *pictures);
    }
    if (pictures) {
        pictures[count++] = picture;
    }
    pthread_mutex_unlock(&lock);
}

void glXSwapBuffers(Display* dpy, GLXDrawable drawable) {
    static void (*next)(Display*, GLXDrawable);
    if (!next) {
        next = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
        pthread_t judge;
        pthread_create(&judge, NULL, Judge, NULL);
    }
    if (ready == -1) {
        ready = getenv("PICTURE_COUNTER_READY") ? 0 : 1;
    }
    const int keep = ready == 1;
    if (keep) {
        glFinish();
    }
    /* The picture is read before the swap, timed at its return. */
    size_t kept = 0;
    if (keep) {
        Keep(dpy, drawable, 0);
        pthread_mutex_lock(&lock);
        kept = count;
        pthread_mutex_unlock(&lock);
    }
    next(dpy, drawable);
    long long now = Now();
    pthread_mutex_lock(&lock);
    if (firstSwap == 0) {
        firstSwap = now;
    }
    if (kept > 0) {
        pictures[kept - 1].time = now;
    }
    pthread_mutex_unlock(&lock);
}
