// The dragging side of XDND, as a file manager speaks it: a source window of our own on the test X
// server offers text/uri-list, drags it over a window and drops it, and serves the selection when the
// target asks for it. Every wait is bounded.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace testx {

struct DropResult {
    int targetVersion = 0;         // the target's XdndAware, 0 when it has none
    bool status = false;           // the target answered the position
    bool accepted = false;         // ... and would take the drop
    bool served = false;           // the target asked for the data
    bool finished = false;         // the target sent XdndFinished
    bool finishedAccepted = false; // ... saying it took the drop (version 5 targets)
    int increments = 0;            // the increments of the list the target took
};

// "file://" and the path with the characters a URI may not hold percent-encoded.
std::string FileUri(const std::string& path);

// Drags `uris` (one per line of the list) over the top-level X window `target`, the pointer at the root
// point (x, y), and drops them there, speaking XDND `version` (0: the target's, 5 at most). With an
// `incrementalChunk`, the list is sent in increments of that many bytes, as a large one is.
DropResult DropUris(unsigned long target, int x, int y, const std::vector<std::string>& uris,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(15000), int version = 0,
                    std::size_t incrementalChunk = 0);

} // namespace testx
