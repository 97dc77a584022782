// World::Generate for square maps from 100 to 4000 cells a side: time, peak heap, and the time and heap
// traffic per cell and division level, which stay flat when the build is linear in cells times depth.
// Once the cell arrays outgrow the caches the time per cell and level rises while the traffic does not.
#include "app/app.h"
#include "bench/world/alloc_counter.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cstdint>

App theApp;

namespace {

struct Shape {
    int nodes = 0;
    int levels = 0; // division levels below the root
};

void Measure(const MapNode& node, int level, Shape& shape) {
    ++shape.nodes;
    if (level > shape.levels) {
        shape.levels = level;
    }
    if (node.split) {
        for (const MapNode* child : node.children) {
            Measure(*child, level + 1, shape);
        }
    }
}

void BM_Generate(benchmark::State& state) {
    const auto side = static_cast<uint16_t>(state.range(0));
    const int items[] = {1, 0};
    World* world = World::Instance();
    size_t peakBytes = 0;
    size_t allocatedBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world->Clear();
        size_t before = alloccount::Live();
        size_t allocatedBefore = alloccount::Allocated();
        alloccount::ResetPeak();
        state.ResumeTiming();

        world->Generate(side, side, items);

        state.PauseTiming();
        peakBytes = alloccount::Peak() - before;
        allocatedBytes = alloccount::Allocated() - allocatedBefore;
        state.ResumeTiming();
    }
    Shape shape;
    Measure(world->root, 0, shape);
    const double cells = static_cast<double>(side) * side;
    state.counters["cells"] = cells;
    state.counters["levels"] = shape.levels;
    state.counters["nodes"] = shape.nodes;
    state.counters["peak_MiB"] = static_cast<double>(peakBytes) / (1024.0 * 1024.0);
    state.counters["peak_B_per_cell"] = static_cast<double>(peakBytes) / cells;
    state.counters["alloc_B_per_cell_level"] = static_cast<double>(allocatedBytes) / (cells * shape.levels);
    // Seconds per cell and level.
    state.counters["t_per_cell_level"] = benchmark::Counter(
        cells * shape.levels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    world->Clear();
}

BENCHMARK(BM_Generate)
    ->Arg(100)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
