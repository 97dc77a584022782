// tools/screenshot.sh and tools/run-demo.sh --headless as the README gives them: run from another
// folder with the build directory given relative to the source tree, as their default is, each must write
// a picture of the demo's window whose client area is the predicted one, pixel for pixel, the rate's
// digits aside; run-demo.sh without a display and without --headless says how to run it headless.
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

struct ScriptRun {
    int status = -1;
    std::string log;
};

// Runs `script` of the source tree with `arguments` from another folder, on this build, stdout and
// stderr together; `environment` goes before it ("NAME=value ...").
ScriptRun RunScript(const std::string& folder, const std::string& script, const std::string& arguments,
                    const std::string& environment = "") {
    const std::string build = fs::path(PELLUCOR_BUILD_DIR).lexically_relative(PELLUCOR_SOURCE_DIR).string();
    const std::string command = "cd '" + folder + "' && env " + environment + " BUILD_DIR='" + build +
                                "' bash '" + PELLUCOR_SOURCE_DIR "/" + script + "' " + arguments + " 2>&1";
    ScriptRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        run.log.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The picture's client area against the predicted default view.
void ExpectTheDefaultView(const std::string& output, const std::string& log, const char* what) {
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
        shot.Save(testing::TempDir() + what + ".ppm");
    }
}

TEST(ScreenshotScript, WritesTheDemosWindowFromAnyFolder) {
    testx::TempDir work;
    const std::string output = work.path() + "/shot.png";
    const ScriptRun run = RunScript(work.path(), "tools/screenshot.sh", "'" + output + "'");
    ASSERT_EQ(run.status, 0) << run.log;
    ExpectTheDefaultView(output, run.log, "screenshot_script");
}

// Without a display the headless run needs no window manager, and names the picture it wrote; the run
// for a display says how to run it headless, before it installs or builds anything.
TEST(RunDemoScript, RunsHeadlessWithoutADisplayAndOffersThatOtherwise) {
    testx::TempDir work;
    const std::string output = work.path() + "/headless.png";
    const ScriptRun headless =
        RunScript(work.path(), "tools/run-demo.sh", "--headless '" + output + "'", "-u DISPLAY");
    ASSERT_EQ(headless.status, 0) << headless.log;
    EXPECT_NE(headless.log.find("its window is in " + output), std::string::npos) << headless.log;
    ExpectTheDefaultView(output, headless.log, "run_demo_headless");

    const ScriptRun desktop = RunScript(work.path(), "tools/run-demo.sh", "", "-u DISPLAY");
    EXPECT_EQ(desktop.status, 1);
    EXPECT_NE(desktop.log.find("bash tools/run-demo.sh --headless"), std::string::npos) << desktop.log;
    EXPECT_EQ(desktop.log.find("Installing"), std::string::npos) << desktop.log;
}

} // namespace
