// A filesystem of the test's own (FUSE, served on a thread of the test process) whose open() or read()
// stalls, as a hung network share does: the call waits until the test releases it, or until the process
// making it is interrupted or killed, which the filesystem honours at once as a share that gives way
// does. Everything else (lookups, attributes, reads before the stall) is answered at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testx {

struct StallingFile {
    enum Stall { Never, AtOpen, AtRead };
    std::string name;
    std::string bytes;
    Stall stall = Never;
    // AtRead: how many bytes the reads deliver before the next one stalls; AtOpen: how many opens are
    // answered before the next one stalls.
    std::size_t before = 0;
};

class StallingFs {
  public:
    StallingFs();
    ~StallingFs();
    StallingFs(const StallingFs&) = delete;
    StallingFs& operator=(const StallingFs&) = delete;

    // Mounts `files` on a fresh folder; false when it cannot, Error() then saying why.
    bool Mount(const std::vector<StallingFile>& files);
    const std::string& Error() const;
    // The folder the files are in.
    const std::string& Path() const;
    // How many calls are stalled now, and how many have stalled since the mount.
    int StalledNow() const;
    int StalledEver() const;
    // Lets every stalled call go on: an open opens, a read gets the rest of the file.
    void Release();

    // The serving side, which libfuse's handlers reach.
    struct Impl;

  private:
    std::unique_ptr<Impl> impl;
};

} // namespace testx
