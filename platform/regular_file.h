// Opens and reads a data file such as the model: only a regular file, read in chunks so that memory stays
// bounded whatever the file's size or kind. One source per system (linux/posix_file.cpp,
// windows/win32_file.cpp), picked by CMake, under one reading of line ends here: both read every byte of
// the file (a Ctrl-Z too), each CR LF as LF, count the file's own bytes, and give the same texts for
// the same causes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

class RegularFile {
  public:
    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // False when the file cannot be opened or is not a regular file; Error() then says why. Opening
    // never blocks, so a FIFO or a device is turned down without waiting for a writer.
    bool Open(const char* fileName);
    // Up to `size` bytes, each CR LF as LF; 0 at the end of the file, and from then on. A read error, or
    // a size at the end other than the size at opening, ends the file too: Failed() then holds and
    // Error() says why and after how many of the file's bytes.
    std::size_t Read(char* buffer, std::size_t size);
    // The file's bytes read so far, each CR of a CR LF counted.
    unsigned long long BytesRead() const { return delivered; }
    // Up to `size` of the file's bytes as they are, for a file that is not text (a font): the end and
    // errors as with Read. A file is read one way or the other, not both.
    std::size_t ReadBytes(char* buffer, std::size_t size) { return ReadRaw(buffer, size); }

    // The size the file had when it was opened.
    unsigned long long Size() const { return size; }
    bool Failed() const { return failed; }
    const char* Error() const { return error; }

  private:
    // The system's read of the file's bytes as they are; 0 at the end, which it checks, or on an error,
    // which it reports; `ended` from then on.
    std::size_t ReadRaw(char* buffer, std::size_t size);
    // The texts of a failure, alike on every system.
    void Fail(const char* reason) { std::snprintf(error, sizeof error, "%s", reason); }
    void FailAfterRead(const char* reason) {
        failed = true;
        std::snprintf(error, sizeof error, "%s after %llu bytes", reason, delivered);
    }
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
    // A byte read after a CR that was not a LF, when there was no room for it.
    int held = -1;
    char error[96] = {};
};

// A CR at the end of what was read needs the byte after it: a LF is taken with it, anything else is
// held for the next read.
inline std::size_t RegularFile::Read(char* buffer, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::size_t got = 0;
    if (held >= 0) {
        buffer[got++] = static_cast<char>(held);
        held = -1;
    }
    if (got < size) {
        got += ReadRaw(buffer + got, size - got);
    }
    if (got == 0) {
        return 0;
    }
    // Most files hold no CR: nothing moves until the first one.
    const void* cr = std::memchr(buffer, '\r', got - 1);
    std::size_t kept =
        cr == nullptr ? got - 1 : static_cast<std::size_t>(static_cast<const char*>(cr) - buffer);
    for (std::size_t i = kept; i + 1 < got; ++i) {
        if (buffer[i] != '\r' || buffer[i + 1] != '\n') {
            buffer[kept++] = buffer[i];
        }
    }
    char last = buffer[got - 1];
    char after = 0;
    if (last == '\r' && ReadRaw(&after, 1) == 1) {
        if (after == '\n') {
            last = '\n';
        } else {
            held = static_cast<unsigned char>(after);
        }
    }
    buffer[kept++] = last;
    return kept;
}
