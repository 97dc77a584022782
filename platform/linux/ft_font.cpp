// GDI fonts and bitmap-font display lists over fontconfig and FreeType: font files and font memory
// registered as application fonts, fonts resolved by face name, weight and slant, one-bit glyphs
// compiled into lists. A registered file is read once, from the file its gate opened, and kept in
// memory: neither FreeType nor fontconfig opens its name again, so that a file swapped in meanwhile
// (a FIFO) is never read. Underline, strike-out, width, escapement and the precision flags are accepted
// but have no effect.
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
#include <fontconfig/fcfreetype.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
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

// A registered font's bytes, shared by the faces made from them.
using FontBytes = std::shared_ptr<const std::vector<unsigned char>>;

struct FontObject {
    FT_Face face = nullptr;
    FontBytes bytes; // of a registered font: the memory its face reads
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
    // Registered fonts in registration order: files by canonical path, with their counts; memory by
    // a name of its own. Their faces as fontconfig describes them, for matching beside the system's.
    struct Registered {
        std::string name;
        int count;
        int faces;
        FontBytes bytes;
        bool fromMemory;
    };
    std::vector<Registered> registered;
    FcFontSet* registeredFaces = nullptr;
    unsigned memoryFonts = 0;

    ~FontSystem() {
        if (registeredFaces) {
            FcFontSetDestroy(registeredFaces);
        }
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

// The bytes of the registered font that fontconfig's FC_FILE names; null for a system font's file.
FontBytes RegisteredBytes(const char* file) {
    for (const FontSystem::Registered& entry : System().registered) {
        if (entry.name == file) {
            return entry.bytes;
        }
    }
    return nullptr;
}

// fontconfig's best match for the request among the system's and the registered fonts; null, reported,
// for none.
FcPattern* MatchFont(int weight, bool italic, const char* faceName) {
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
    FcFontSet* sets[] = {FcConfigGetFonts(nullptr, FcSetSystem), System().registeredFaces};
    int setCount = 0;
    for (FcFontSet* set : sets) {
        if (set) {
            sets[setCount++] = set;
        }
    }
    FcPattern* match = setCount > 0 ? FcFontSetMatch(nullptr, sets, setCount, pattern, &result) : nullptr;
    FcPatternDestroy(pattern);
    if (!match) {
        ReportError("fontconfig", "No font matches \"%s\"", faceName ? faceName : "");
    }
    return match;
}

// The face of a match's file, from the registered bytes (kept in `bytes`) or from the file; null when it
// does not load.
FT_Face OpenFace(FT_Library library, FcPattern* match, FontBytes& bytes) {
    FcChar8* file = nullptr;
    int index = 0;
    FT_Face face = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        bytes = RegisteredBytes(reinterpret_cast<const char*>(file));
        const FT_Error error = bytes
                                   ? FT_New_Memory_Face(library, bytes->data(),
                                                        static_cast<FT_Long>(bytes->size()), index, &face)
                                   : FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face);
        if (error != 0) {
            face = nullptr;
        }
    }
    return face;
}

// A synthetic bold or oblique that the match asks for when no such face exists.
void TakeSynthesis(FcPattern* match, FontObject& font) {
    FcBool embolden = FcFalse;
    FcMatrix* fcMatrix = nullptr;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    font.embolden = embolden == FcTrue;
    // A synthetic oblique comes as a matrix.
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &fcMatrix) == FcResultMatch && fcMatrix) {
        font.matrix.xx = static_cast<FT_Fixed>(fcMatrix->xx * 0x10000);
        font.matrix.xy = static_cast<FT_Fixed>(fcMatrix->xy * 0x10000);
        font.matrix.yx = static_cast<FT_Fixed>(fcMatrix->yx * 0x10000);
        font.matrix.yy = static_cast<FT_Fixed>(fcMatrix->yy * 0x10000);
        font.transformed = font.matrix.xx != 0x10000 || font.matrix.xy != 0 || font.matrix.yx != 0 ||
                           font.matrix.yy != 0x10000;
    }
}

FontObject* MakeFont(int height, int weight, bool italic, const char* faceName) {
    FT_Library library = Library();
    if (!library) {
        return nullptr;
    }
    fontconfig::WaitUntilLoaded();
    FcPattern* match = MatchFont(weight, italic, faceName);
    if (!match) {
        return nullptr;
    }
    FontBytes bytes;
    FT_Face face = OpenFace(library, match, bytes);
    if (!face) {
        ReportError("FreeType", "Cannot load the font for \"%s\"", faceName ? faceName : "");
        FcPatternDestroy(match);
        return nullptr;
    }
    FontObject* font = new FontObject;
    font->face = face;
    font->bytes = std::move(bytes);
    TakeSynthesis(match, *font);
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

// The largest font file read: far above any real font (the text renderer's own gate says the same).
constexpr unsigned long long kMaxFontBytes = 256ull << 20;

// Reads a regular file of a bounded size whole, from the one open that checked it (which never blocks,
// so a FIFO or a device is turned down without waiting for a writer). False when it is no such file or
// cannot be read whole.
bool ReadFontFile(const std::string& path, std::vector<unsigned char>& bytes) {
    RegularFile file;
    if (!file.Open(path.c_str()) || file.Size() > kMaxFontBytes) {
        return false;
    }
    // One byte over, so that a file grown since it was opened is read to its end and told apart.
    bytes.resize(static_cast<size_t>(file.Size()) + 1);
    size_t got = 0;
    while (size_t part = file.ReadBytes(reinterpret_cast<char*>(bytes.data()) + got, bytes.size() - got)) {
        got += part;
    }
    bytes.resize(got);
    return !file.Failed();
}

// fontconfig's descriptions of every face of every registered font, made again after each change.
void DescribeRegisteredFaces() {
    fontconfig::WaitUntilLoaded();
    FontSystem& sys = System();
    if (sys.registeredFaces) {
        FcFontSetDestroy(sys.registeredFaces);
    }
    sys.registeredFaces = FcFontSetCreate();
    FT_Library library = Library();
    for (const FontSystem::Registered& entry : sys.registered) {
        for (int i = 0; library && sys.registeredFaces && i < entry.faces; ++i) {
            FT_Face face = nullptr;
            if (FT_New_Memory_Face(library, entry.bytes->data(), static_cast<FT_Long>(entry.bytes->size()), i,
                                   &face) != 0) {
                continue;
            }
            const FcChar8* name = reinterpret_cast<const FcChar8*>(entry.name.c_str());
            FcPattern* pattern = FcFreeTypeQueryFace(face, name, static_cast<unsigned>(i), nullptr);
            if (pattern && !FcFontSetAdd(sys.registeredFaces, pattern)) {
                FcPatternDestroy(pattern);
            }
            FT_Done_Face(face);
        }
    }
}

// Registers bytes under `name`; the number of faces they hold, 0 when they hold no font.
int Register(const std::string& name, std::vector<unsigned char>&& bytes, bool fromMemory) {
    FT_Library library = Library();
    FT_Face face = nullptr;
    if (!library || bytes.empty() ||
        FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), -1, &face) != 0) {
        return 0;
    }
    const int faces = static_cast<int>(face->num_faces);
    FT_Done_Face(face);
    if (faces <= 0) {
        return 0;
    }
    auto shared = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
    System().registered.push_back({name, 1, faces, std::move(shared), fromMemory});
    DescribeRegisteredFaces();
    return faces;
}

void Unregister(std::vector<FontSystem::Registered>::iterator entry) {
    System().registered.erase(entry);
    DescribeRegisteredFaces();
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
    for (auto& entry : System().registered) {
        if (!entry.fromMemory && entry.name == path) {
            ++entry.count;
            return entry.faces;
        }
    }
    std::vector<unsigned char> bytes;
    if (!ReadFontFile(path, bytes)) {
        return 0;
    }
    return Register(path, std::move(bytes), false);
}

BOOL RemoveFontResourceA(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        return FALSE;
    }
    std::string path = CanonicalPath(fileName);
    auto& registered = System().registered;
    for (auto it = registered.begin(); it != registered.end(); ++it) {
        if (it->fromMemory || it->name != path) {
            continue;
        }
        if (--it->count == 0) {
            Unregister(it);
        }
        return TRUE;
    }
    return FALSE;
}

HANDLE AddFontMemResourceEx(PVOID data, DWORD size, PVOID, DWORD* fonts) {
    if (!data || size == 0 || !fonts) {
        return nullptr;
    }
    const unsigned char* begin = static_cast<const unsigned char*>(data);
    FontSystem& sys = System();
    // A name no file has, so that fontconfig's matches tell it apart.
    const std::string name = "memory font " + std::to_string(++sys.memoryFonts);
    const int faces = Register(name, std::vector<unsigned char>(begin, begin + size), true);
    if (faces <= 0) {
        return nullptr;
    }
    *fonts = static_cast<DWORD>(faces);
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(sys.memoryFonts));
}

BOOL RemoveFontMemResourceEx(HANDLE font) {
    const std::string name = "memory font " + std::to_string(reinterpret_cast<uintptr_t>(font));
    auto& registered = System().registered;
    for (auto it = registered.begin(); it != registered.end(); ++it) {
        if (it->fromMemory && it->name == name) {
            Unregister(it);
            return TRUE;
        }
    }
    return FALSE;
}

std::vector<std::string> x11RegisteredFonts() {
    std::vector<std::string> files;
    for (const FontSystem::Registered& entry : System().registered) {
        files.push_back(entry.name);
    }
    return files;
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
