// Load time of ObjModel against tinyobjloader and against a hand-written fast loader with the same
// records (baseline_loader.cpp) on one generated model file (per-object indices), how ObjModel's load
// time grows with the file from 1 MB to 100 MB, and both loaders on a file of polygons numbered across
// the file (quads and concave L-shaped hexagons, as exporters write them). The files live in /tmp for
// the run only.
// Every load gets fresh memory from the kernel, whose page faults cost more per MB for the large files;
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=4294967295 keeps
// freed memory in the process and leaves the loaders' own work.
#include "bench/model/baseline_loader.h"
#include "model/normals.h"
#include "model/obj_model.h"
#include "tests/support/obj_stdio_reading.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Writes generated OBJ files, checks that the baseline and ObjModel produce equal records, times
// the loaders and prints their ratios. FileOf keeps the triangle files in `files`, which the
// benchmarks, the summary and the final clean-up share; main fills it and polygonFile before
// anything is timed. RatioReporter stores each time under the benchmark's name and argument, and
// PrintSummary looks it up by the same text, so a name changed in a registration must be changed
// there too.
constexpr int64_t kMegabyte = 1 << 20;
constexpr int64_t kLargeMegabytes = 100;
// The last size equals kLargeMegabytes, so the growth series and the direct comparisons use the
// same file.
constexpr int64_t kGrowthMegabytes[] = {1, 2, 5, 10, 20, 50, 100};

// `size` is the sum of what fprintf returned, the real byte count that the throughput figures use.
struct ModelFile {
    std::string path;
    int64_t size = 0;
};

// The key is the size asked for in megabytes, not the bytes written. A std::map keeps references
// to its elements valid when others are added, which FileOf's callers rely on, and lists the files
// by growing size in the summary.
std::map<int64_t, ModelFile> files;

// Objects of 1000 positions, 1000 texture coordinates and 2000 triangles in pair form, numbered from
// 1 in each object, until the file holds at least the asked size.
ModelFile WriteModelFile(int64_t megabytes) {
    // mkstemp writes the final name over the X's, so this must be a writable array; afterwards it
    // holds the path to return.
    char path[] = "/tmp/pellucor-model-bench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) {
        std::perror("mkstemp");
        std::exit(1);
    }
    FILE* file = fdopen(fd, "w");
    // The seed depends on the size alone, so repeated runs of one build time the same contents.
    uint32_t seed = static_cast<uint32_t>(megabytes) * 2654435761u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat with short periods, so 8 are dropped. The 24
        // left give 0 to 16777215, which `unit` divides by 2^24 to get a value from 0 to just
        // below 1.
        return seed >> 8;
    };
    auto unit = [&next]() { return static_cast<double>(next()) / static_cast<double>(1u << 24); };
    const int64_t wanted = megabytes * kMegabyte;
    int64_t written = 0;
    // The size is tested between objects only, so the last object is complete and the file runs
    // over the asked size by less than one object.
    for (int object = 1; written < wanted; ++object) {
        written += std::fprintf(file, "g part_%d\n", object);
        for (int i = 0; i < 1000; ++i) {
            written += std::fprintf(file, "v %.6f %.6f %.6f\n", unit() * 100.0 - 50.0, unit() * 100.0 - 50.0,
                                    unit() * 100.0 - 50.0);
        }
        for (int i = 0; i < 1000; ++i) {
            written += std::fprintf(file, "vt %.6f %.6f\n", unit(), unit());
        }
        for (int i = 0; i < 2000; ++i) {
            // The remainder plus 1 gives 1 to 1000, inside the current object's range, so
            // BaselineLoad rejects none of these faces.
            written +=
                std::fprintf(file, "f %u/%u %u/%u %u/%u\n", next() % 1000 + 1, next() % 1000 + 1,
                             next() % 1000 + 1, next() % 1000 + 1, next() % 1000 + 1, next() % 1000 + 1);
        }
    }
    // On disk before any timing starts, so that no write-back runs while a loader reads.
    std::fflush(file);
    // fflush has to come first, as fsync can only write out what stdio has already handed to the
    // kernel.
    fsync(fd);
    std::fclose(file);
    return ModelFile{path, written};
}

// Objects of a 40 × 25 grid of positions with a texture coordinate each, covered by quads and by L-shaped
// hexagons over three cells, all numbered across the file, until it holds at least the asked size.
ModelFile WritePolygonFile(int64_t megabytes) {
    char path[] = "/tmp/pellucor-polygon-bench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) {
        std::perror("mkstemp");
        std::exit(1);
    }
    FILE* file = fdopen(fd, "w");
    const int columns = 40;
    const int rows = 25;
    const int64_t wanted = megabytes * kMegabyte;
    int64_t written = 0;
    for (int object = 0; written < wanted; ++object) {
        written += std::fprintf(file, "o part_%d\n", object + 1);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // Each grid point writes its position and its texture coordinate together, so both
                // have the same number and a face can use one index for the two.
                written += std::fprintf(file, "v %.6f %.6f %.6f\nvt %.6f %.6f\n", c * 0.1, r * 0.1,
                                        object * 0.5, c / 40.0, r / 25.0);
            }
        }
        // The object's first index, counted from 1 across the file: object 2 starts at 2 * 1000 +
        // 1 = 2001.
        const int base = object * columns * rows + 1;
        // Row by row through the grid: in object 0, at(1, 2) is 1 + 40 + 2 = 43.
        auto at = [&](int r, int c) { return base + r * columns + c; };
        // Steps over blocks of two by two cells. The bounds keep r + 2 and c + 2 on the grid,
        // which gives 12 rows of 19 blocks, 228 hexagons and 228 quads per object.
        for (int r = 0; r + 2 < rows; r += 2) {
            for (int c = 0; c + 2 < columns; c += 2) {
                // The L over three of the block's four cells, and a quad on the fourth.
                const int l[6] = {at(r, c),         at(r, c + 2),     at(r + 1, c + 2),
                                  at(r + 1, c + 1), at(r + 2, c + 1), at(r + 2, c)};
                written += std::fprintf(file, "f %d/%d %d/%d %d/%d %d/%d %d/%d %d/%d\n", l[0], l[0], l[1],
                                        l[1], l[2], l[2], l[3], l[3], l[4], l[4], l[5], l[5]);
                // Starts at the L's inward corner and runs round in the same direction as the L,
                // so the two polygons fill the block without overlapping.
                const int q[4] = {at(r + 1, c + 1), at(r + 1, c + 2), at(r + 2, c + 2), at(r + 2, c + 1)};
                written += std::fprintf(file, "f %d/%d %d/%d %d/%d %d/%d\n", q[0], q[0], q[1], q[1], q[2],
                                        q[2], q[3], q[3]);
            }
        }
    }
    std::fflush(file);
    fsync(fd);
    std::fclose(file);
    return ModelFile{path, written};
}

// Set by main before the benchmarks run. The polygon benchmarks take no size argument and read it
// directly.
ModelFile polygonFile;

// The model is made and destroyed inside the loop, so freeing its memory is part of the time. A
// skipped face counts as a failure, because a load that drops polygons would do less work than the
// one it is compared with.
void ObjModelLoadPolygons(benchmark::State& state) {
    for (auto _ : state) {
        ObjModel model;
        if (!model.Load(polygonFile.path.c_str()) || model.GetSkippedFaceCount() != 0) {
            state.SkipWithError("the polygon file does not load whole");
            break;
        }
        benchmark::DoNotOptimize(model.objects.data());
    }
    state.SetBytesProcessed(state.iterations() * polygonFile.size);
}

// Called with its default arguments, tinyobj::LoadObj splits polygons into triangles. The
// containers are new for each iteration, so no load profits from memory that an earlier one left
// in them.
void TinyObjLoadPolygons(benchmark::State& state) {
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn;
        std::string err;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, polygonFile.path.c_str())) {
            state.SkipWithError(err.c_str());
            break;
        }
        benchmark::DoNotOptimize(shapes.data());
    }
    state.SetBytesProcessed(state.iterations() * polygonFile.size);
}

// Writes the file on the first request for a size and returns the stored entry afterwards. The
// benchmarks call it ahead of their timed loop, so even a first request would not be counted in
// the loader's time.
const ModelFile& FileOf(int64_t megabytes) {
    auto found = files.find(megabytes);
    if (found == files.end()) {
        found = files.emplace(megabytes, WriteModelFile(megabytes)).first;
    }
    return found->second;
}

// Registered twice below, once for the large file and once for the growth series.
void ObjModelLoad(benchmark::State& state) {
    const ModelFile& file = FileOf(state.range(0));
    for (auto _ : state) {
        ObjModel model;
        if (!model.Load(file.path.c_str())) {
            state.SkipWithError("the file cannot be opened");
            break;
        }
        benchmark::DoNotOptimize(model.objects.data());
    }
    state.SetBytesProcessed(state.iterations() * file.size);
    // Gives the complexity fit its N in real bytes, since the files run slightly over the sizes
    // asked for.
    state.SetComplexityN(file.size);
}

// What --shade adds to a load: the file's normals read and every corner's worked out (the generated
// file has none), on the loading thread before the model is handed over.
void ObjModelLoadShaded(benchmark::State& state) {
    const ModelFile& file = FileOf(state.range(0));
    for (auto _ : state) {
        ObjModel model;
        // Has to precede Load, because it decides whether Load reads normals.
        model.SetReadNormals(true);
        if (!model.Load(file.path.c_str()) || !ComputeNormals(model)) {
            state.SkipWithError("the file cannot be opened");
            break;
        }
        benchmark::DoNotOptimize(model.objects.data());
    }
    state.SetBytesProcessed(state.iterations() * file.size);
}

// The tests' reference reading, with fgetc, fscanf and fgets on the stream, for comparison with Load's
// replay of it.
void ObjModelLoadStream(benchmark::State& state) {
    const ModelFile& file = FileOf(state.range(0));
    for (auto _ : state) {
        StdioObjModel model;
        // Opened and closed inside the loop, so that this time includes the opening just as that
        // of Load, which takes a path, does.
        FILE* stream = std::fopen(file.path.c_str(), "r");
        model.LoadStream(stream);
        std::fclose(stream);
        benchmark::DoNotOptimize(model.objects.data());
    }
    state.SetBytesProcessed(state.iterations() * file.size);
}

void BaselineLoadBench(benchmark::State& state) {
    const ModelFile& file = FileOf(state.range(0));
    for (auto _ : state) {
        // BaselineLoad appends to the vector and numbers objects by its length, so each iteration
        // needs an empty one.
        std::vector<ModelObject> objects;
        if (!BaselineLoad(file.path.c_str(), objects)) {
            state.SkipWithError("the file cannot be read");
            break;
        }
        benchmark::DoNotOptimize(objects.data());
    }
    state.SetBytesProcessed(state.iterations() * file.size);
}

// The baseline counts only if it makes what ObjModel makes, record for record.
bool SameRecords(const ModelFile& file) {
    ObjModel model;
    std::vector<ModelObject> objects;
    if (!model.Load(file.path.c_str()) || !BaselineLoad(file.path.c_str(), objects) ||
        objects.size() != model.objects.size()) {
        return false;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        const std::vector<Face>& a = objects[i].faces;
        const std::vector<Face>& b = model.objects[i].faces;
        // memcmp compares the floats by their bits, so 0.0 and -0.0 would count as different. The
        // test for empty lists keeps a null data() pointer away from memcmp.
        if (a.size() != b.size() || std::strcmp(objects[i].name, model.objects[i].name) != 0 ||
            (!a.empty() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Face)) != 0)) {
            return false;
        }
    }
    return true;
}

// tinyobj::LoadObj counts indices across the whole file, while this file restarts at 1 in each
// object. Its faces therefore all refer to the first object's vertices: the comparison is of
// parsing speed on equal text, not of equal results.
void TinyObjLoad(benchmark::State& state) {
    const ModelFile& file = FileOf(state.range(0));
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn;
        std::string err;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, file.path.c_str())) {
            state.SkipWithError(err.c_str());
            break;
        }
        benchmark::DoNotOptimize(shapes.data());
    }
    state.SetBytesProcessed(state.iterations() * file.size);
}

// The name given here replaces the function's name and, with the argument, forms the summary's key
// "tinyobj::LoadObj/100".
BENCHMARK(TinyObjLoad)
    ->Name("tinyobj::LoadObj")
    ->Arg(kLargeMegabytes)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineLoadBench)
    ->Name("BaselineLoad")
    ->Arg(kLargeMegabytes)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ObjModelLoad)
    ->Name("ObjModel::Load")
    ->Arg(kLargeMegabytes)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ObjModelLoadShaded)
    ->Name("ObjModel::Load + ComputeNormals")
    ->Arg(kLargeMegabytes)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ObjModelLoadStream)
    ->Name("ObjModel::LoadStream")
    ->Arg(kLargeMegabytes)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Without an argument the key in the summary ends in a bare slash.
BENCHMARK(TinyObjLoadPolygons)
    ->Name("tinyobj::LoadObj polygons")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ObjModelLoadPolygons)
    ->Name("ObjModel::Load polygons")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// ArgsProduct takes one list of values per argument; the single list here is built from the
// array's two ends. Small files are repeated until two seconds have passed, and the fit to linear
// growth uses the N set in ObjModelLoad.
BENCHMARK(ObjModelLoad)
    ->Name("ObjModel::Load growth")
    ->ArgsProduct({{kGrowthMegabytes, kGrowthMegabytes + std::size(kGrowthMegabytes)}})
    ->MinTime(2.0)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    // Notes the times, then lets the console reporter print as usual. The run type test leaves out
    // computed rows such as the complexity fit, which are not timings. If a benchmark is repeated,
    // the last repetition's time stays.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                // The accumulated time covers the whole run, so it is divided by the iterations.
                // Function name and argument are taken separately because the full run name also
                // carries suffixes such as "/iterations:3".
                seconds[run.run_name.function_name + "/" + run.run_name.args] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // A benchmark that was filtered out or failed has no entry and reads as 0, and the lines that
    // need it are left out.
    void PrintSummary() const {
        const std::string large = "/" + std::to_string(kLargeMegabytes);
        auto time = [this](const std::string& name) {
            auto found = seconds.find(name);
            return found == seconds.end() ? 0.0 : found->second;
        };
        double ours = time("ObjModel::Load" + large);
        double tiny = time("tinyobj::LoadObj" + large);
        double stream = time("ObjModel::LoadStream" + large);
        double baseline = time("BaselineLoad" + large);
        // The count is tested first because operator[] would add an empty entry for a missing key.
        double megabytes =
            static_cast<double>(files.count(kLargeMegabytes) ? files[kLargeMegabytes].size : 0) /
            static_cast<double>(kMegabyte);
        if (ours > 0 && tiny > 0) {
            std::printf(
                "\n%.1f MB file: ObjModel::Load %.0f ms (%.1f MB/s), tinyobj::LoadObj %.0f ms (%.1f MB/s)\n",
                megabytes, ours * 1e3, megabytes / ours, tiny * 1e3, megabytes / tiny);
            // Both loaders read the same bytes, so the throughput ratio is the inverse of the time
            // ratio: 900 ms against 300 ms gives 3.00 x.
            std::printf("throughput ratio ObjModel::Load / tinyobj::LoadObj: %.2f x\n", tiny / ours);
            if (baseline > 0) {
                std::printf(
                    "throughput ratio ObjModel::Load / BaselineLoad (hand-written, same records): %.2f x\n",
                    baseline / ours);
            }
            if (stream > 0) {
                std::printf("throughput ratio ObjModel::LoadStream / tinyobj::LoadObj: %.2f x\n",
                            tiny / stream);
            }
            const double shaded = time("ObjModel::Load + ComputeNormals" + large);
            if (shaded > 0) {
                std::printf("with --shade (normals read and worked out): %.0f ms, %.2f x the load alone\n",
                            shaded * 1e3, shaded / ours);
            }
        }
        double polygons = time("ObjModel::Load polygons/");
        double tinyPolygons = time("tinyobj::LoadObj polygons/");
        if (polygons > 0 && tinyPolygons > 0) {
            const double mb = static_cast<double>(polygonFile.size) / static_cast<double>(kMegabyte);
            std::printf("\n%.1f MB of polygons numbered across the file: ObjModel::Load %.0f ms (%.1f MB/s), "
                        "tinyobj::LoadObj %.0f ms (%.1f MB/s)\n",
                        mb, polygons * 1e3, mb / polygons, tinyPolygons * 1e3, mb / tinyPolygons);
            std::printf("throughput ratio ObjModel::Load / tinyobj::LoadObj on polygons: %.2f x\n",
                        tinyPolygons / polygons);
        }
        std::printf("\nObjModel::Load time per MB as the file grows:\n");
        for (const auto& [size, file] : files) {
            // `size` is the map's key, the megabytes asked for, and so matches the benchmark's
            // argument. Nearly equal ms/MB from row to row means that the time grows linearly.
            double t = time("ObjModel::Load growth/" + std::to_string(size));
            if (t > 0) {
                double mb = static_cast<double>(file.size) / static_cast<double>(kMegabyte);
                std::printf("  %6.1f MB: %8.1f ms, %6.2f ms/MB\n", mb, t * 1e3, t * 1e3 / mb);
            }
        }
    }

  private:
    // Seconds of real time per iteration, keyed by "name/argument".
    mutable std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv, among them the filter that can leave benchmarks
    // out.
    benchmark::Initialize(&argc, argv);
    for (int64_t megabytes : kGrowthMegabytes) {
        FileOf(megabytes);
    }
    polygonFile = WritePolygonFile(kLargeMegabytes);
    // Checked before any timing, since a baseline with other records would make its ratio
    // meaningless.
    if (!SameRecords(FileOf(kLargeMegabytes))) {
        std::fprintf(stderr, "BaselineLoad and ObjModel::Load give different records\n");
        return 1;
    }
    // When the output is not a terminal, the table is kept but the colours are dropped.
    RatioReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_Defaults
                                                  : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    // The benchmarks open the files by path in each iteration, so they can be removed only after
    // the runs.
    for (const auto& [size, file] : files) {
        std::remove(file.path.c_str());
    }
    std::remove(polygonFile.path.c_str());
    benchmark::Shutdown();
    return 0;
}
