// A plain X window with a current GLX context, for tests that need real OpenGL but not the program's
// windowing layer. Pixels are read back with glReadPixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testx {

class GlWindow {
  public:
    // Starts the test X server if needed; ok() tells whether the window and context exist.
    GlWindow(int width, int height);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    bool ok() const { return context != nullptr; }
    int width() const { return w; }
    int height() const { return h; }
    void Swap();

    // The back buffer as 0xRRGGBB values, rows from the top of the window down.
    std::vector<uint32_t> ReadPixels() const;

  private:
    int w, h;
    void* display = nullptr;
    unsigned long window = 0;
    void* context = nullptr;
};

// A pixel of a ReadPixels result, counted from the top left.
inline uint32_t PixelAt(const std::vector<uint32_t>& pixels, int width, int x, int y) {
    return pixels[static_cast<size_t>(y) * width + x];
}

// How far picture `b` moves the edges of picture `a` (both `width` x `height`, as ReadPixels gives
// them): over the pixels where they differ, the farthest (in rows or columns) to the nearest pixel of
// `a` with b's value there.
int Displacement(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, int height);

} // namespace testx
