// Two passes over the distinct files: their headers give the sizes, from which the halvings that fit
// the budget are planned (the largest image first, so small ones keep their detail); then each is
// decoded and halved as planned. At most one file's bytes and one image at full size are held besides
// the planned images.
#include "model/material_images.h"

#include "model/image_file.h"

#include <algorithm>
#include <map>

namespace {

struct Planned {
    std::string path;
    int width = 0, height = 0;
    int halvings = 0;
    bool usable = false;
};

// The bytes of the image as it goes up: brought to powers of two, then halved.
std::uint64_t BytesAfter(const Planned& p) {
    const std::uint64_t w = std::max(1, imagefile::NearestPowerOfTwo(p.width) >> p.halvings);
    const std::uint64_t h = std::max(1, imagefile::NearestPowerOfTwo(p.height) >> p.halvings);
    return w * h * 4;
}

bool Stopped(const LoadWatch* watch) {
    return watch != nullptr && watch->stop.load(std::memory_order_relaxed);
}

void Count(LoadWatch* watch, std::uint64_t size, std::uint64_t read) {
    if (watch != nullptr) {
        watch->fileSize.fetch_add(size, std::memory_order_relaxed);
        watch->bytesRead.fetch_add(read, std::memory_order_relaxed);
    }
}

// Gives each distinct map path one plan entry; byPath leads from a path to its entry.
std::vector<Planned> DistinctFiles(std::vector<Material>& materials,
                                   std::map<std::string, std::size_t>& byPath) {
    std::vector<Planned> plan;
    for (Material& material : materials) {
        material.image = -1;
        if (!material.diffuseMapPath.empty() && byPath.emplace(material.diffuseMapPath, plan.size()).second) {
            plan.push_back(Planned{material.diffuseMapPath});
        }
    }
    return plan;
}

// Reads each file's header; false when stopped. total gets the bytes of the usable images unhalved.
bool MeasureFiles(std::vector<Planned>& plan, std::vector<std::uint8_t>& bytes, std::uint64_t& total,
                  MaterialImagesResult& result, LoadWatch* watch) {
    for (Planned& p : plan) {
        if (Stopped(watch)) {
            return false;
        }
        std::string error;
        const bool read = imagefile::ReadFile(p.path, bytes, error);
        Count(watch, read ? 2 * bytes.size() : 0, read ? bytes.size() : 0);
        if (read && imagefile::Measure(bytes, p.width, p.height, error)) {
            p.usable = true;
            total += BytesAfter(p);
        } else {
            result.problems.emplace_back(p.path, error);
        }
    }
    return true;
}

// The usable image that takes the most bytes and can still be halved, or none.
Planned* LargestHalvable(std::vector<Planned>& plan) {
    Planned* largest = nullptr;
    for (Planned& p : plan) {
        if (p.usable && BytesAfter(p) > 4 && (largest == nullptr || BytesAfter(p) > BytesAfter(*largest))) {
            largest = &p;
        }
    }
    return largest;
}

void PlanHalvings(std::vector<Planned>& plan, std::uint64_t total, std::uint64_t budget) {
    while (total > budget) {
        Planned* largest = LargestHalvable(plan);
        if (largest == nullptr) {
            break;
        }
        total -= BytesAfter(*largest);
        ++largest->halvings;
        total += BytesAfter(*largest);
    }
}

// Decodes one planned file and halves it as planned; false, with the problem noted, when it fails.
bool LoadPlanned(const Planned& p, std::vector<std::uint8_t>& bytes, MaterialImage& image,
                 MaterialImagesResult& result, LoadWatch* watch) {
    std::string error;
    // The file is read again: it may have changed since, and the header's claim is checked again.
    const bool read = imagefile::ReadFile(p.path, bytes, error);
    Count(watch, 0, read ? bytes.size() : 0);
    if (!read || !imagefile::Decode(bytes, image, error)) {
        result.problems.emplace_back(p.path, error);
        return false;
    }
    std::vector<std::uint8_t>().swap(bytes);
    if (image.width != p.width || image.height != p.height) {
        result.problems.emplace_back(p.path, "The file changed while it was read");
        return false;
    }
    imagefile::ToPowersOfTwo(image);
    if (p.halvings > 0) {
        imagefile::Halve(image, p.halvings);
        ++result.scaledDown;
    }
    return true;
}

// The index in images of each plan entry's image, -1 where it was not loaded.
std::vector<int> LoadAll(const std::vector<Planned>& plan, std::vector<std::uint8_t>& bytes,
                         std::vector<MaterialImage>& images, MaterialImagesResult& result, LoadWatch* watch) {
    std::vector<int> imageOf(plan.size(), -1);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (!plan[i].usable || Stopped(watch)) {
            continue;
        }
        MaterialImage image;
        if (LoadPlanned(plan[i], bytes, image, result, watch)) {
            imageOf[i] = static_cast<int>(images.size());
            images.push_back(std::move(image));
        }
    }
    return imageOf;
}

} // namespace

MaterialImagesResult LoadMaterialImages(std::vector<Material>& materials, std::vector<MaterialImage>& images,
                                        std::uint64_t budget, LoadWatch* watch) {
    MaterialImagesResult result;
    std::map<std::string, std::size_t> byPath;
    std::vector<Planned> plan = DistinctFiles(materials, byPath);
    std::vector<std::uint8_t> bytes;
    std::uint64_t total = 0;
    if (!MeasureFiles(plan, bytes, total, result, watch)) {
        return result;
    }
    PlanHalvings(plan, total, budget);
    const std::vector<int> imageOf = LoadAll(plan, bytes, images, result, watch);
    for (Material& material : materials) {
        if (!material.diffuseMapPath.empty()) {
            material.image = imageOf[byPath[material.diffuseMapPath]];
        }
    }
    return result;
}
