// What --materials costs, in one run, as ratios against the same work without it: the load of a
// textured model of about 200,000 triangles (its OBJ, its .mtl and a 1024 x 1024 PNG, written by
// tools/make_textured and the tests' image writer) with and without the materials read and the image
// decoded; and the still frame rate of that model compiled into display lists, 16 copies a frame,
// textured against untextured. A figure, not a test.
#include "model/compiled_model.h"
#include "model/material_images.h"
#include "model/obj_model.h"
#include "platform/platform.h"
#include "tests/support/gl_window.h"
#include "tests/support/image_writer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The best of `runs` loads, in seconds.
double LoadTime(const std::string& file, bool materials, int runs, size_t* triangles) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        ObjModel model;
        model.SetReadMaterials(materials);
        if (!model.Load(file.c_str())) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), model.LoadError());
            std::exit(1);
        }
        if (materials) {
            LoadMaterialImages(model.materials, model.images);
        }
        best = std::min(best, Seconds(Clock::now() - start));
        *triangles = model.objects[0].faces.size();
    }
    return best;
}

// Frames a second of 16 copies of `model`, drawn as the walk draws a copy: a translate, the parts.
double FrameRate(testx::GlWindow& window, Model& model) {
    CompiledModel compiled;
    compiled.Build(model, CompiledModel::DisplayLists);
    compiled.MakeTextures(model.images);
    while (!compiled.CompileStep(Clock::now() + std::chrono::seconds(1))) {
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 25, -1, 25, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    const auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int copy = 0; copy < 16; ++copy) {
            glLoadIdentity();
            glTranslatef(6.0f * static_cast<float>(copy % 4), 6.0f * static_cast<float>(copy / 4), 0.0f);
            glRotatef(60.0f, 1.0f, 0.0f, 0.0f);
            glColor3f(0.8f, 0.6f, 0.3f);
            compiled.Render();
        }
        glFinish();
    };
    frame();
    int frames = 0;
    const auto start = Clock::now();
    while (Seconds(Clock::now() - start) < 3.0) {
        frame();
        ++frames;
    }
    const double rate = frames / Seconds(Clock::now() - start);
    compiled.Release();
    (void)window;
    return rate;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pellucor-materials-bench";
    std::filesystem::create_directories(folder);
    const std::string makeTextured = argc > 1 ? argv[1] : PELLUCOR_MAKE_TEXTURED;
    const std::string command = "'" + makeTextured + "' '" + folder.string() + "' --triangles 200000";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "%s failed\n", command.c_str());
        return 1;
    }
    std::ofstream(folder / "textures" / "checker.png", std::ios::binary) << testx::EncodedImage(
        testx::ImageFormat::Png, 1024, 1024, testx::Checker(1024, 1024, 32, 0xF08C14, 0x142896));
    const std::string obj = (folder / "textured_grid.obj").string();

    size_t triangles = 0;
    const double plain = LoadTime(obj, false, 5, &triangles);
    const double withMaterials = LoadTime(obj, true, 5, &triangles);
    std::printf("load of %zu triangles and a 1024 x 1024 PNG, best of 5:\n", triangles);
    std::printf("  without materials %8.1f ms\n  with materials    %8.1f ms   ratio %.2f\n", plain * 1e3,
                withMaterials * 1e3, withMaterials / plain);

    testx::GlWindow window(512, 512);
    if (!window.ok()) {
        std::fprintf(stderr, "no GL context\n");
        return 1;
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    ObjModel untextured, textured;
    untextured.Load(obj.c_str());
    textured.SetReadMaterials(true);
    textured.Load(obj.c_str());
    LoadMaterialImages(textured.materials, textured.images);
    const double flat = FrameRate(window, untextured);
    const double mapped = FrameRate(window, textured);
    std::printf("still frames of 16 copies from display lists:\n");
    std::printf("  untextured %7.2f fps\n  textured   %7.2f fps   ratio %.2f\n", flat, mapped, mapped / flat);
    std::filesystem::remove_all(folder);
    return 0;
}
