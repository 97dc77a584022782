/* What both bare reference programs (bare_demo.c on Xlib + GLX, win32/bare_demo_win32.c on Win32 + WGL)
 * share of the demo's scene: the window's and the overlay font's sizes, the default map's leaves and
 * colours, and a reader for the subset of model.obj the demo's models use. No GL calls: those the two
 * share are bare_frame.h's. Included by one source file of each program only. */
#ifndef BARE_SCENE_H
#define BARE_SCENE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kWidth = 800, kHeight = 600, kListBase = 1000, kFontHeight = 16 };

typedef struct {
    float position[3];
    float texCoord[2];
} Corner;

typedef struct {
    Corner* corners; /* three per triangle */
    int count;
} Object;

static Object objects[64];
static int objectCount, pointCount, faceCount;
static float boxLow[3] = {1e30f, 1e30f, 1e30f}, boxHigh[3] = {-1e30f, -1e30f, -1e30f};

static void* Grow(void* block, int* capacity, int needed, size_t size) {
    if (needed <= *capacity) {
        return block;
    }
    *capacity = *capacity ? *capacity * 2 : 64;
    if (*capacity < needed) {
        *capacity = needed;
    }
    void* grown = realloc(block, (size_t)*capacity * size);
    if (!grown) {
        exit(1);
    }
    return grown;
}

/* The subset model.obj uses: "v x y z", "vt u v", "f a/b c/d e/f" (indices counted within the object),
 * a new object wherever vertex lines follow face lines. */
static void LoadModel(const char* path) {
    FILE* file = fopen(path, "r");
    char line[256];
    float(*positions)[3] = NULL, (*texCoords)[2] = NULL;
    int positionCount = 0, positionCapacity = 0, texCount = 0, texCapacity = 0, cornerCapacity = 0;
    int afterFaces = 1;
    while (file && fgets(line, sizeof line, file)) {
        if (line[0] == 'v' && (line[1] == ' ' || line[1] == 't')) {
            if (afterFaces) {
                if (objectCount == 64) {
                    break;
                }
                ++objectCount;
                positionCount = texCount = cornerCapacity = 0;
                afterFaces = 0;
            }
            if (line[1] == ' ') {
                positions = Grow(positions, &positionCapacity, positionCount + 1, sizeof *positions);
                float* p = positions[positionCount++];
                sscanf(line + 2, "%f %f %f", &p[0], &p[1], &p[2]);
                for (int k = 0; k < 3; ++k) {
                    boxLow[k] = p[k] < boxLow[k] ? p[k] : boxLow[k];
                    boxHigh[k] = p[k] > boxHigh[k] ? p[k] : boxHigh[k];
                }
                ++pointCount;
            } else {
                texCoords = Grow(texCoords, &texCapacity, texCount + 1, sizeof *texCoords);
                float* t = texCoords[texCount++];
                sscanf(line + 3, "%f %f", &t[0], &t[1]);
            }
        } else if (line[0] == 'f' && line[1] == ' ' && objectCount > 0) {
            Object* object = &objects[objectCount - 1];
            int v[3], t[3];
            afterFaces = 1;
            ++faceCount;
            if (sscanf(line + 2, "%d/%d %d/%d %d/%d", &v[0], &t[0], &v[1], &t[1], &v[2], &t[2]) != 6) {
                continue;
            }
            object->corners = Grow(object->corners, &cornerCapacity, object->count + 3, sizeof(Corner));
            for (int k = 0; k < 3; ++k) {
                Corner* c = &object->corners[object->count + k];
                memset(c, 0, sizeof *c);
                if (v[k] >= 1 && v[k] <= positionCount) {
                    memcpy(c->position, positions[v[k] - 1], sizeof c->position);
                }
                if (t[k] >= 1 && t[k] <= texCount) {
                    memcpy(c->texCoord, texCoords[t[k] - 1], sizeof c->texCoord);
                }
            }
            object->count += 3;
        }
    }
    if (file) {
        fclose(file);
    }
    free(positions);
    free(texCoords);
}

/* Leaf corners along one axis of the default map, and the four quadrant colours. */
static const int kCorners[17] = {0, 6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93, 100};
static const float kColours[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.5f, 0, 0.5f, 1}};

#endif
