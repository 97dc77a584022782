// A fresh folder below the tests' own temporary folder, removed with its files; for tests that write
// small input files. Header-only, so that every test folder can use it without a library.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testx {

class TempFolder {
  public:
    // `tag` names the folder, so that one left by a crash says which test made it.
    explicit TempFolder(const std::string& tag = "test") {
        const char* base = std::getenv("TEST_TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp/") + "pellucor-" + tag + "-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr) {
            std::abort();
        }
        path = std::string(name.data()) + "/";
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes `bytes` to `name` below the folder, making the folders it names; returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path + name).parent_path());
        std::ofstream(path + name, std::ios::binary) << bytes;
        return path + name;
    }

    std::string path; // ends in '/'
};

} // namespace testx
