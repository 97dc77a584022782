// What the model tests share: the record-by-record comparison of two models, a temporary model file,
// and the stdio reading of bytes in memory.
#pragma once

#include "check/model_difference.h"
#include "model/obj_model.h"
#include "tests/support/obj_stdio_reading.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace modeltest {

// A file for the length of one load.
class TempFile {
  public:
    explicit TempFile(const std::string& content) {
        char name[] = "/tmp/pellucor-model-test-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) {
            std::perror("mkstemp");
            std::abort();
        }
        path = name;
        FILE* file = fdopen(fd, "wb");
        if (std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
            std::perror(name);
            std::abort();
        }
        std::fclose(file);
    }
    ~TempFile() { std::remove(path.c_str()); }
    const char* Path() const { return path.c_str(); }

  private:
    std::string path;
};

// Reads the bytes, as text mode gives them, through a real stdio stream over memory.
inline void LoadThroughStream(StdioObjModel& model, const void* data, size_t size) {
    static char none[1];
    std::string text = TextModeBytes(std::string(static_cast<const char*>(data), size));
    FILE* file = text.empty() ? fmemopen(none, 0, "r") : fmemopen(text.data(), text.size(), "r");
    if (file == nullptr) {
        std::perror("fmemopen");
        std::abort();
    }
    model.LoadStream(file);
    std::fclose(file);
}

} // namespace modeltest
