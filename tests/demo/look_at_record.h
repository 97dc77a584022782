/* What the gluLookAt probe shares with the test that reads it: the latest call's eye, target and up,
 * and twice the number of calls (odd while one is being written). */
#pragma once

#include <stdint.h>

struct LookAtRecord {
    uint64_t count;
    double values[9];
};
