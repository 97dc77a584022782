// Fitting a model of any scale to one leaf of the map, through the model's own transform setters.
#pragma once

#include "model/model.h"

// The side of a leaf's square footprint, in model units.
constexpr float kLeafSize = 6.0f;

// Gives every object the same scale and translation, so that the triangles' bounding box, scaled
// uniformly, fits the size x size footprint from the origin (x and z from 0) and its lowest point
// rests at y = 0. A model without triangles, or one whose box is not finite, is left as it is.
void FitToLeaf(Model& model, float size = kLeafSize);
