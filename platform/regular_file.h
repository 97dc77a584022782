// Opens and reads a data file such as the model: only a regular file, read in chunks so that memory stays
// bounded whatever the file's size or kind. One source per system (linux/posix_file.cpp,
// windows/win32_file.cpp), picked by CMake; both read the bytes the Windows C runtime's text mode delivers
// (each CR LF as LF) and give the same texts for the same causes.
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
    // Up to `size` bytes; 0 at the end of the file, and from then on. A read error, or a size at the end
    // other than the size at opening, ends the file too: Failed() then holds and Error() says why and
    // after how many bytes.
    std::size_t Read(char* buffer, std::size_t size);

    // The size the file had when it was opened.
    unsigned long long Size() const { return size; }
    bool Failed() const { return failed; }
    const char* Error() const { return error; }

  private:
    void Fail(const char* reason);
    void FailAfterRead(const char* reason);
    // At the end: whether the file kept its size.
    void CheckSizeAtEnd();
    // The same check on the size the system reports now, alike on every system.
    void CompareSize(unsigned long long now) {
        if (now < size) {
            FailAfterRead("The file shrank while it was read");
        } else if (now > size) {
            FailAfterRead("The file grew while it was read");
        }
    }

    int fd = -1;
    bool ended = false;
    bool failed = false;
    unsigned long long size = 0;
    unsigned long long delivered = 0;
    char error[96] = {};
};
