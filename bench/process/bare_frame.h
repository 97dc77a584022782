/* The frame's GL calls that both bare reference programs make alike: the model, the map's leaves with
 * their culling, the overlay's lines from the font's lists, the state, the scene's set-up and the frame up
 * to its swap. Each program includes it once, after its GL and GLU headers, and makes the window, the
 * context and the font its own way. */
#ifndef BARE_FRAME_H
#define BARE_FRAME_H

#include "bench/process/bare_scene.h"

static GLuint modelList;   /* 0 unless --display-list */
static int culled[16][16]; /* with --cull, the copies left out */

static void DrawModel(void) {
    for (int o = 0; o < objectCount; ++o) {
        glPushMatrix();
        const Corner* c = objects[o].corners;
        for (int i = 0; i < objects[o].count; i += 3) {
            glBegin(GL_TRIANGLES);
            for (int k = i; k < i + 3; ++k) {
                glNormal3f(0.0f, 0.0f, 0.0f);
                glTexCoord2f(c[k].texCoord[0], c[k].texCoord[1]);
                glVertex3f(c[k].position[0], c[k].position[1], c[k].position[2]);
            }
            glEnd();
        }
        glPopMatrix();
    }
}

/* The map's leaves in its drawing order: four levels of quadrants, depth first. */
static void DrawLeaves(int ix, int iz, int size) {
    if (size == 1) {
        const float* colour = kColours[(ix & 1) + 2 * (iz & 1)];
        glPushMatrix();
        glTranslatef((float)kCorners[ix], 0.0f, (float)kCorners[iz]);
        glColor4f(colour[0], colour[1], colour[2], colour[3]);
        if (culled[ix][iz]) {
        } else if (modelList) {
            glCallList(modelList);
        } else {
            DrawModel();
        }
        float w = (float)(kCorners[ix + 1] - kCorners[ix]), h = (float)(kCorners[iz + 1] - kCorners[iz]);
        glBegin(GL_QUADS);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3f(w, 0.0f, 0.0f);
        glVertex3f(w, 0.0f, h);
        glVertex3f(0.0f, 0.0f, h);
        glEnd();
        glPopMatrix();
        return;
    }
    int half = size / 2;
    DrawLeaves(ix, iz, half);
    DrawLeaves(ix + half, iz, half);
    DrawLeaves(ix, iz + half, half);
    DrawLeaves(ix + half, iz + half, half);
}

/* Marks the leaves whose box, the model's box on its corner, lies outside one of the view's planes; the
 * modelview holds the map's origin. Returns how many copies are left. */
static int Cull(void) {
    float mv[16], pr[16], clip[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glGetFloatv(GL_PROJECTION_MATRIX, pr);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += pr[k * 4 + r] * mv[c * 4 + k];
            }
            clip[c * 4 + r] = sum;
        }
    }
    int left = 0;
    for (int ix = 0; ix < 16; ++ix) {
        for (int iz = 0; iz < 16; ++iz) {
            float x = (float)kCorners[ix], z = (float)kCorners[iz];
            float lo[3] = {x, 0.0f, z}, hi[3] = {(float)kCorners[ix + 1], 0.0f, (float)kCorners[iz + 1]};
            for (int k = 0; k < 3 && boxLow[0] <= boxHigh[0]; ++k) {
                float shift = k == 0 ? x : k == 2 ? z : 0.0f;
                lo[k] = lo[k] < boxLow[k] + shift ? lo[k] : boxLow[k] + shift;
                hi[k] = hi[k] > boxHigh[k] + shift ? hi[k] : boxHigh[k] + shift;
            }
            float v[8][4];
            for (int i = 0; i < 8; ++i) {
                float p[3] = {i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]};
                for (int r = 0; r < 4; ++r) {
                    v[i][r] = clip[r] * p[0] + clip[4 + r] * p[1] + clip[8 + r] * p[2] + clip[12 + r];
                }
            }
            int out = 0;
            for (int axis = 0; axis < 3 && !out; ++axis) {
                for (int side = -1; side <= 1 && !out; side += 2) {
                    int all = 1;
                    for (int i = 0; i < 8 && all; ++i) {
                        all = side * v[i][axis] > v[i][3];
                    }
                    out = all;
                }
            }
            culled[ix][iz] = out;
            left += !out;
        }
    }
    return left;
}

static float currentColour[4] = {1, 1, 1, 1};

static void SetColour(const float* colour) {
    memcpy(currentColour, colour, sizeof currentColour);
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
}

/* One overlay line: `label` in red then `value` in green, or `value` alone in yellow when no label. */
static void PrintLine(int line, const char* label, const char* value) {
    static const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, yellow[4] = {1, 1, 0, 1};
    int baseline = 20 + kFontHeight * line + kFontHeight;
    glPushAttrib(GL_LIST_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, kWidth, kHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(currentColour[0], currentColour[1], currentColour[2], currentColour[3]);
    glRasterPos4i(20, baseline, 0, 1);
    glListBase(kListBase);
    const char* runs[2] = {label ? label : value, value};
    const float* colours[2] = {label ? red : yellow, green};
    glCallLists(0, GL_UNSIGNED_BYTE, "");
    for (int r = 0; r < (label ? 2 : 1); ++r) {
        SetColour(colours[r]);
        GLfloat pos[4] = {0, 0, 0, 0};
        glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
        pos[1] = (GLfloat)baseline;
        glRasterPos4fv(pos);
        glCallLists((GLsizei)strlen(runs[r]), GL_UNSIGNED_BYTE, runs[r]);
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

/* The state the demo sets before its font is made. */
static void SetUpState(void) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.4f);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
}

/* The view of the map, from the map's origin. */
static void LookAtMap(void) {
    glLoadIdentity();
    gluLookAt(50.0, 70.0, 70.0, 50.0, 1.0, 50.0, 0.0, 1.0, 0.0);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(10.0f, 0.0f, 10.0f);
    glTranslatef(-50.0f, 0.0f, -50.0f);
}

/* The overlay's counts: objects, points, faces and copies drawn. */
static char counts[4][16];

/* After the font: the model (in one display list with --display-list), the projection, the counts and,
 * with --cull, the copies left out of the fixed view. */
static void SetUpScene(int displayList, int cull) {
    LoadModel("model.obj");
    if (displayList) {
        modelList = glGenLists(1);
        glNewList(modelList, GL_COMPILE);
        DrawModel();
        glEndList();
    }
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, (double)kWidth / kHeight, (double)0.1f, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    snprintf(counts[0], sizeof counts[0], "%d", objectCount);
    snprintf(counts[1], sizeof counts[1], "%d", pointCount);
    snprintf(counts[2], sizeof counts[2], "%d", faceCount);
    int copies = 256;
    if (cull) {
        LookAtMap();
        copies = Cull();
    }
    snprintf(counts[3], sizeof counts[3], "%d", copies);
}

/* One frame up to the swap: the scene and the seven overlay lines. */
static void DrawFrame(const char* fps) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LookAtMap();
    DrawLeaves(0, 0, 16);
    PrintLine(0, NULL, "Brakmoor");
    PrintLine(1, "FPS: ", fps);
    PrintLine(2, NULL, "Model Info");
    PrintLine(3, "Objects: ", counts[0]);
    PrintLine(4, "Points: ", counts[1]);
    PrintLine(5, "Faces: ", counts[2]);
    PrintLine(6, "Rendered Copys: ", counts[3]);
    glFlush();
}

#endif
