/*
 * Keeps a path flipping between a regular file and a FIFO from a worker thread, by renaming a
 * freshly made hard link over it, so that the name stays present throughout.
 */
#include "tests/support/fifo_swapper.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testx {

FifoSwapper::FifoSwapper(const std::string& path_)
    : path(path_), real(path_ + ".real"), fifo(path_ + ".fifo") {
    started = link(path.c_str(), real.c_str()) == 0 && mkfifo(fifo.c_str(), 0600) == 0;
    if (!started) {
        return;
    }
    loop = std::thread([this] {
        const std::string staged = path + ".staged";
        while (!stop.load()) {
            for (const std::string* from : {&fifo, &real}) {
                if (link(from->c_str(), staged.c_str()) == 0 &&
                    std::rename(staged.c_str(), path.c_str()) == 0) {
                    swaps.fetch_add(1);
                }
            }
        }
    });
}

FifoSwapper::~FifoSwapper() {
    stop.store(true);
    if (loop.joinable()) {
        loop.join();
    }
    // The loop normally ends on the real file; renaming between two links of one file does
    // nothing, so the unlink is still needed.
    std::rename(real.c_str(), path.c_str());
    unlink(real.c_str());
    unlink(fifo.c_str());
}

void FifoSwapper::LetReadersGo() const {
    // With no reader waiting, this open fails at once instead of blocking.
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
        close(fd);
    }
}

} // namespace testx
