// A hostile user's rename loop: a file swapped for a FIFO and back as fast as a thread can, so that a
// program that checks the name and then opens it again may find the FIFO and wait for a writer for
// good. Both are hard links of two files that stay, so that such a reader can always be let go.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace testx {

class FifoSwapper {
  public:
    // Starts swapping `path`, a regular file, with a FIFO of its folder; the file is back when the
    // swapper goes.
    explicit FifoSwapper(const std::string& path);
    ~FifoSwapper();
    FifoSwapper(const FifoSwapper&) = delete;
    FifoSwapper& operator=(const FifoSwapper&) = delete;

    bool ok() const { return started; }
    int Swaps() const { return swaps.load(); }
    // Opens the FIFO for writing and closes it again: a reader waiting for a writer goes on, and reads
    // nothing.
    void LetReadersGo() const;

  private:
    std::string path, real, fifo;
    bool started = false;
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread loop;
};

} // namespace testx
