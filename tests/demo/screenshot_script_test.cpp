// tools/screenshot.sh as the README gives it: run from another folder with the build directory given
// relative to the source tree, as its default is, it must write a picture of the demo's window whose
// client area is the predicted one, pixel for pixel, the rate's digits aside.
#include <gtest/gtest.h>

#include "model/obj_model.h"
#include "tests/demo/demo_view.h"
#include "tests/support/x_server.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// A PNG file as 0xRRGGBB pixels; empty when it cannot be read.
demo::Picture ReadPng(const std::string& path) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    demo::Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return picture;
    }
    image.format = PNG_FORMAT_BGRA; // little-endian words of 0xAARRGGBB
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        return picture;
    }
    for (uint32_t& p : pixels) {
        p &= 0xffffff;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels = std::move(pixels);
    return picture;
}

TEST(ScreenshotScript, WritesTheDemosWindowFromAnyFolder) {
    testx::TempDir work;
    const std::string output = work.path() + "/shot.png";
    const std::string build = fs::path(PELLUCOR_BUILD_DIR).lexically_relative(PELLUCOR_SOURCE_DIR).string();
    const std::string command = "cd '" + work.path() + "' && BUILD_DIR='" + build + "' bash '" +
                                PELLUCOR_SOURCE_DIR "/tools/screenshot.sh' '" + output + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string log;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        log.append(buffer, n);
    }
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;

    const demo::Picture shot = ReadPng(output);
    ASSERT_FALSE(shot.empty()) << log;
    // The window: the menu bar above the 800 x 600 client area.
    ASSERT_EQ(shot.width, 800);
    ASSERT_GT(shot.height, 600 + 8);
    demo::Picture client;
    client.width = 800;
    client.height = 600;
    client.pixels.assign(shot.pixels.end() - 800 * 600, shot.pixels.end());

    demo::ReferenceView reference;
    ASSERT_TRUE(reference.ok());
    ObjModel model;
    ASSERT_TRUE(model.Load((demo::RunDirectory() + "/model.obj").c_str()));
    const demo::BareModel scene = demo::BareModel::From(model);
    const demo::Picture predicted = reference.Render(&scene, {}, demo::OverlayLines(7, 188, 242, 256));
    const demo::Difference difference = demo::Compare(client, predicted, {reference.FpsValueArea()});
    EXPECT_EQ(difference.count, 0) << difference.Describe();
    if (difference.count != 0) {
        shot.Save(testing::TempDir() + "screenshot_script.ppm");
    }
}

} // namespace
