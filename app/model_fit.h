// Placing a model of any scale on one leaf of the map, and standing a Z-up model upright, through the
// model's own transform setters.
#pragma once

#include "model/model.h"

#include <string>

// The side of a leaf's square footprint, in model units.
constexpr float kLeafSize = 6.0f;
// A fitted model's footprint takes 80 % of that, centred, so that neighbouring copies stand apart.
constexpr float kFitSize = 0.8f * kLeafSize;
constexpr float kFitInset = (kLeafSize - kFitSize) / 2.0f;

// Turns every object so that its +Z points up (+Y), with no scale or translation.
void StandUp(Model& model);
// Places the model as the options ask: fitted to a leaf or as it is, turned from Z up or not, whatever
// it was placed as before. Returns FitToLeaf's note, or "".
std::string PlaceModel(Model& model, bool fit, bool zUp);
// The box around the model's drawn corners under their objects' transforms; false when it has no
// triangle with finite corners.
bool DrawnBox(const Model& model, float low[3], float high[3]);

// Gives every object the same scale and translation (and, with `zUp`, the turn of StandUp), so that
// the triangles' bounding box, scaled uniformly, fits the size x size footprint from (inset, inset)
// in x and z and its lowest point rests at y = 0. Corners with a coordinate that is not finite are left
// out of the box; a box too small or too large for a float scale (around 1e-30 or 1e30 units across)
// has its positions scaled by a power of two first, which keeps their digits. Returns what the user should
// know, in one line without the file name, or "" when the model fitted as it is. A model without
// triangles is left as it is.
std::string FitToLeaf(Model& model, bool zUp = false, float size = kFitSize, float inset = kFitInset);
