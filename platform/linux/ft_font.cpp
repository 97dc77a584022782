// GDI fonts and bitmap-font display lists over fontconfig and FreeType: font files registered as
// application fonts, fonts resolved by face name, weight and slant, one-bit glyphs compiled into lists.
// Underline, strike-out, width, escapement and the precision flags are accepted but have no effect.
#include "platform/font_bitmaps.h"
#include "platform/linux/fontconfig_loading.h"
#include "platform/regular_file.h"
#include "platform/report_error.h"
#include "platform/linux/x11_internal.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <array>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Windows-1252 bytes 0x80-0x9F; 0 marks the five unassigned bytes, which no font has a glyph for.
constexpr char32_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The font's glyph index for an ANSI character code; 0 (the missing glyph) when it has none.
FT_UInt GlyphIndexOf(FT_Face face, unsigned code) {
    if (code > 0xFF) {
        return 0;
    }
    char32_t ch = code;
    if (code >= 0x80 && code <= 0x9F) {
        ch = cp1252High[code - 0x80];
        if (ch == 0) {
            return 0;
        }
    }
    return FT_Get_Char_Index(face, ch);
}

struct FontObject {
    FT_Face face = nullptr;
    bool embolden = false;
    bool transformed = false;
    FT_Matrix matrix = {0x10000, 0, 0, 0x10000};
    int selections = 0;                 // device contexts that have it selected
    std::array<int, 256> advances = {}; // cached advance widths, -1 until measured
};

struct FontSystem {
    FT_Library library = nullptr;
    bool libraryFailed = false;
    std::unordered_set<FontObject*> fonts;
    FontObject* defaultFont = nullptr;
    bool defaultFailed = false;
    // Registered files by canonical path, in registration order, with their counts.
    std::vector<std::pair<std::string, int>> registered;

    ~FontSystem() {
        for (FontObject* font : fonts) {
            if (font->face) {
                FT_Done_Face(font->face);
            }
            delete font;
        }
        if (library) {
            FT_Done_FreeType(library);
        }
    }
};

FontSystem& System() {
    static FontSystem system;
    return system;
}

FT_Library Library() {
    FontSystem& sys = System();
    if (!sys.library && !sys.libraryFailed) {
        if (FT_Init_FreeType(&sys.library) != 0) {
            sys.library = nullptr;
            sys.libraryFailed = true;
            ReportError("FreeType", "Failed to initialise");
        }
    }
    return sys.library;
}

FontObject* FromHandle(HGDIOBJ object) {
    FontObject* font = reinterpret_cast<FontObject*>(object);
    return System().fonts.count(font) ? font : nullptr;
}

HGDIOBJ ToHandle(FontObject* font) {
    return reinterpret_cast<HGDIOBJ>(font);
}

// GDI sizes: a negative height is the em height; a positive one the cell height (ascent + descent).
void SetSize(FT_Face face, int height) {
    if (!FT_IS_SCALABLE(face)) {
        if (face->num_fixed_sizes > 0) {
            int want = height < 0 ? -height : height;
            int best = 0;
            for (int i = 1; i < face->num_fixed_sizes; ++i) {
                if (std::abs(face->available_sizes[i].height - want) <
                    std::abs(face->available_sizes[best].height - want)) {
                    best = i;
                }
            }
            FT_Select_Size(face, best);
        }
        return;
    }
    long em = 0;
    if (height < 0) {
        em = -static_cast<long>(height);
    } else {
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        long cell = os2 ? static_cast<long>(os2->usWinAscent) + os2->usWinDescent
                        : static_cast<long>(face->ascender) - face->descender;
        if (cell <= 0) {
            cell = face->units_per_EM;
        }
        em = (static_cast<long>(height) * face->units_per_EM + cell / 2) / cell;
    }
    if (em < 1) {
        em = 1;
    }
    if (em > 0xFFFF) {
        em = 0xFFFF;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
}

FontObject* MakeFont(int height, int weight, bool italic, const char* faceName) {
    FT_Library library = Library();
    if (!library) {
        return nullptr;
    }
    fontconfig::WaitUntilLoaded();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) {
        return nullptr;
    }
    if (faceName && *faceName) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName));
    }
    // FW_DONTCARE (0) asks for the regular weight, as GDI does.
    int openTypeWeight = weight <= 0 ? FW_NORMAL : weight > 1000 ? 1000 : weight;
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(openTypeWeight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        ReportError("fontconfig", "No font matches \"%s\"", faceName ? faceName : "");
        return nullptr;
    }

    FcChar8* file = nullptr;
    int index = 0;
    FcBool embolden = FcFalse;
    FcMatrix* fcMatrix = nullptr;
    FT_Face face = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0) {
            face = nullptr;
        }
    }
    if (!face) {
        ReportError("FreeType", "Cannot load the font for \"%s\"", faceName ? faceName : "");
        FcPatternDestroy(match);
        return nullptr;
    }
    FontObject* font = new FontObject;
    font->face = face;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    font->embolden = embolden == FcTrue;
    // A synthetic oblique comes as a matrix when no italic face exists.
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &fcMatrix) == FcResultMatch && fcMatrix) {
        font->matrix.xx = static_cast<FT_Fixed>(fcMatrix->xx * 0x10000);
        font->matrix.xy = static_cast<FT_Fixed>(fcMatrix->xy * 0x10000);
        font->matrix.yx = static_cast<FT_Fixed>(fcMatrix->yx * 0x10000);
        font->matrix.yy = static_cast<FT_Fixed>(fcMatrix->yy * 0x10000);
        font->transformed = font->matrix.xx != 0x10000 || font->matrix.xy != 0 || font->matrix.yx != 0 ||
                            font->matrix.yy != 0x10000;
    }
    FcPatternDestroy(match);
    SetSize(face, height);
    font->advances.fill(-1);
    System().fonts.insert(font);
    return font;
}

// The DC's own font until something else is selected: the default sans face, 16 pixels from top to bottom.
FontObject* DefaultFont() {
    FontSystem& sys = System();
    if (!sys.defaultFont && !sys.defaultFailed) {
        sys.defaultFont = MakeFont(16, FW_NORMAL, false, "sans-serif");
        sys.defaultFailed = sys.defaultFont == nullptr;
    }
    return sys.defaultFont;
}

FontObject* SelectedFont(HDC dc) {
    return dc->font ? FromHandle(dc->font) : DefaultFont();
}

// Loads one glyph, one-bit hinted as GDI draws non-antialiased text; the slot then holds its metrics.
bool LoadGlyph(FontObject* font, unsigned code, bool render) {
    FT_Face face = font->face;
    FT_Set_Transform(face, font->transformed ? &font->matrix : nullptr, nullptr);
    if (FT_Load_Glyph(face, GlyphIndexOf(face, code), FT_LOAD_TARGET_MONO) != 0) {
        return false;
    }
    if (font->embolden) {
        FT_GlyphSlot_Embolden(face->glyph);
    }
    if (render && face->glyph->format != FT_GLYPH_FORMAT_BITMAP) {
        return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0;
    }
    return true;
}

int AdvanceOf(FontObject* font, unsigned code) {
    if (!font->face) {
        return 0;
    }
    if (code <= 0xFF && font->advances[code] >= 0) {
        return font->advances[code];
    }
    int advance =
        LoadGlyph(font, code, false) ? static_cast<int>((font->face->glyph->advance.x + 32) >> 6) : 0;
    if (code <= 0xFF) {
        font->advances[code] = advance;
    }
    return advance;
}

// Compiles the current glyph as one glBitmap, baseline origin at the raster position.
void CompileGlyph(FontObject* font, unsigned code, std::vector<GLubyte>& bits) {
    if (!font->face || !LoadGlyph(font, code, true)) {
        glBitmap(0, 0, 0, 0, 0, 0, nullptr);
        return;
    }
    FT_GlyphSlot slot = font->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // Widths are asked for right after the lists are built: the loaded glyph already has them.
    if (code <= 0xFF) {
        font->advances[code] = advance;
    }
    GLfloat xmove = static_cast<GLfloat>(advance);
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
        glBitmap(0, 0, 0, 0, xmove, 0, nullptr);
        return;
    }
    const unsigned width = bitmap.width;
    const unsigned rows = bitmap.rows;
    const unsigned stride = (width + 7) / 8;
    const unsigned pitch = static_cast<unsigned>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
    bits.assign(static_cast<size_t>(stride) * rows, 0);
    // FreeType rows run top-down (for a positive pitch); glBitmap wants them bottom-up.
    for (unsigned row = 0; row < rows; ++row) {
        unsigned sourceRow = bitmap.pitch >= 0 ? row : rows - 1 - row;
        const unsigned char* source = bitmap.buffer + static_cast<size_t>(sourceRow) * pitch;
        GLubyte* target = &bits[static_cast<size_t>(rows - 1 - row) * stride];
        for (unsigned byte = 0; byte < stride; ++byte) {
            target[byte] = source[byte];
        }
    }
    glBitmap(static_cast<GLsizei>(width), static_cast<GLsizei>(rows),
             static_cast<GLfloat>(-slot->bitmap_left),
             static_cast<GLfloat>(static_cast<int>(rows) - slot->bitmap_top), xmove, 0, bits.data());
}

std::string CanonicalPath(const char* fileName) {
    char* resolved = realpath(fileName, nullptr);
    if (!resolved) {
        return std::string();
    }
    std::string path(resolved);
    std::free(resolved);
    return path;
}

int CountFaces(const std::string& path) {
    FT_Library library = Library();
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, path.c_str(), -1, &face) != 0) {
        return 0;
    }
    int count = static_cast<int>(face->num_faces);
    FT_Done_Face(face);
    return count;
}

} // namespace

int AddFontResourceA(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        return 0;
    }
    std::string path = CanonicalPath(fileName);
    if (path.empty()) {
        return 0;
    }
    // FreeType opens the file blocking: a FIFO would hold the program until a writer came.
    RegularFile file;
    if (!file.Open(path.c_str())) {
        return 0;
    }
    int faces = CountFaces(path);
    if (faces <= 0) {
        return 0;
    }
    auto& registered = System().registered;
    for (auto& entry : registered) {
        if (entry.first == path) {
            ++entry.second;
            return faces;
        }
    }
    fontconfig::WaitUntilLoaded();
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()))) {
        ReportError("fontconfig", "Cannot add the font file %s", path.c_str());
        return 0;
    }
    registered.emplace_back(path, 1);
    return faces;
}

BOOL RemoveFontResourceA(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        return FALSE;
    }
    std::string path = CanonicalPath(fileName);
    auto& registered = System().registered;
    for (auto it = registered.begin(); it != registered.end(); ++it) {
        if (it->first != path) {
            continue;
        }
        if (--it->second > 0) {
            return TRUE;
        }
        registered.erase(it);
        // fontconfig can only clear all application fonts, so the others are added again.
        fontconfig::WaitUntilLoaded();
        FcConfigAppFontClear(nullptr);
        for (const auto& entry : registered) {
            FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(entry.first.c_str()));
        }
        return TRUE;
    }
    return FALSE;
}

HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD,
                  DWORD, DWORD, LPCSTR faceName) {
    return ToHandle(MakeFont(height, weight, italic != 0, faceName));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    FontObject* font = FromHandle(object);
    if (!dc || !font) {
        return nullptr;
    }
    FontObject* previous = SelectedFont(dc);
    FontSystem& sys = System();
    if (previous && previous != sys.defaultFont) {
        --previous->selections;
    }
    if (font == sys.defaultFont) {
        dc->font = nullptr;
    } else {
        ++font->selections;
        dc->font = object;
    }
    return ToHandle(previous);
}

BOOL DeleteObject(HGDIOBJ object) {
    FontObject* font = FromHandle(object);
    if (!font) {
        return FALSE;
    }
    FontSystem& sys = System();
    // The default font is a stock object: deleting it is harmless and does nothing.
    if (font == sys.defaultFont) {
        return TRUE;
    }
    if (font->selections > 0) {
        return FALSE;
    }
    sys.fonts.erase(font);
    if (font->face) {
        FT_Done_Face(font->face);
    }
    delete font;
    return TRUE;
}

BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, LPINT widths) {
    if (!dc || !widths || last < first) {
        return FALSE;
    }
    FontObject* font = SelectedFont(dc);
    if (!font) {
        return FALSE;
    }
    for (UINT code = first;; ++code) {
        widths[code - first] = AdvanceOf(font, code);
        if (code == last) {
            break;
        }
    }
    return TRUE;
}

bool CompleteFontBitmaps(HDC dc, DWORD first, DWORD count, DWORD, int* advances) {
    // Our lists move the pen by the character widths, empty glyphs included: nothing to mend.
    return count > 0 && GetCharWidth32A(dc, first, first + count - 1, advances);
}

BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD listBase) {
    if (!dc || !glXGetCurrentContext()) {
        return FALSE;
    }
    FontObject* font = SelectedFont(dc);
    if (!font) {
        return FALSE;
    }
    const GLenum unpackNames[] = {GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST,   GL_UNPACK_ROW_LENGTH,
                                  GL_UNPACK_SKIP_ROWS,  GL_UNPACK_SKIP_PIXELS, GL_UNPACK_ALIGNMENT};
    GLint saved[6];
    for (int i = 0; i < 6; ++i) {
        glGetIntegerv(unpackNames[i], &saved[i]);
    }
    const GLint compileValues[6] = {GL_FALSE, GL_FALSE, 0, 0, 0, 1};
    for (int i = 0; i < 6; ++i) {
        glPixelStorei(unpackNames[i], compileValues[i]);
    }
    std::vector<GLubyte> bits;
    for (DWORD k = 0; k < count; ++k) {
        glNewList(listBase + k, GL_COMPILE);
        CompileGlyph(font, first + k, bits);
        glEndList();
    }
    for (int i = 0; i < 6; ++i) {
        glPixelStorei(unpackNames[i], saved[i]);
    }
    return TRUE;
}
