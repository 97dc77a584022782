// The images a model's materials name, each file decoded once, within a memory budget for the model:
// past it the largest images are halved until all fit. Runs on the loading thread; no OpenGL.
#pragma once

#include "model/material.h"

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
// its file failed). Stops early, leaving the rest without images, when `stop` becomes true.
MaterialImagesResult LoadMaterialImages(std::vector<Material>& materials, std::vector<MaterialImage>& images,
                                        std::uint64_t budget = kTextureBudget,
                                        const std::atomic<bool>* stop = nullptr);
