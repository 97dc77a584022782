// Makes the README's picture of the demo from a real run: starts the built program on a private Xvfb
// in a copy of its working directory, lets it draw for a moment, takes the window (menu bar and client
// area) off the screen and writes it as a PNG. Then closes the program as its close box would: through a
// window manager, or without one (--no-window-manager, for a machine that has none) as one would.
// Usage: screenshot [--no-window-manager] <program> <working directory> <output.png> [program argument...]
#include "tests/support/x_driver.h"
#include "tests/support/x_server.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

bool WritePng(const std::vector<uint32_t>& pixels, int width, int height, const std::string& file) {
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint32_t p = pixels[static_cast<size_t>(y) * width + x];
                row[x * 3] = static_cast<unsigned char>(p >> 16);
                row[x * 3 + 1] = static_cast<unsigned char>(p >> 8);
                row[x * 3 + 2] = static_cast<unsigned char>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(out) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    const bool windowManager = !(argc > 1 && std::string(argv[1]) == "--no-window-manager");
    if (!windowManager) {
        --argc;
        ++argv;
    }
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: screenshot [--no-window-manager] <program> <working directory> <output.png> "
                     "[program argument...]\n");
        return 2;
    }
    // The program starts in another folder, so a path relative to this one must not reach it as it is.
    const std::string program = std::filesystem::absolute(argv[1]).string();
    const std::string data = argv[2], output = argv[3];
    const std::vector<std::string> arguments(argv + 4, argv + argc);
    testx::TempDir directory;
    if (!directory.Copy(data + "/model.obj") || !directory.Copy(data + "/AFTED___.TTF")) {
        std::fprintf(stderr, "screenshot: %s lacks model.obj or AFTED___.TTF\n", data.c_str());
        return 1;
    }
    // A window manager, so that the window can be closed as a person closes it.
    if (windowManager ? !testx::StartWindowManager() : !testx::StartServer()) {
        std::fprintf(stderr, windowManager ? "screenshot: no X server with a window manager\n"
                                           : "screenshot: no X server\n");
        return 1;
    }
    testx::Program demo;
    if (!demo.Start(program, directory.path(), {}, arguments) || !demo.WaitForWindow()) {
        std::fprintf(stderr, "screenshot: the program did not open its window\n%s", demo.Stderr().c_str());
        return 1;
    }
    // The client area comes with the OpenGL context; the rate shown settles after the first frames.
    if (!testx::WaitUntil([&] { return demo.ClientRect().height == 600; }, milliseconds(10000))) {
        std::fprintf(stderr, "screenshot: the window has no 800 x 600 client area\n");
        return 1;
    }
    std::this_thread::sleep_for(milliseconds(2000));
    testx::Rect window = demo.WindowRect();
    std::vector<uint32_t> pixels = demo.Screenshot(window);
    if (pixels.empty() || !WritePng(pixels, window.width, window.height, output)) {
        std::fprintf(stderr, "screenshot: could not write %s\n", output.c_str());
        return 1;
    }
    if (windowManager) {
        demo.Close();
    } else {
        demo.Delete();
    }
    int code = demo.WaitForExit();
    std::printf("%s: %d x %d, the program exited with %d\n", output.c_str(), window.width, window.height,
                code);
    return code == 0 ? 0 : 1;
}
