// The process benchmark's frames during a load: the demo showing its default model is handed a large
// model by a drop, as a user's file manager would, and its frames before the drop are set against those
// while the model loads, up to the hand-over. Linked into process_bench, which calls it for --load.
#pragma once

#include <string>
#include <vector>

// Rounds of each of `programs` (the demo's builds, alternating), each with the `environment` entries
// ("NAME=VALUE"); the figures go to stdout. 0 on success, 1 when a run failed.
int MeasureFramesDuringLoad(const std::vector<std::string>& programs,
                            const std::vector<std::string>& environment, int rounds);
