// The resource table and class registry of the X11 layer, and the icon file: the committed file is
// the generator's output, and its decoder stays inside any damaged copy.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/linux/resources.h"
#include "tests/support/x_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Tries the layer's string, icon, cursor and class calls, then the icon file and its decoder.
// `ReadFile` loads a whole file, for the comparison with the generator's output and as the source
// of the damaged copies. It gives an empty vector for a file it cannot open, which is why the
// tests check for emptiness before relying on the bytes. `WellFormed` judges what the decoder
// returns by walking the pictures by their own stated sizes, so that one answer is enough for each
// damaged copy.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Resources, LoadStringCopiesWithinTheBuffer) {
    struct Case {
        UINT id;
        int size;
        const char* text;
    };
    // The size counts the terminator: with 4 the text "Pellucor" is cut to "Pel" and the result is
    // 3, and with 1 only the terminator fits. The unknown id 999 gives an empty text and 0.
    const Case cases[] = {
        {103, 100, "Pellucor"}, {109, 100, "PELLUCOR"}, {103, 4, "Pel"}, {103, 1, ""}, {999, 100, ""},
    };
    for (const Case& c : cases) {
        char buffer[100];
        // The filling makes a stray write visible: for size 4 the terminator is at index 3 and
        // index 4 must still hold 'x'.
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        EXPECT_EQ(LoadStringA(nullptr, c.id, buffer, c.size), static_cast<int>(std::strlen(c.text))) << c.id;
        EXPECT_STREQ(buffer, c.text);
        // Size 100 is the whole array, so there is no byte after it to look at.
        if (c.size < 100) {
            EXPECT_EQ(buffer[c.size], 'x') << "nothing written past the given size";
        }
    }
    char untouched[4] = "abc";
    // With no room at all not even a terminator may be written.
    EXPECT_EQ(LoadStringA(nullptr, 103, untouched, 0), 0);
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(LoadStringA(nullptr, 103, nullptr, 100), 0);

    EXPECT_NE(LoadIconA(nullptr, MAKEINTRESOURCEA(107)), nullptr);
    EXPECT_NE(LoadIconA(nullptr, MAKEINTRESOURCEA(108)), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
}

// Gives the classes below a procedure that is not null; registration is all they are used for, and
// no window is created from them here.
LRESULT CALLBACK Ignore(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(Resources, ClassRegistrationRefusesBadAndDuplicateClasses) {
    WNDCLASSEXA wcex = {};
    wcex.cbSize = sizeof(wcex);
    wcex.lpfnWndProc = Ignore;
    wcex.lpszClassName = "RESOURCESTEST";
    ATOM atom = RegisterClassExA(&wcex);
    EXPECT_NE(atom, 0);
    EXPECT_EQ(RegisterClassExA(&wcex), 0) << "a second class of that name";
    wcex.lpszClassName = "resourcestest";
    EXPECT_EQ(RegisterClassExA(&wcex), 0) << "class names ignore case";

    // A copy with a name not yet taken, so that each refusal below comes from the field being
    // spoilt and not from a duplicate name.
    WNDCLASSEXA bad = wcex;
    bad.lpszClassName = "RESOURCESTEST2";
    bad.cbSize = 40;
    EXPECT_EQ(RegisterClassExA(&bad), 0);
    // The right size is put back first, which leaves the null procedure as the only thing wrong.
    bad.cbSize = sizeof(bad);
    bad.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClassExA(&bad), 0);
    EXPECT_EQ(RegisterClassExA(nullptr), 0);
}

TEST(Resources, TheCommittedIconFileIsTheGeneratorsOutput) {
    testx::TempDir dir;
    std::string fresh = dir.path() + "/pellucor.ico";
    ASSERT_EQ(std::system((std::string(MAKE_ICONS) + " " + fresh).c_str()), 0);
    std::vector<unsigned char> committed = ReadFile(ICON_FILE);
    // Two unreadable files would both read as empty and compare equal; this check rules that out.
    EXPECT_FALSE(committed.empty());
    EXPECT_TRUE(ReadFile(fresh) == committed) << "run make_icons to refresh resources/pellucor.ico";
}

// Walks a decoded payload: each picture is width, height and width x height pixels.
bool WellFormed(const std::vector<unsigned long>& payload, size_t* pictures) {
    size_t at = 0;
    *pictures = 0;
    while (at < payload.size()) {
        // `at` is below the size here, so the subtraction cannot wrap. A lone trailing item cannot
        // hold both width and height.
        if (payload.size() - at < 2) {
            return false;
        }
        size_t count = payload[at] * payload[at + 1];
        // The check above guarantees two items, so taking 2 off the rest cannot wrap either. A
        // picture without width or height is refused too.
        if (payload[at] == 0 || payload[at + 1] == 0 || payload.size() - at - 2 < count) {
            return false;
        }
        // A 32 x 32 picture takes 2 + 1024 = 1026 items, and the next one starts right after it.
        at += 2 + count;
        ++*pictures;
    }
    // An empty payload passes with no pictures, so the decoder may answer damage by returning
    // nothing.
    return true;
}

TEST(Resources, TheIconDecoderStaysInsideDamagedFiles) {
    std::vector<unsigned char> file = ReadFile(ICON_FILE);
    ASSERT_FALSE(file.empty());
    size_t pictures = 0;
    std::vector<unsigned long> whole = res::DecodeIconFile(file.data(), file.size());
    ASSERT_TRUE(WellFormed(whole, &pictures));
    EXPECT_EQ(pictures, 3u) << "the bitmaps of 32, 16 and 48 px; the PNG one is skipped";
    EXPECT_EQ(whole, res::IconProperty(107)) << "the program embeds the same file";
    EXPECT_EQ(whole, res::IconProperty(108));
    EXPECT_TRUE(res::IconProperty(1).empty());

    // Every truncation, in a buffer of exactly that size so that a read past it is caught.
    for (size_t size = 0; size < file.size(); ++size) {
        std::vector<unsigned char> cut(file.begin(), file.begin() + size);
        EXPECT_TRUE(WellFormed(res::DecodeIconFile(cut.data(), cut.size()), &pictures)) << size;
    }
    // Every byte of the directory and of each image's header set to extremes.
    const size_t count = file[4] | file[5] << 8;
    std::vector<size_t> positions;
    // A header of 6 bytes and then 16 for each image: four images would give positions 0 to 69.
    for (size_t i = 0; i < 6 + 16 * count; ++i) {
        positions.push_back(i);
    }
    for (size_t e = 0; e < count; ++e) {
        // An entry keeps its image's offset in the file at its byte 12, so for the second entry
        // `at` is 6 + 16 + 12 = 34. Three of the offset's bytes are read, enough for a file below
        // 16 MB.
        const size_t at = 6 + 16 * e + 12;
        const size_t offset = file[at] | file[at + 1] << 8 | file[at + 2] << 16;
        for (size_t i = offset; i < offset + 40 && i < file.size(); ++i) {
            positions.push_back(i);
        }
    }
    for (size_t i : positions) {
        // As the top byte of a signed field, 0x7F makes a huge positive number and 0xFF a negative
        // one; 0x00 clears sizes and counts.
        for (unsigned char value : {0x00, 0x7F, 0xFF}) {
            // A fresh copy each time, so that only one byte is wrong in each decoding.
            std::vector<unsigned char> damaged = file;
            damaged[i] = value;
            EXPECT_TRUE(WellFormed(res::DecodeIconFile(damaged.data(), damaged.size()), &pictures)) << i;
        }
    }
    EXPECT_TRUE(res::DecodeIconFile(nullptr, 100).empty());
}

} // namespace
