// For builds without a mesh simplifier (the Windows build): no levels, so every copy is drawn in full
// or as its box, as before levels existed.
#include "model/model_levels.h"

bool SimplifyCorners(const Vertex*, size_t, std::vector<SimplifiedLevel>& levels, const std::atomic<bool>*) {
    levels.clear();
    return true;
}

bool CanSimplify() {
    return false;
}
