// Loads every case of load_cases.h from a file, with Load and with the stdio reading, then random files
// made of the format's tokens, which both readings must load alike, and checks that the file reader
// notices a file cut or grown between two reads; prints each mismatch and exits 1 if there was one.
// Cross-built, so that the Windows build runs the table, the agreement and the reader's checks as well.
#include "load_cases.h"
#include "model_difference.h"

#include "model/obj_model.h"
#include "platform/regular_file.h"
#include "tests/support/obj_stdio_reading.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const char* const kPath = "model_check.obj";

bool Write(const std::string& text) {
    FILE* out = std::fopen(kPath, "wb");
    if (out == nullptr) {
        std::perror(kPath);
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written;
}

bool LoadThroughStdio(StdioObjModel& model) {
    FILE* in = OpenAsText(kPath);
    if (in == nullptr) {
        std::perror(kPath);
        return false;
    }
    model.LoadStream(in);
    std::fclose(in);
    return true;
}

// Face and vertex lines with the numbers and forms where C libraries are known to differ.
std::string RandomModel(uint32_t& seed) {
    static const char* const tokens[] = {
        "v ",
        "vt ",
        "vn ",
        "f ",
        "\n",
        "\n",
        " ",
        " ",
        "\t",
        "\r\n",
        "/",
        "//",
        "1",
        "2",
        "3",
        "-1",
        "-2",
        "+3",
        "0",
        "007",
        "0.5",
        "-1e-3",
        "12.345",
        "1e",
        "2E+",
        ".5",
        "5.",
        "1.5.5",
        "-0",
        "#",
        "x",
        "4294967297",
        "2147483648",
        "-2147483649",
        "99999999999999999999",
        "1e39",
        "1e-50",
        "3.4028235e38",
        "0.1e1",
        "123456789012345678901234567890",
    };
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::string text;
    const uint32_t count = 20 + next() % 200;
    for (uint32_t i = 0; i < count; ++i) {
        text += tokens[next() % (sizeof tokens / sizeof tokens[0])];
    }
    return text;
}

// The reader's end after the file was cut (to 100 bytes, or to half its size) or grown by 8 between its
// first and second read: the count is of the file's own bytes, CRs included.
int SizeChangeMismatches() {
    const struct {
        const char* line;
        bool cut;
        bool half;
        const char* error;
    } cases[] = {
        {"v 1 2 3\n", true, false, "The file shrank while it was read after 65536 bytes"},
        {"v 1 2 3\n", false, false, "The file grew while it was read after 800008 bytes"},
        {"v 1 2 3\r\n", true, true, "The file shrank while it was read after 450000 bytes"},
    };
    int failures = 0;
    for (const auto& c : cases) {
        std::string text;
        for (int i = 0; i < 100000; ++i) {
            text += c.line;
        }
        if (!Write(text)) {
            return 1;
        }
        RegularFile file;
        static char buffer[65536];
        std::size_t first = file.Open(kPath) ? file.Read(buffer, sizeof buffer) : 0;
        std::error_code error;
        if (c.cut) {
            std::filesystem::resize_file(kPath, c.half ? text.size() / 2 : 100, error);
        } else if (FILE* out = std::fopen(kPath, "ab")) {
            std::fputs("v 1 2 3\n", out);
            std::fclose(out);
        }
        while (file.Read(buffer, sizeof buffer) > 0) {
        }
        if (first == 0 || error || !file.Failed() || std::string(file.Error()) != c.error) {
            std::fprintf(stderr, "reader, file %s: first read %zu, error \"%s\", wanted \"%s\"\n",
                         c.cut ? "cut" : "grown", first, file.Error(), c.error);
            ++failures;
        }
    }
    return failures;
}

} // namespace

int main() {
    int failures = SizeChangeMismatches();
    for (const loadcases::Case& c : loadcases::Cases()) {
        if (!Write(c.text)) {
            return 1;
        }
        ObjModel loaded;
        std::string problem = loaded.Load(kPath) ? loadcases::Mismatch(c, loaded) : "Load failed";
        StdioObjModel streamed;
        if (!LoadThroughStdio(streamed)) {
            return 1;
        }
        std::string streamProblem = loadcases::Mismatch(c, streamed);
        if (!problem.empty() || !streamProblem.empty()) {
            std::fprintf(stderr, "%s: Load: %s; stdio: %s\n", c.what,
                         problem.empty() ? "ok" : problem.c_str(),
                         streamProblem.empty() ? "ok" : streamProblem.c_str());
            ++failures;
        }
    }
    uint32_t seed = 20261222;
    const int randomFiles = 3000;
    for (int i = 0; i < randomFiles; ++i) {
        const std::string text = RandomModel(seed);
        if (!Write(text)) {
            return 1;
        }
        // Every other file with normals read.
        const bool normals = i % 2 == 1;
        ObjModel loaded;
        loaded.SetReadNormals(normals);
        StdioObjModel streamed;
        streamed.SetReadNormals(normals);
        if (!loaded.Load(kPath) || !LoadThroughStdio(streamed)) {
            std::fprintf(stderr, "random file %d: Load failed\n", i);
            ++failures;
            continue;
        }
        std::string difference = modeltest::Difference(loaded, streamed);
        if (!difference.empty()) {
            std::fprintf(stderr, "random file %d%s: %s\n", i, normals ? " with normals" : "",
                         difference.c_str());
            ++failures;
        }
    }
    std::remove(kPath);
    std::printf("%d mismatches\n", failures);
    return failures == 0 ? 0 : 1;
}
