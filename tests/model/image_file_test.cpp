// Texture images: each of the four formats decodes to the pixels written, bottom row first; hostile
// files (a huge claimed size, truncated data, empty, not a file, too large a file) are turned down
// with a reason and without a fault; halving; a model's images within the memory budget.
#include "model/image_file.h"
#include "model/material_images.h"
#include "tests/support/image_writer.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testx::ImageFormat;

using testx::TempFolder;

bool DecodeFile(const std::string& path, MaterialImage& image, std::string& error) {
    std::vector<std::uint8_t> bytes;
    return imagefile::ReadFile(path, bytes, error) && imagefile::Decode(bytes, image, error);
}

// A PNG signature and header chunk claiming `width` x `height`, and nothing after.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\x0dIHDR", 8);
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            png += static_cast<char>((v >> shift) & 0xff);
        }
    }
    png += std::string("\x08\x06\0\0\0", 5);
    png += std::string(4, '\0');
    return png;
}

TEST(ImageFile, EachFormatDecodesBottomRowFirst) {
    TempFolder folder{"image"};
    const int w = 24, h = 16;
    const auto pixels = testx::Checker(w, h, 8, 0xff0000, 0x0000ff);
    const struct {
        ImageFormat format;
        const char* name;
        int tolerance;
    } cases[] = {{ImageFormat::Png, "c.png", 0},
                 {ImageFormat::Jpeg, "c.jpg", 40},
                 {ImageFormat::Bmp, "c.bmp", 0},
                 {ImageFormat::Tga, "c.tga", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialImage image;
        std::string error;
        ASSERT_TRUE(
            DecodeFile(folder.Write(c.name, testx::EncodedImage(c.format, w, h, pixels)), image, error))
            << error;
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int k = 0; k < 4; ++k) {
                    const int written = pixels[(static_cast<std::size_t>(y) * w + x) * 4 + k];
                    const int read = image.rgba[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4 + k];
                    ASSERT_NEAR(read, written, c.tolerance) << x << "," << y << " channel " << k;
                }
            }
        }
    }
}

TEST(ImageFile, HostileFilesAreTurnedDown) {
    TempFolder folder{"image"};
    const std::string png =
        testx::EncodedImage(ImageFormat::Png, 64, 64, testx::Checker(64, 64, 4, 0xffffff, 0));
    const std::string jpeg =
        testx::EncodedImage(ImageFormat::Jpeg, 64, 64, testx::Checker(64, 64, 4, 0xffffff, 0));
    const std::string fifo = folder.path + "fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder.path + "folder.png");
    const std::string huge = folder.path + "huge.png";
    { std::ofstream(huge, std::ios::binary) << png; }
    ASSERT_EQ(truncate(huge.c_str(), off_t{1} << 30), 0); // a 1 GB file, sparse
    const struct {
        std::string path;
        std::string reason; // "" for any reason
    } cases[] = {
        {folder.Write("claim31.png", PngHeader(0x80000000u, 0x80000000u)), ""},
        {folder.Write("claim20k.png", PngHeader(20000, 20000)), ""},
        {folder.Write("claim10k.png", PngHeader(10000, 10000)), "Image of 10000 x 10000 pixels, too large"},
        {folder.Write("claimzero.png", PngHeader(0, 16)), ""},
        {folder.Write("cut.png", png.substr(0, png.size() / 2)), ""},
        {folder.Write("header.png", png.substr(0, 40)), ""},
        {folder.Write("zero.png", ""), "Empty file"},
        // A Huffman table of 512 codes, which the decoder would write past its table of 256.
        {folder.Write("dht.jpg", std::string("\xff\xd8\xff\xc4\x00\x13\x00", 7) + std::string(16, '\x20')),
         "The image does not decode (corrupt JPEG)"},
        // The same after a fill byte before the start marker, which the decoder skips.
        {folder.Write("dht2.jpg",
                      std::string("\xff\xff\xd8\xff\xc4\x00\x13\x00", 8) + std::string(16, '\x20')),
         "The image does not decode (corrupt JPEG)"},
        {folder.Write("text.png", "v 0 0 0\nf 1 1 1\n"), "Not a PNG, JPEG, BMP or TGA image"},
        {fifo, "Not a regular file"},
        {folder.path + "folder.png", std::strerror(EISDIR)},
        {"/dev/zero", "Not a regular file"},
        {huge, "Larger than 64 MiB, too large for a texture"},
        {folder.path + "missing.png", std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        MaterialImage image;
        std::string error;
        EXPECT_FALSE(DecodeFile(c.path, image, error));
        EXPECT_FALSE(error.empty());
        if (!c.reason.empty()) {
            EXPECT_EQ(error, c.reason);
        }
        EXPECT_TRUE(image.rgba.empty());
    }
    // A JPEG cut short may decode to what it holds or not at all; either way within its size.
    for (std::size_t cut : {jpeg.size() / 2, jpeg.size() - 3, std::size_t{200}}) {
        MaterialImage image;
        std::string error;
        if (DecodeFile(folder.Write("cut.jpg", jpeg.substr(0, cut)), image, error)) {
            EXPECT_EQ(image.rgba.size(), 64u * 64u * 4u);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(ImageFile, HalvingAveragesBoxes) {
    MaterialImage image;
    image.width = 5;
    image.height = 2;
    for (int i = 0; i < 10; ++i) {
        image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(i * 20), 0, 255, 255});
    }
    imagefile::Halve(image, 1);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 1);
    // Pixels 0, 1, 5, 6 and 2, 3, 7, 8: their red averaged, the fifth column left out.
    EXPECT_EQ(image.rgba, (std::vector<std::uint8_t>{60, 0, 255, 255, 100, 0, 255, 255}));
    imagefile::Halve(image, 5);
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 1);
}

TEST(ImageFile, BroughtToTheNearestPowersOfTwo) {
    const int sides[][2] = {{1, 1}, {2, 2}, {3, 4}, {5, 4}, {6, 8}, {600, 512}, {800, 1024}, {20000, 8192}};
    for (const auto& side : sides) {
        EXPECT_EQ(imagefile::NearestPowerOfTwo(side[0]), side[1]) << side[0];
    }
    // One pixel high and three wide: every row of the result keeps the pixels, none is left empty.
    MaterialImage image;
    image.width = 3;
    image.height = 1;
    image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    imagefile::ToPowersOfTwo(image);
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 1);
    EXPECT_EQ(image.rgba[0], 255);
    EXPECT_EQ(image.rgba[4 * 3 + 2], 255);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(image.rgba[static_cast<std::size_t>(x) * 4 + 3], 255) << x;
    }
    MaterialImage grey;
    grey.width = 5;
    grey.height = 7;
    grey.rgba.assign(5 * 7 * 4, 77);
    imagefile::ToPowersOfTwo(grey);
    EXPECT_EQ(grey.width, 4);
    EXPECT_EQ(grey.height, 8);
    EXPECT_EQ(grey.rgba, std::vector<std::uint8_t>(4 * 8 * 4, 77));
}

TEST(MaterialImages, EachFileOnceWithinTheBudget) {
    TempFolder folder{"image"};
    const std::string big = folder.Write(
        "big.png", testx::EncodedImage(ImageFormat::Png, 64, 64, testx::Checker(64, 64, 8, 0xff0000, 0)));
    const std::string small = folder.Write(
        "small.tga", testx::EncodedImage(ImageFormat::Tga, 16, 8, testx::Checker(16, 8, 4, 0x00ff00, 0)));
    std::vector<Material> materials(5);
    materials[0].diffuseMapPath = big;
    materials[1].diffuseMapPath = small;
    materials[2].diffuseMapPath = big;
    materials[3].diffuseMapPath = folder.path + "missing.png";
    materials[4].diffuseMapPath = folder.path + "missing.png";
    std::vector<MaterialImage> images;
    // Room for the small one whole and the big one at a quarter of its sides.
    const MaterialImagesResult result = LoadMaterialImages(materials, images, 16 * 8 * 4 + 16 * 16 * 4);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(materials[0].image, materials[2].image);
    EXPECT_EQ(images[static_cast<std::size_t>(materials[0].image)].width, 16);
    EXPECT_EQ(images[static_cast<std::size_t>(materials[1].image)].width, 16);
    EXPECT_EQ(images[static_cast<std::size_t>(materials[1].image)].height, 8);
    EXPECT_EQ(materials[3].image, -1);
    EXPECT_EQ(materials[4].image, -1);
    EXPECT_EQ(result.scaledDown, 1);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0].first, folder.path + "missing.png");
    EXPECT_EQ(result.problems[0].second, std::strerror(ENOENT));

    std::vector<MaterialImage> whole;
    EXPECT_EQ(LoadMaterialImages(materials, whole).scaledDown, 0);
    EXPECT_EQ(whole[static_cast<std::size_t>(materials[0].image)].width, 64);

    // A load's watch counts each file read twice, so that its share read reaches the whole; a stop
    // leaves the images out.
    LoadWatch watch;
    std::vector<MaterialImage> watched;
    LoadMaterialImages(materials, watched, kTextureBudget, &watch);
    const std::uint64_t bytes = fs::file_size(big) + fs::file_size(small);
    EXPECT_EQ(watch.fileSize.load(), 2 * bytes);
    EXPECT_EQ(watch.bytesRead.load(), 2 * bytes);
    watch.stop = true;
    std::vector<MaterialImage> stopped;
    LoadMaterialImages(materials, stopped, kTextureBudget, &watch);
    EXPECT_TRUE(stopped.empty());
}

} // namespace
