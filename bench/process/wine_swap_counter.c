/* swap_counter.c for a 32-bit Windows program under Wine: Wine's GL driver opens libGL itself and takes
 * its functions by name from that handle, which passes over a preloaded library, so lookups by name are
 * answered here: glXSwapBuffers and glCallLists, whether asked of dlsym or of glXGetProcAddress(ARB),
 * come back as the counter's, which then call on what the lookup found. Built with -m32. Not a test. */
#include "swap_counter.c"

static void* (*realDlsym)(void*, const char*);

/* The counter's function in place of `found` for the names it counts; `found` for any other. */
static void* Counted(const char* name, void* found);

typedef __GLXextFuncPtr (*GetProcAddress)(const GLubyte*);
static GetProcAddress nextGetProcAddress, nextGetProcAddressArb;

__GLXextFuncPtr glXGetProcAddress(const GLubyte* name) {
    if (!nextGetProcAddress) {
        nextGetProcAddress = (GetProcAddress)dlsym(RTLD_NEXT, "glXGetProcAddress");
    }
    return (__GLXextFuncPtr)Counted((const char*)name,
                                    nextGetProcAddress ? (void*)nextGetProcAddress(name) : NULL);
}

__GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name) {
    if (!nextGetProcAddressArb) {
        nextGetProcAddressArb = (GetProcAddress)dlsym(RTLD_NEXT, "glXGetProcAddressARB");
    }
    return (__GLXextFuncPtr)Counted((const char*)name,
                                    nextGetProcAddressArb ? (void*)nextGetProcAddressArb(name) : NULL);
}

static void* Counted(const char* name, void* found) {
    if (!found) {
        return found;
    }
    if (strcmp(name, "glXSwapBuffers") == 0) {
        if (found != (void*)glXSwapBuffers) {
            nextSwapBuffers = (void (*)(Display*, GLXDrawable))found;
        }
        return (void*)glXSwapBuffers;
    }
    if (strcmp(name, "glCallLists") == 0) {
        if (found != (void*)glCallLists) {
            nextCallLists = (void (*)(GLsizei, GLenum, const GLvoid*))found;
        }
        return (void*)glCallLists;
    }
    if (strcmp(name, "glXGetProcAddress") == 0) {
        nextGetProcAddress = found != (void*)glXGetProcAddress ? (GetProcAddress)found : nextGetProcAddress;
        return (void*)glXGetProcAddress;
    }
    if (strcmp(name, "glXGetProcAddressARB") == 0) {
        nextGetProcAddressArb =
            found != (void*)glXGetProcAddressARB ? (GetProcAddress)found : nextGetProcAddressArb;
        return (void*)glXGetProcAddressARB;
    }
    return found;
}

void* dlsym(void* handle, const char* name) {
    if (!realDlsym) {
        realDlsym = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
        if (!realDlsym) {
            realDlsym = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.0");
        }
    }
    void* found = realDlsym(handle, name);
    /* The counter's own lookups of what comes after it are answered as asked. */
    return handle == RTLD_NEXT ? found : Counted(name, found);
}
