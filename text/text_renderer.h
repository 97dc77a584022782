// Bitmap-font text over the scene: display lists 1000-1254, a 256-entry colour table selected by
// in-line codes (0xFF then a key byte), automatic line advance with y = -1, and aligned printing.
#pragma once

#include "engine/colour.h"
#include "engine/singleton.h"
#include "platform/platform.h"

#include <functional>
#include <string>
#include <vector>

class Engine;

class TextRenderer : public Singleton<TextRenderer> {
  public:
    TextRenderer();
    ~TextRenderer() override = default;

    void SetEngine(Engine* engine_);
    // False when the file could not be registered, FontFileError() then saying why; it is listed
    // either way. Only a regular file of at most 256 MiB is read, once, and its bytes are handed to
    // the system. A read that has not ended after a second is given up; while it lasts, `keepLive`
    // is called every few milliseconds past the first hundred.
    bool AddFontFile(std::string fileName, const std::function<void()>& keepLive = {});
    const char* FontFileError() const { return fontFileError; }
    void RemoveFontFiles();
    void BuildFont(std::string faceName, int height, bool bold, bool italic, bool underline, bool strikeOut);
    void SetColour(unsigned char key, const Colour& colour);
    void SetCurrentColour(const Colour& colour);

    void Print(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void PrintAligned(int x, int y, int right, int unused, int align, const char* format, ...)
        __attribute__((format(printf, 7, 8)));
    // Print, on a box of `backing` that covers the line's height and the text's width with a margin of a
    // few pixels, so that the text reads on any ground.
    void PrintOnBacking(int x, int y, const Colour& backing, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // How far `text` moves the pen, colour codes skipped as Print skips them.
    int TextWidth(const char* text) const;

    Engine* engine;
    Colour colours[256];
    Colour currentColour;
    int fontHeight;
    int lastY;
    std::vector<std::string> fontFiles;

  private:
    // How far the lists of codes 0-254 move the pen; PrintAligned measures with these, since the
    // device context keeps its own font and GDI's widths can differ from the lists' advances.
    int listWidths[256];
    char fontFileError[96];
    // The registration of each listed file; null for one that was not registered.
    std::vector<HANDLE> fontHandles;
};
