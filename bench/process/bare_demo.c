/* The demo's frame written as a straightforward program would write it, with no code of ours: Xlib and
 * GLX for the 800 x 600 window, fontconfig and FreeType for the overlay's glyphs (display lists 1000 to
 * 1254 of the bold 16-pixel "Arial" face, one glBitmap each), its own reader for model.obj. Every frame
 * makes the demo's calls: the scene (256 leaves of the default map, each with one copy of the model and
 * its ground quad), the seven overlay lines, flush and swap. With --display-list it compiles the model's
 * calls into one display list at start and calls that at every leaf instead: the driver's floor for the
 * same picture; with --cull as well, it skips the copies whose leaf box, with the model's box on it, lies
 * wholly outside the view (the ground quads are drawn all the same), and counts only the copies drawn.
 * The reference for process_bench; it has no menu, no icons, no input and runs until it is killed. Not
 * part of the program. */
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <time.h>

#include "bench/process/bare_scene.h"
#include "bench/process/bare_frame.h"

/* Code points of Windows-1252's 0x80 to 0x9F; 0 where it has none. */
static const unsigned kHighCodes[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

/* Lists kListBase + code for codes 0 to 254 of the bold 16-pixel "Arial" face. */
static void BuildFont(void) {
    FcInit();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)"Arial");
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    /* Both substitutions must come before the match: the first applies the system's font rules,
       which can offer a replacement where Arial is not installed, and the second fills in the
       properties still unset. */
    FcConfigSubstitute(NULL, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(NULL, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* fileName = NULL;
    int index = 0;
    FT_Library library;
    FT_Face face = NULL;
    if (match && FcPatternGetString(match, FC_FILE, 0, &fileName) == FcResultMatch &&
        FT_Init_FreeType(&library) == 0) {
        /* A font file can hold several faces; the index picks the matched one and stays 0 if the
           pattern has none. */
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FT_New_Face(library, (const char*)fileName, index, &face) == 0) {
            /* A width of 0 means the same as the height, so both are 16 pixels. */
            FT_Set_Pixel_Sizes(face, 0, kFontHeight);
        } else {
            face = NULL;
        }
    }
    /* The rows in `bits` are packed to whole bytes, while OpenGL by default expects each row to
       start at a multiple of 4. The default is put back after the loop. */
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    unsigned char bits[4096];
    for (unsigned code = 0; code < 255; ++code) {
        /* Only 0x80 to 0x9F differ from Unicode: 0x80 becomes 0x20AC, while 0xE9 stays as it is. */
        unsigned ch = code >= 0x80 && code < 0xA0 ? kHighCodes[code - 0x80] : code;
        glNewList(kListBase + code, GL_COMPILE);
        /* A code the face lacks gets its missing-glyph box, as GDI draws it. */
        FT_UInt glyph = face && (ch || code == 0) ? FT_Get_Char_Index(face, ch) : 0;
        /* The mono target yields one bit per pixel, the form glBitmap takes. */
        if (!face || FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
            /* The list still exists but neither draws nor moves the raster position. */
            glBitmap(0, 0, 0, 0, 0, 0, NULL);
        } else {
            FT_GlyphSlot slot = face->glyph;
            FT_Bitmap* b = &slot->bitmap;
            /* FreeType gives the advance in 64ths of a pixel, and adding 32 before the shift
               rounds to the nearest: 590 (9.22 pixels) gives 622 >> 6 = 9. */
            GLfloat xmove = (GLfloat)((slot->advance.x + 32) >> 6);
            /* `stride` is the bytes a row needs, 2 for a width of 11; `pitch` is FreeType's
               distance between rows, which can be larger. */
            unsigned stride = (b->width + 7) / 8, pitch = (unsigned)abs(b->pitch);
            if (b->width == 0 || b->rows == 0 || stride * b->rows > sizeof bits) {
                /* A glyph without pixels, such as the space, only moves the raster position on.
                   One too large for `bits` is treated the same way. */
                glBitmap(0, 0, 0, 0, xmove, 0, NULL);
            } else {
                for (unsigned row = 0; row < b->rows; ++row) {
                    /* Turns the rows upside down, as FreeType stores the top row first and
                       glBitmap expects the bottom one. */
                    memcpy(bits + (b->rows - 1 - row) * stride, b->buffer + row * pitch, stride);
                }
                /* The origin is given from the bitmap's lower left corner: 12 rows with a top of 9
                   put 3 rows below the baseline. The pixels are copied into the list as it is
                   compiled, so `bits` can be reused for the next code. */
                glBitmap((GLsizei)b->width, (GLsizei)b->rows, (GLfloat)-slot->bitmap_left,
                         (GLfloat)((int)b->rows - slot->bitmap_top), xmove, 0, bits);
            }
        }
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    /* fileName points into this pattern, so it can be released only after the face has been
       opened. */
    if (match) {
        FcPatternDestroy(match);
    }
}

/* The monotonic clock is not moved by changes to the system time, so intervals cannot turn
   negative. */
static double Seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    int displayList = 0, cull = 0;
    for (int i = 1; i < argc; ++i) {
        displayList = displayList || strcmp(argv[i], "--display-list") == 0;
        cull = cull || strcmp(argv[i], "--cull") == 0;
    }
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "bare_demo: no display\n");
        return 1;
    }
    const int needs[] = {GLX_X_RENDERABLE,
                         True,
                         GLX_DRAWABLE_TYPE,
                         GLX_WINDOW_BIT,
                         GLX_RENDER_TYPE,
                         GLX_RGBA_BIT,
                         GLX_DOUBLEBUFFER,
                         True,
                         GLX_RED_SIZE,
                         8,
                         GLX_GREEN_SIZE,
                         8,
                         GLX_BLUE_SIZE,
                         8,
                         GLX_DEPTH_SIZE,
                         24,
                         None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), needs, &count);
    GLXFBConfig config = NULL;
    XVisualInfo* visual = NULL;
    for (int i = 0; i < count && !config; ++i) {
        int alpha = 0, stencil = 0, accum = 0;
        glXGetFBConfigAttrib(dpy, configs[i], GLX_ALPHA_SIZE, &alpha);
        glXGetFBConfigAttrib(dpy, configs[i], GLX_STENCIL_SIZE, &stencil);
        glXGetFBConfigAttrib(dpy, configs[i], GLX_ACCUM_RED_SIZE, &accum);
        visual = glXGetVisualFromFBConfig(dpy, configs[i]);
        if (visual && visual->depth == 24 && alpha == 0 && stencil == 0 && accum == 0) {
            config = configs[i];
        } else if (visual) {
            XFree(visual);
            visual = NULL;
        }
    }
    if (!config) {
        fprintf(stderr, "bare_demo: no framebuffer configuration\n");
        return 1;
    }
    Window root = RootWindow(dpy, visual->screen);
    XSetWindowAttributes attributes = {0};
    attributes.colormap = XCreateColormap(dpy, root, visual->visual, AllocNone);
    attributes.event_mask = StructureNotifyMask;
    Window window = XCreateWindow(dpy, root, 240, 212, kWidth, kHeight, 0, visual->depth, InputOutput,
                                  visual->visual, CWColormap | CWEventMask, &attributes);
    XStoreName(dpy, window, "bare");
    XMapWindow(dpy, window);
    GLXContext context = glXCreateNewContext(dpy, config, GLX_RGBA_TYPE, NULL, True);
    if (!context || !glXMakeContextCurrent(dpy, window, window, context)) {
        fprintf(stderr, "bare_demo: no context\n");
        return 1;
    }

    SetUpState();
    BuildFont();
    SetUpScene(displayList, cull);
    char fps[32] = "0.00";
    double second = Seconds();
    int frames = 0;
    for (;;) {
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
        }
        DrawFrame(fps);
        glXSwapBuffers(dpy, window);
        ++frames;
        double now = Seconds();
        if (now - second >= 1.0) {
            snprintf(fps, sizeof fps, "%.2f", frames / (now - second));
            second = now;
            frames = 0;
        }
    }
}
