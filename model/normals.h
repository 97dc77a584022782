// Normals worked out from a model's triangles, for the corners its file gave none. Lighting only: the
// loader leaves every normal it does not read at (0, 0, 0), and drawing without light never looks at them.
#pragma once

#include "model/model.h"

#include <atomic>
#include <cstddef>

// Gives each corner whose normal is (0, 0, 0) the average of the normals of its object's triangles that
// share its position and meet its own triangle at less than 60 degrees, each weighted by its angle at
// that position: curved surfaces shade smoothly, creases stay sharp. A corner of a triangle without area
// keeps (0, 0, 0). A normal that drawing cannot rescale (a part not finite, a squared length outside
// float's range) is worked out in the same way, and `unusable` counts the corners that had one. Returns
// false, the normals partly set, when `stop` became true part way.
bool ComputeNormals(Model& model, const std::atomic<bool>* stop = nullptr, std::size_t* unusable = nullptr);
