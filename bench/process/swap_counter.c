/* Preloaded into a program under measurement: counts frames at glXSwapBuffers, so that the demo and the
 * bare program are measured by the same hand with no code of either changed. It notes the time from exec
 * (SWAP_COUNTER_START, CLOCK_MONOTONIC nanoseconds taken by the parent just before exec) to the first
 * swap's return, then after SWAP_COUNTER_WARMUP swaps times SWAP_COUNTER_FRAMES more with the page faults
 * they cost, writes one line of figures to SWAP_COUNTER_OUT and ends the process. With SWAP_COUNTER_READY
 * the warm-up begins only after a frame whose overlay printed that text (a run of glCallLists, such as
 * the model's face count), so that a model loaded while frames run is measured once it is shown; the
 * time from exec to the return of that frame's swap is noted too (ready_ms). With SWAP_COUNTER_LOG it
 * instead writes a line for every swap to that file: its time, whether the text has been printed yet and
 * the swapping thread's page faults so far; the process is left to run, for the caller to end. Not a
 * test. */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

static long long Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static long Faults(void) {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

/* A "Name:   value kB" line of /proc/self/status, in kB; 0 when missing. */
static long StatusKb(const char* name) {
    FILE* f = fopen("/proc/self/status", "r");
    char line[256];
    long value = 0;
    size_t length = strlen(name);
    while (f && fgets(line, sizeof line, f)) {
        if (strncmp(line, name, length) == 0 && line[length] == ':') {
            value = atol(line + length + 1);
        }
    }
    if (f) {
        fclose(f);
    }
    return value;
}

static long long EnvNumber(const char* name, long long fallback) {
    const char* text = getenv(name);
    return text ? strtoll(text, NULL, 10) : fallback;
}

static int ready = -1; /* -1 until looked up; then 1 once the text has been printed */
/* The functions called on to; looked up at the first call unless set before it. */
static void (*nextCallLists)(GLsizei, GLenum, const GLvoid*);
static void (*nextSwapBuffers)(Display*, GLXDrawable);

/* A line a swap, flushed at once, since the caller reads the file as the frames come and kills the
 * process when it has seen enough. */
static void LogSwap(FILE** log, const char* path, long long now) {
    struct rusage usage;
    if (!*log) {
        *log = fopen(path, "w");
        if (!*log) {
            return;
        }
    }
    getrusage(RUSAGE_THREAD, &usage);
    fprintf(*log, "%lld %d %ld %ld\n", now, ready == 1, usage.ru_minflt, usage.ru_majflt);
    fflush(*log);
}

void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    static const char* text;
    static int started;
    if (!started) {
        if (!nextCallLists) {
            nextCallLists = (void (*)(GLsizei, GLenum, const GLvoid*))dlsym(RTLD_NEXT, "glCallLists");
        }
        text = getenv("SWAP_COUNTER_READY");
        started = 1;
    }
    if (ready != 1 && text && type == GL_UNSIGNED_BYTE && n == (GLsizei)strlen(text) &&
        memcmp(lists, text, (size_t)n) == 0) {
        ready = 1;
    }
    nextCallLists(n, type, lists);
}

void glXSwapBuffers(Display* dpy, GLXDrawable drawable) {
    static long swaps, warmup, frames, faultsAtStart;
    static long long firstSwap, readySwap, measureStart;
    static int started;
    static const char* logPath;
    static FILE* log;
    if (!started) {
        started = 1;
        logPath = getenv("SWAP_COUNTER_LOG");
        if (!nextSwapBuffers) {
            nextSwapBuffers = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
        }
        warmup = EnvNumber("SWAP_COUNTER_WARMUP", 30);
        frames = EnvNumber("SWAP_COUNTER_FRAMES", 300);
    }
    nextSwapBuffers(dpy, drawable);
    long long now = Now();
    if (firstSwap == 0) {
        firstSwap = now;
    }
    if (ready == -1) {
        ready = getenv("SWAP_COUNTER_READY") ? 0 : 1;
    }
    if (logPath) {
        LogSwap(&log, logPath, now);
        return;
    }
    if (ready == 0) {
        return;
    }
    if (readySwap == 0) {
        readySwap = now;
    }
    ++swaps;
    if (swaps == warmup) {
        measureStart = now;
        faultsAtStart = Faults();
    }
    if (swaps == warmup + frames) {
        long faults = Faults() - faultsAtStart;
        double seconds = (now - measureStart) / 1e9;
        FILE* out = fopen(getenv("SWAP_COUNTER_OUT") ? getenv("SWAP_COUNTER_OUT") : "/dev/stderr", "w");
        if (out) {
            const long long start = EnvNumber("SWAP_COUNTER_START", 0);
            fprintf(out,
                    "first_swap_ms=%.3f ready_ms=%.3f fps=%.3f faults_per_frame=%.2f rss_kb=%ld "
                    "peak_rss_kb=%ld\n",
                    (firstSwap - start) / 1e6, (readySwap - start) / 1e6, frames / seconds,
                    (double)faults / frames, StatusKb("VmRSS"), StatusKb("VmHWM"));
            fclose(out);
        }
        _exit(0);
    }
}
