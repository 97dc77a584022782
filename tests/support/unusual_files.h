// What a hostile user or set-up may leave where the program looks for its model or font file: a FIFO, a
// folder, a device, a loop of links. Each case with the one line the program must print for it; both
// builds print the same, so the native and the Wine tests share the table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testx {

// FailingReads: a regular file whose first read fails (the reading process's own memory, unmapped where
// it starts); only the native build reads it so.
enum class Special { Fifo, Directory, Device, LinkLoop, FailingReads };

struct SpecialFileCase {
    const char* name;
    const char* file; // "model.obj" or "AFTED___.TTF"
    Special kind;
    const char* line; // all the program says about its data files
};
void PrintTo(const SpecialFileCase& c, std::ostream* out);

// Each special kind as the model and as the font file.
std::vector<SpecialFileCase> SpecialFileCases();
// Makes `path` (which must not exist) the special file; false on failure.
bool MakeSpecialFile(const std::string& path, Special kind);
// The lines of `stderrText` that start with the name of one of the program's data files, without line ends.
std::vector<std::string> DataFileLines(const std::string& stderrText);
// Whether a picture of the client area shows the map's four region colours: a frame has been drawn.
bool ShowsTheMap(const std::vector<uint32_t>& pixels);

} // namespace testx
