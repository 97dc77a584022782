/* What the gluLookAt probe shares with the test that reads it: the latest call's eye, target and up,
 * twice the number of calls (odd while one is being written), and how many glReadPixels calls the
 * program made. */
#pragma once

#include <stdint.h>

struct LookAtRecord {
    uint64_t count;
    double values[9];
    uint64_t pixelReads;
};
