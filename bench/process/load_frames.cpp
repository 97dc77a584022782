// Frames during a load, measured from outside the process: the preloaded swap counter logs every swap
// (its time, whether the loaded model's face count has been printed, the main thread's page faults),
// while this side drops a model of about 1 GB, written for the run into a temporary folder, on the
// demo's window and samples the loading thread's /proc counters until it ends. The hand-over is the
// first swap that shows the new face count. Not a test; no figure here is checked against a goal.
#include "bench/process/load_frames.h"

#include "bench/spread.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_driver.h"
#include "tests/support/x_server.h"
#include "tests/support/xdnd_source.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// With a normal a triangle, make_model's tower takes about 115 bytes a triangle: about 1 GB in all.
constexpr int kTriangles = 9000000;
// The frames before the drop are counted after the start has settled, for as long.
constexpr std::chrono::seconds kSettle(2), kBefore(4);
// After the hand-over the longest frame is looked for over this long.
constexpr std::chrono::seconds kAfter(2);
constexpr std::chrono::minutes kLoadLimit(5);
constexpr std::chrono::milliseconds kPoll(10);

long long Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

struct TaskStat {
    long long minflt = 0, majflt = 0;
    double cpu = 0; // seconds, user and system
};

// A task's (or with no task, the whole process's) counters from its stat file; false once it is gone.
bool ReadStat(int pid, int tid, TaskStat& out) {
    const std::string path =
        "/proc/" + std::to_string(pid) + (tid ? "/task/" + std::to_string(tid) : std::string()) + "/stat";
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t name = text.rfind(')');
    if (name == std::string::npos) {
        return false;
    }
    // After the name, the third field on: minflt is the 10th, majflt the 12th, utime and stime the 14th and
    // 15th.
    std::istringstream fields(text.substr(name + 2));
    std::vector<std::string> f;
    for (std::string field; fields >> field && f.size() < 13;) {
        f.push_back(field);
    }
    if (f.size() < 13) {
        return false;
    }
    out.minflt = std::atoll(f[7].c_str());
    out.majflt = std::atoll(f[9].c_str());
    out.cpu =
        (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return true;
}

std::set<int> Tasks(int pid) {
    std::set<int> tasks;
    DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    while (dir) {
        const dirent* entry = readdir(dir);
        if (!entry) {
            break;
        }
        if (entry->d_name[0] != '.') {
            tasks.insert(std::atoi(entry->d_name));
        }
    }
    if (dir) {
        closedir(dir);
    }
    return tasks;
}

struct Swap {
    long long time;
    bool shown;
    long long minflt, majflt;
};

std::vector<Swap> ReadLog(const std::string& path) {
    std::vector<Swap> swaps;
    std::ifstream in(path);
    Swap s{};
    int shown = 0;
    while (in >> s.time >> shown >> s.minflt >> s.majflt) {
        s.shown = shown != 0;
        swaps.push_back(s);
    }
    return swaps;
}

// The tasks started after the drop, followed until they end: the loading thread is the one that
// used the most processor time.
class NewTasks {
  public:
    NewTasks(int pid_, std::set<int> before_) : pid(pid_), before(std::move(before_)) {
        sampler = std::thread([this] {
            while (!stop) {
                Sample();
                std::this_thread::sleep_for(kPoll);
            }
        });
    }
    ~NewTasks() { End(); }
    void End() {
        stop = true;
        if (sampler.joinable()) {
            sampler.join();
        }
    }
    struct Seen {
        TaskStat stat;
        long long time;
    };
    // The busiest new task's counters as sampled, oldest first; empty when there was none.
    std::vector<Seen> Loader() const {
        std::lock_guard<std::mutex> hold(lock);
        const std::vector<Seen>* best = nullptr;
        for (const auto& [tid, seen] : history) {
            if (!best || seen.back().stat.cpu > best->back().stat.cpu) {
                best = &seen;
            }
        }
        return best ? *best : std::vector<Seen>();
    }

  private:
    void Sample() {
        for (int tid : Tasks(pid)) {
            TaskStat stat;
            if (before.count(tid) == 0 && ReadStat(pid, tid, stat)) {
                std::lock_guard<std::mutex> hold(lock);
                history[tid].push_back({stat, Now()});
            }
        }
    }
    int pid;
    std::set<int> before;
    mutable std::mutex lock;
    std::map<int, std::vector<Seen>> history;
    std::atomic<bool> stop = false;
    std::thread sampler;
};

using Figures = std::map<std::string, double>;

// The face lines of the model written, which the overlay prints once it is shown.
long long FaceLines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> block(1 << 20);
    long long faces = 0;
    char previous = '\n';
    char beforePrevious = 0;
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            const char c = block[static_cast<size_t>(i)];
            faces += beforePrevious == '\n' && previous == 'f' && c == ' ';
            beforePrevious = previous;
            previous = c;
        }
    }
    return faces;
}

// Frames a second of the swaps from `first` to `last` (indices), over the time from `start` to `end`.
double Rate(size_t first, size_t last, long long start, long long end) {
    return last >= first && end > start ? static_cast<double>(last - first + 1) / ((end - start) / 1e9) : 0;
}

// The longest time between two swaps from `first` to `last`, in ms.

double LongestGapMs(const std::vector<Swap>& swaps, size_t first, size_t last) {
    long long gap = 0;
    for (size_t i = std::max<size_t>(first, 1); i <= last && i < swaps.size(); ++i) {
        gap = std::max(gap, swaps[i].time - swaps[i - 1].time);
    }
    return gap / 1e6;
}

// The rate of the slowest of the half-seconds from `start` that the swaps from `first` to `last` cover.
double SlowestPart(const std::vector<Swap>& swaps, size_t first, size_t last, long long start) {
    constexpr long long kPart = 500000000LL;
    std::vector<int> counts(static_cast<size_t>((swaps[last].time - start) / kPart), 0);
    for (size_t i = first; i <= last; ++i) {
        const size_t part = static_cast<size_t>((swaps[i].time - start) / kPart);
        if (part < counts.size()) {
            ++counts[part];
        }
    }
    return counts.empty() ? 0 : *std::min_element(counts.begin(), counts.end()) / (kPart / 1e9);
}

// Half a second at a time from the drop: the frames over those before it, and the loading thread's page
// faults (thousands) and processor share in that time, to tell which part of the load costs frames.
void PrintTimeline(const std::vector<Swap>& swaps, size_t first, size_t last, long long start, double before,
                   const std::vector<NewTasks::Seen>& loader) {
    constexpr long long kPart = 500000000LL;
    std::printf("    timeline (frames ratio/loader kfaults/loader share):");
    size_t s = first, l = 0;
    TaskStat previous;
    for (long long from = start; from + kPart <= swaps[last].time; from += kPart) {
        int frames = 0;
        for (; s <= last && swaps[s].time < from + kPart; ++s) {
            frames += swaps[s].time >= from;
        }
        TaskStat at = previous;
        for (; l < loader.size() && loader[l].time < from + kPart; ++l) {
            at = loader[l].stat;
        }
        std::printf(" %.2f/%lld/%.2f", frames / (kPart / 1e9) / std::max(before, 1e-9),
                    (at.minflt + at.majflt - previous.minflt - previous.majflt) / 1000,
                    (at.cpu - previous.cpu) / (kPart / 1e9));
        previous = at;
    }
    std::printf("\n");
}

// One run: the demo on its default model, the drop, the load, the hand-over. Empty on failure.
Figures Run(const std::string& program, const std::vector<std::string>& environment, const std::string& model,
            long long faces) {
    const std::string log = "/tmp/process_bench_load." + std::to_string(getpid()) + ".log";
    std::remove(log.c_str());
    std::vector<std::string> env = environment;
    env.push_back("LD_PRELOAD=" SWAP_COUNTER);
    env.push_back("SWAP_COUNTER_LOG=" + log);
    env.push_back("SWAP_COUNTER_READY=" + std::to_string(faces));
    testx::Program demo;
    if (!demo.Start(program, PELLUCOR_RUN_DIR, env) || !demo.WaitForWindow() ||
        !testx::WaitUntil([&] { return !ReadLog(log).empty(); }, testx::milliseconds(20000))) {
        std::fprintf(stderr, "process_bench: %s did not start\n", program.c_str());
        return {};
    }
    const int pid = demo.pid();
    std::this_thread::sleep_for(kSettle);
    TaskStat process0, main0, process1, main1, process2, main2;
    const long long t0 = Now();
    ReadStat(pid, 0, process0);
    ReadStat(pid, pid, main0);
    std::this_thread::sleep_for(kBefore);
    NewTasks tasks(pid, Tasks(pid));
    const long long t1 = Now();
    ReadStat(pid, 0, process1);
    ReadStat(pid, pid, main1);
    const testx::Rect client = demo.ClientRect();
    if (!testx::DropUris(demo.window(), client.x + 400, client.y + 300, {testx::FileUri(model)})
             .finishedAccepted) {
        std::fprintf(stderr, "process_bench: %s did not take the drop\n", program.c_str());
        return {};
    }
    long long shown = 0;
    const auto limit = std::chrono::steady_clock::now() + kLoadLimit;
    while (std::chrono::steady_clock::now() < limit && demo.Running()) {
        std::vector<Swap> swaps = ReadLog(log);
        if (!swaps.empty() && swaps.back().shown) {
            shown = Now();
            ReadStat(pid, 0, process2);
            ReadStat(pid, pid, main2);
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    tasks.End();
    if (shown == 0) {
        std::fprintf(stderr, "process_bench: %s did not show the model\n", program.c_str());
        return {};
    }
    testx::WaitUntil([&] { return ReadLog(log).back().time > shown + kAfter.count() * 1000000000LL; },
                     testx::milliseconds(20000));
    const std::vector<Swap> swaps = ReadLog(log);
    std::remove(log.c_str());

    size_t a = 0; // the first swap of the frames before
    while (a < swaps.size() && swaps[a].time < t0) {
        ++a;
    }
    size_t b = a; // the first after the drop
    while (b < swaps.size() && swaps[b].time < t1) {
        ++b;
    }
    size_t c = b; // the hand-over's: the first that shows the model
    while (c < swaps.size() && !swaps[c].shown) {
        ++c;
    }
    size_t d = c; // the last within kAfter of it
    while (d + 1 < swaps.size() && swaps[d + 1].time <= swaps[c].time + kAfter.count() * 1000000000LL) {
        ++d;
    }
    if (b == 0 || c >= swaps.size() || c <= b + 1) {
        std::fprintf(stderr, "process_bench: %s drew too few frames during the load\n", program.c_str());
        return {};
    }
    Figures f;
    f["before_fps"] = Rate(a, b - 1, t0, t1);
    f["during_fps"] = Rate(b, c - 1, t1, swaps[c - 1].time);
    f["ratio"] = f["during_fps"] / std::max(f["before_fps"], 1e-9);
    f["load_s"] = (swaps[c].time - t1) / 1e9;
    f["handover_ms"] = (swaps[c].time - swaps[c - 1].time) / 1e6;
    f["longest_during_ms"] = LongestGapMs(swaps, b, c - 1);
    f["slowest_part_ratio"] = SlowestPart(swaps, b, c - 1, t1) / std::max(f["before_fps"], 1e-9);
    f["longest_after_ms"] = LongestGapMs(swaps, c + 1, d);
    f["main_faults_before"] =
        static_cast<double>(swaps[b - 1].minflt + swaps[b - 1].majflt - swaps[a].minflt - swaps[a].majflt) /
        std::max<size_t>(b - 1 - a, 1);
    f["main_faults_during"] =
        static_cast<double>(swaps[c - 1].minflt + swaps[c - 1].majflt - swaps[b].minflt - swaps[b].majflt) /
        std::max<size_t>(c - 1 - b, 1);
    const double before = (t1 - t0) / 1e9, during = (shown - t1) / 1e9;
    f["cores_before"] = (process1.cpu - process0.cpu) / before;
    f["cores_during"] = (process2.cpu - process1.cpu) / during;
    f["main_cpu_before"] = (main1.cpu - main0.cpu) / before;
    f["main_cpu_during"] = (main2.cpu - main1.cpu) / during;
    const std::vector<NewTasks::Seen> loader = tasks.Loader();
    if (!loader.empty()) {
        const TaskStat& end = loader.back().stat;
        f["loader_minflt"] = static_cast<double>(end.minflt);
        f["loader_majflt"] = static_cast<double>(end.majflt);
        f["loader_cpu_s"] = end.cpu;
        f["loader_share"] = end.cpu / std::max((loader.back().time - t1) / 1e9, 1e-9);
    }
    PrintTimeline(swaps, b, c - 1, t1, f["before_fps"], loader);
    return f;
}

const char* const kShown[] = {"before_fps",
                              "during_fps",
                              "ratio",
                              "load_s",
                              "handover_ms",
                              "longest_during_ms",
                              "slowest_part_ratio",
                              "longest_after_ms",
                              "main_faults_before",
                              "main_faults_during",
                              "cores_before",
                              "cores_during",
                              "main_cpu_before",
                              "main_cpu_during",
                              "loader_minflt",
                              "loader_majflt",
                              "loader_cpu_s",
                              "loader_share"};

} // namespace

int MeasureFramesDuringLoad(const std::vector<std::string>& programs,
                            const std::vector<std::string>& environment, int rounds) {
    if (!testx::StartServer()) {
        std::fprintf(stderr, "process_bench: no X server\n");
        return 1;
    }
    testx::TempFolder folder("load-bench");
    const std::string model = folder.path + "large.obj";
    const std::string write =
        std::string(MAKE_MODEL) + " --exporter --triangles " + std::to_string(kTriangles) + " " + model;
    if (std::system(write.c_str()) != 0) {
        std::fprintf(stderr, "process_bench: could not write %s\n", model.c_str());
        return 1;
    }
    const long long faces = FaceLines(model);
    std::ifstream sized(model, std::ios::binary | std::ios::ate);
    std::printf("\nframes during a load: %s, %.0f MB, %lld faces; %d rounds, alternating\n", model.c_str(),
                static_cast<double>(sized.tellg()) / 1e6, faces, rounds);
    std::vector<std::map<std::string, std::vector<double>>> values(programs.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < programs.size(); ++k) {
            const size_t which = round % 2 == 0 ? k : programs.size() - 1 - k;
            const Figures f = Run(programs[which], environment, model, faces);
            if (f.empty()) {
                return 1;
            }
            std::printf("  round %d, %s:", round + 1, programs[which].c_str());
            for (const auto& [name, value] : f) {
                std::printf(" %s %.3g", name.c_str(), value);
                values[which][name].push_back(value);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    for (size_t k = 0; k < programs.size(); ++k) {
        std::printf("  %s, median [lowest, highest]:\n", programs[k].c_str());
        for (const char* name : kShown) {
            const std::vector<double>& v = values[k][name];
            if (!v.empty()) {
                std::printf("    %-20s %10.3f [%.3f, %.3f]\n", name, bench::Median(v),
                            *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
            }
        }
    }
    std::fflush(stdout);
    return 0;
}
