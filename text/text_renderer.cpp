// The text overlay: builds the display-list font through GDI and prints formatted text with in-line
// colour codes in window pixels. Font files are read on a thread of their own, a read that does not end
// given up, and registered from memory. Text longer than 255 characters is cut; printing allocates nothing.
#include "text/text_renderer.h"

#include "engine/engine.h"
#include "platform/font_bitmaps.h"
#include "platform/regular_file.h"

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr GLuint listBase = 1000;
constexpr int listCount = 255; // code 255 is the colour-code marker and gets no list
constexpr char colourCode = '\xff';

// The largest font file registered, on both systems: far above any real font, and a size the 32-bit
// build can still hold whole.
constexpr unsigned long long kMaxFontFileSize = 256ull << 20;

// The system's font code would open the name again, blocking, and could find another file there by
// then (a FIFO, which would hold it for good): it is handed the bytes instead, read once from the one
// file that passed the gate, a regular file of a bounded size as a data file must be. Null when the
// file passes and is read whole into `bytes`, else why not.
const char* ReadFontFile(const char* fileName, RegularFile& file, std::vector<char>& bytes) {
    if (!file.Open(fileName)) {
        return file.Error();
    }
    if (file.Size() > kMaxFontFileSize) {
        return "File too large for a font (over 256 MiB)";
    }
    try {
        // One byte over, so that a file grown since it was opened is read to its end and told apart.
        bytes.resize(static_cast<std::size_t>(file.Size()) + 1);
    } catch (const std::bad_alloc&) {
        return "Not enough memory to read the font file";
    }
    std::size_t got = 0;
    while (std::size_t part = file.ReadBytes(bytes.data() + got, bytes.size() - got)) {
        got += part;
    }
    bytes.resize(got);
    return file.Failed() ? file.Error() : nullptr;
}

// A read that does not end within this time (a hung share) is given up, and the program goes on without
// the font; past the first moments the caller is let keep its window live.
constexpr std::chrono::milliseconds kFontReadBound(1000);
constexpr std::chrono::milliseconds kQuietWait(100);
constexpr std::chrono::milliseconds kLiveStep(5);

// The thread shares its read, so that one given up can go on to the end of a stalled read alone and
// free it then.
struct FontRead {
    std::string fileName;
    RegularFile file;
    std::vector<char> bytes;
    const char* refusal = nullptr;
    bool done = false; // under `lock`
    std::mutex lock;
    std::condition_variable ended;

    static void Run(const std::shared_ptr<FontRead>& read) {
        const char* refusal = ReadFontFile(read->fileName.c_str(), read->file, read->bytes);
        std::lock_guard<std::mutex> hold(read->lock);
        read->refusal = refusal;
        read->done = true;
        read->ended.notify_all();
    }
};

// True when the read ended within the bound.
bool WaitForRead(FontRead& read, const std::function<void()>& keepLive) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> hold(read.lock);
    while (!read.ended.wait_for(hold, kLiveStep, [&] { return read.done; })) {
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited >= kFontReadBound) {
            return false;
        }
        if (waited >= kQuietWait && keepLive) {
            hold.unlock();
            keepLive();
            hold.lock();
        }
    }
    return true;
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

bool TextRenderer::AddFontFile(std::string fileName, const std::function<void()>& keepLive) {
    HANDLE font = nullptr;
    {
        auto read = std::make_shared<FontRead>();
        read->fileName = fileName;
        bool finished = true;
        try {
            std::thread reader(FontRead::Run, read);
            finished = WaitForRead(*read, keepLive);
            if (finished) {
                reader.join();
            } else {
                reader.detach();
            }
        } catch (const std::system_error&) {
            // No thread to be had: read here and now, as before there was one.
            FontRead::Run(read);
        }
        const char* refusal = finished ? read->refusal : "the read did not finish in 1 s";
        if (refusal == nullptr) {
            DWORD faces = 0;
            font = read->bytes.empty()
                       ? nullptr
                       : AddFontMemResourceEx(read->bytes.data(), static_cast<DWORD>(read->bytes.size()),
                                              nullptr, &faces);
            refusal = font ? "" : "Not a font file that can be registered";
        }
        std::snprintf(fontFileError, sizeof fontFileError, "%s", refusal);
    }
    fontFiles.push_back(std::move(fileName));
    fontHandles.push_back(font);
    return font != nullptr;
}

void TextRenderer::RemoveFontFiles() {
    for (HANDLE font : fontHandles) {
        if (font) {
            RemoveFontMemResourceEx(font);
        }
    }
    fontHandles.clear();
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

    total = TextWidth(strText);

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

int TextRenderer::TextWidth(const char* text) const {
    int total = 0;
    // Only the drawn bytes have width: a colour code's marker and key are skipped as Print skips them.
    for (const char* p = text; *p; ++p) {
        if (*p == colourCode) {
            if (p[1] != 0) {
                ++p;
            }
            continue;
        }
        total += listWidths[static_cast<unsigned char>(*p)];
    }
    return total;
}

void TextRenderer::PrintOnBacking(int x, int y, const Colour& backing, const char* format, ...) {
    char strText[256] = {};
    if (!format) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vsnprintf(strText, sizeof(strText), format, args);
    va_end(args);
    if (y == -1) {
        y = lastY + fontHeight;
    }
    // Down to the descenders, which reach about a quarter of the height below the baseline.
    const int margin = 3;
    const int left = x - margin, right = x + TextWidth(strText) + margin;
    const int top = y, bottom = y + fontHeight + fontHeight / 4 + 1;

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, engine->GetWidth(), engine->GetHeight(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(backing.red, backing.green, backing.blue);
    glRecti(left, top, right, bottom);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();

    Print(x, y, "%s", strText);
}
