// Model files of simple shapes for the tests of lighting: a sphere (with or without its own normals)
// and a box, written as OBJ text; and a lumpy ball as a model object, for the levels of detail.
#pragma once

#include "model/model.h"

#include <string>

namespace testshape {

enum class SphereNormals { None, Outward, Inward };

// A sphere of `rings` x `steps` quads, each split in two and wound outward (counter-clockwise seen from
// outside), centred on (cx, cy, cz). Its poles and seam share their positions exactly, as a modeller
// writes them. With normals, every corner names the `vn` of its position, pointing out or in.
std::string Sphere(float radius, float cx, float cy, float cz, int rings = 16, int steps = 24,
                   SphereNormals normals = SphereNormals::None);

// An axis-aligned box from (x0, y0, z0) to (x1, y1, z1), six quads wound outward, without normals.
std::string Box(float x0, float y0, float z0, float x1, float y1, float z1);

// A ball of radius 3 around (cx, cy, cz) with lumps of up to 15 % of it, `rings` x `steps` quads of
// two triangles each, without normals: a curved surface that simplifies with a measurable error.
ModelObject LumpyBall(float cx, float cy, float cz, int rings, int steps);

} // namespace testshape
