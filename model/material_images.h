// The images a model's materials name, each file decoded once, within a memory budget for the model:
// past it the largest images are halved until all fit. Runs on the loading thread; no OpenGL.
#pragma once

#include "model/material.h"
#include "model/obj_model.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct MaterialImagesResult {
    // Each file that could not be used, once, with why: (path, reason).
    std::vector<std::pair<std::string, std::string>> problems;
    // Images made smaller for the budget.
    int scaledDown = 0;
};

constexpr std::uint64_t kTextureBudget = std::uint64_t{256} << 20;

// Fills `images` from the materials' diffuseMapPath and sets each material's image index (-1 where
// its file failed). With a watch, each file's bytes are added to its size and to what it has read as
// they are read (twice: once for the sizes, once to decode), so that the load's share read goes on
// through the images; a stop it asks for leaves the rest without images.
MaterialImagesResult LoadMaterialImages(std::vector<Material>& materials, std::vector<MaterialImage>& images,
                                        std::uint64_t budget = kTextureBudget, LoadWatch* watch = nullptr);
