// Opens and reads a data file such as the model: only a regular file, read in chunks so that memory stays
// bounded whatever the file's size or kind. One source per system (posix_file.cpp, win32_file.cpp), picked
// by CMake; both read the bytes fopen's mode "r" would deliver.
#pragma once

#include <cstddef>

class RegularFile {
  public:
    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // False when the file cannot be opened or is not a regular file; Error() then says why. Opening
    // never blocks, so a FIFO or a device is turned down without waiting for a writer.
    bool Open(const char* fileName);
    // Up to `size` bytes; 0 at the end of the file or on a read error.
    std::size_t Read(char* buffer, std::size_t size);

    const char* Error() const { return error; }

  private:
    void Fail(const char* reason);

    int fd = -1;
    char error[96] = {};
};
