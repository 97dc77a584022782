// Stands in for the model file in obj_model_count_test: whatever the name, it holds 2^31 + 100 face
// lines "f#\n", made as they are read, so that a load counts past the range of int without a 6 GB file.
#include "platform/regular_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr uint64_t kLines = (uint64_t{1} << 31) + 100;
const std::string kLine = "f#\n";
uint64_t offset = 0;

} // namespace

RegularFile::~RegularFile() {}

void RegularFile::Fail(const char*) {}

bool RegularFile::Open(const char*) {
    offset = 0;
    return true;
}

std::size_t RegularFile::Read(char* buffer, std::size_t size) {
    static const std::string pattern = [] {
        std::string text;
        for (int i = 0; i < 100000; ++i) {
            text += kLine;
        }
        return text;
    }();
    const uint64_t total = kLines * kLine.size();
    std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(total - offset, size));
    for (std::size_t done = 0; done < n;) {
        const std::size_t phase = static_cast<std::size_t>((offset + done) % kLine.size());
        const std::size_t piece = std::min(n - done, pattern.size() - phase);
        std::memcpy(buffer + done, pattern.data() + phase, piece);
        done += piece;
    }
    offset += n;
    return n;
}
