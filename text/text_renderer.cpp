// The text overlay: builds the display-list font through GDI and prints formatted text with in-line
// colour codes in window pixels. Text longer than 255 characters is cut; printing allocates nothing.
#include "text/text_renderer.h"

#include "engine/engine.h"
#include "platform/font_bitmaps.h"
#include "platform/regular_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr GLuint listBase = 1000;
constexpr int listCount = 255; // code 255 is the colour-code marker and gets no list
constexpr char colourCode = '\xff';

// The largest font file registered, on both systems: far above any real font, and a size the 32-bit
// build's font code can still map whole (it turns down 1 GB).
constexpr unsigned long long kMaxFontFileSize = 256ull << 20;

// The system's font code opens a file blocking and maps it whole, so it is only handed a regular
// file of a bounded size: the same gate as a data file's. Null when the file passes, else why not.
const char* FontFileRefusal(const char* fileName, RegularFile& file) {
    if (!file.Open(fileName)) {
        return file.Error();
    }
    if (file.Size() > kMaxFontFileSize) {
        return "File too large for a font (over 256 MiB)";
    }
    return nullptr;
}

} // namespace

TextRenderer::TextRenderer() : engine(nullptr), fontHeight(0), lastY(0), fontFileError() {
    for (Colour& colour : colours) {
        colour = Colour(0.0f, 0.0f, 0.0f, 0.0f);
    }
    std::memset(listWidths, 0, sizeof(listWidths));
}

void TextRenderer::SetEngine(Engine* engine_) {
    engine = engine_;
}

bool TextRenderer::AddFontFile(std::string fileName) {
    bool registered = false;
    {
        RegularFile file;
        const char* refusal = FontFileRefusal(fileName.c_str(), file);
        if (refusal == nullptr) {
            registered = AddFontResourceA(fileName.c_str()) != 0;
            refusal = registered ? "" : "Not a font file that can be registered";
        }
        std::snprintf(fontFileError, sizeof fontFileError, "%s", refusal);
    }
    fontFiles.push_back(std::move(fileName));
    return registered;
}

void TextRenderer::RemoveFontFiles() {
    for (size_t i = 0; i < fontFiles.size(); ++i) {
        RemoveFontResourceA(fontFiles[i].c_str());
    }
    fontFiles.clear();
}

void TextRenderer::BuildFont(std::string faceName, int height, bool bold, bool italic, bool underline,
                             bool strikeOut) {
    HFONT font = CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? 1 : 0, underline ? 1 : 0,
                             strikeOut ? 1 : 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, 0, faceName.c_str());
    fontHeight = height;
    HDC dc = engine->GetDC();
    HGDIOBJ oldFont = SelectObject(dc, font);
    if (wglUseFontBitmapsA(dc, 0, listCount, listBase)) {
        // Widths only change with the lists and are those the lists advance by, so that measuring
        // always matches what is drawn.
        int widths[listCount];
        if (!CompleteFontBitmaps(dc, 0, listCount, listBase, widths)) {
            std::memset(widths, 0, sizeof(widths));
        }
        std::memcpy(listWidths, widths, sizeof(widths));
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

void TextRenderer::SetColour(unsigned char key, const Colour& colour) {
    colours[key] = colour;
}

void TextRenderer::SetCurrentColour(const Colour& colour) {
    currentColour = colour;
}

void TextRenderer::Print(int x, int y, const char* format, ...) {
    char strText[256];
    std::memset(strText, 0, sizeof(strText));
    if (!format) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vsnprintf(strText, sizeof(strText), format, args);
    va_end(args);

    glPushAttrib(GL_LIST_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, engine->GetWidth(), engine->GetHeight(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    if (y == -1) {
        y = lastY + fontHeight;
    }
    lastY = y;
    const int baseline = y + fontHeight;

    // Bitmaps take the colour latched by the raster position, so the colour comes first.
    currentColour.Apply();
    glRasterPos4i(x, baseline, 0, 1);
    glListBase(listBase);

    const char* run = strText;
    for (;;) {
        const char* marker = std::strchr(run, colourCode);
        if (!marker) {
            break;
        }
        glCallLists(static_cast<GLsizei>(marker - run), GL_UNSIGNED_BYTE, run);
        const unsigned char key = static_cast<unsigned char>(marker[1]);
        if (key == 0) {
            run = marker + 1;
            continue;
        }
        currentColour = colours[key];
        currentColour.Apply();
        // Re-latch the new colour where the pen stands; the read-back y counts from the bottom.
        GLfloat pos[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
        pos[1] = static_cast<GLfloat>(baseline);
        glRasterPos4fv(pos);
        run = marker + 2;
    }
    glCallLists(static_cast<GLsizei>(std::strlen(run)), GL_UNSIGNED_BYTE, run);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

void TextRenderer::PrintAligned(int x, int y, int right, int, int align, const char* format, ...) {
    char strText[256];
    std::memset(strText, 0, sizeof(strText));
    int total = 0;
    if (!format) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vsnprintf(strText, sizeof(strText), format, args);
    va_end(args);

    // Only the drawn bytes have width: a colour code's marker and key are skipped as Print skips them.
    for (const char* p = strText; *p; ++p) {
        if (*p == colourCode) {
            if (p[1] != 0) {
                ++p;
            }
            continue;
        }
        total += listWidths[static_cast<unsigned char>(*p)];
    }

    switch (align) {
    case 0:
        break;
    case 1:
        x = (x + right) / 2 - total / 2;
        break;
    case 2:
        x = right - total;
        break;
    default:
        return;
    }
    Print(x, y, "%s", strText);
}
