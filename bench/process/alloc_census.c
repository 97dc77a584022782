/* Preloaded into a program under measurement: which allocations of 16 KB or more are made every frame,
 * and from where. From the 50th buffer swap to the 150th it counts malloc, calloc and realloc calls by
 * caller and size, then prints each pair seen at least once a frame (calls per frame, size, the calling
 * library and offset, and its symbol when it exports one) to stderr and ends the process. A stripped
 * library's offset can be looked up in its debug symbols. Not a test. */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

enum { kSlots = 4096, kFirst = 50, kFrames = 100, kSmallest = 16384 };

static struct {
    void* caller;
    size_t size;
    long count;
} slots[kSlots];
static int counting;

static void Note(void* caller, size_t size) {
    if (!counting || size < kSmallest) {
        return;
    }
    unsigned start = (unsigned)(((unsigned long)caller >> 4) ^ size) % kSlots;
    for (unsigned i = 0; i < kSlots; ++i) {
        unsigned k = (start + i) % kSlots;
        if (slots[k].count == 0 || (slots[k].caller == caller && slots[k].size == size)) {
            slots[k].caller = caller;
            slots[k].size = size;
            ++slots[k].count;
            return;
        }
    }
}

void* malloc(size_t size) {
    void* block = __libc_malloc(size);
    Note(__builtin_return_address(0), size);
    return block;
}

void* calloc(size_t count, size_t size) {
    void* block = __libc_calloc(count, size);
    Note(__builtin_return_address(0), count * size);
    return block;
}

void* realloc(void* old, size_t size) {
    void* block = __libc_realloc(old, size);
    Note(__builtin_return_address(0), size);
    return block;
}

void glXSwapBuffers(Display* dpy, GLXDrawable drawable) {
    static void (*next)(Display*, GLXDrawable);
    static long swaps;
    if (!next) {
        next = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    }
    next(dpy, drawable);
    ++swaps;
    counting = swaps >= kFirst && swaps < kFirst + kFrames;
    if (swaps < kFirst + kFrames) {
        return;
    }
    fprintf(stderr, "allocations of %d bytes or more made every frame, over %d frames:\n", kSmallest,
            kFrames);
    for (int k = 0; k < kSlots; ++k) {
        if (slots[k].count >= kFrames) {
            Dl_info info;
            memset(&info, 0, sizeof info);
            dladdr(slots[k].caller, &info);
            const char* library = info.dli_fname ? strrchr(info.dli_fname, '/') : NULL;
            fprintf(stderr, "  %7.1f per frame of %8zu bytes from %s+0x%lx %s\n",
                    (double)slots[k].count / kFrames, slots[k].size, library ? library + 1 : "?",
                    (unsigned long)((char*)slots[k].caller - (char*)info.dli_fbase),
                    info.dli_sname ? info.dli_sname : "");
        }
    }
    _exit(0);
}
