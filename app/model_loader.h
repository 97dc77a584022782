// Loads a model file on a thread of its own, so that the window stays live while a large one is read.
// The thread only parses into a model of its own, with no OpenGL or window calls; the main thread takes
// the finished model over. One load at a time: a new one stops the one under way. A stopped load is
// never waited for: its thread may be stuck in a read that does not return (a hung share), so it is
// left to end on its own, or with the process.
#pragma once

#include "model/model_levels.h"
#include "model/obj_model.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class ModelLoader {
  public:
    ModelLoader() = default;
    ModelLoader(const ModelLoader&) = delete;
    ModelLoader& operator=(const ModelLoader&) = delete;
    ~ModelLoader();

    void Start(const std::string& fileName);
    // Whether the loads started after it give every corner a normal, for lighting, and whether they
    // make the model's levels of detail.
    void SetNormals(bool on) { normals = on; }
    // Whether they read the model's materials and decode its images (within kTextureBudget).
    void SetMaterials(bool on) { materials = on; }
    void SetLevels(bool on) { makeLevels = on; }
    // Whether their thread runs at a priority below the main thread's, so that the frames drawn while
    // it loads keep their pace.
    void SetBehind(bool on) { behind = on; }
    // Stops the load under way, if any, and drops it at once: its thread ends by itself, freeing what
    // it read.
    void Stop();

    // A load was started and its result not yet taken.
    bool Busy() const { return job != nullptr; }
    // Waits up to `timeout` for the load to end; true when it has.
    bool WaitDone(std::chrono::milliseconds timeout);
    // The size of the file under load; 0 until the load has opened it.
    unsigned long long FileSize() const;
    // The share of the file read so far, 0 to 100, and how long the load has run.
    int Percent() const;
    std::chrono::steady_clock::duration Elapsed() const;

    // Once the load has ended: a model that loaded replaces what `target` holds (Model::Clear, then
    // its objects and counters) and the result is true; on failure `target` stays as it was. `reason`
    // says what went wrong, if anything (a load can succeed with an error part way through);
    // `fileName` is the file the load was started with; `notes` are what else a load that succeeded
    // has to say, a line each: how many faces it dropped and why, how many of the file's normals it
    // could not use. A file of binary bytes (a NUL among its first) that gives no face to draw did not
    // load: "not an OBJ text file". `levels`, when given, takes the levels made (none unless the load
    // was to make them), for the caller to attach to `target` once it has placed it. With materials,
    // `problems` gets one line a file that could not be used ({file, reason}), then one for the
    // materials named but never defined and one for images made smaller, after the model's file
    // name. Busy() is false after.
    bool TakeInto(Model& target, std::string& fileName, std::string& reason, std::vector<std::string>& notes,
                  ModelLevels* levels = nullptr,
                  std::vector<std::pair<std::string, std::string>>* problems = nullptr);

  private:
    struct Job {
        std::string fileName;
        ObjModel model;
        ModelLevels levels;
        LoadWatch watch;
        bool loaded = false;
        bool normals = false;
        bool materials = false;
        std::vector<std::pair<std::string, std::string>> problems;
        std::string unusableNormals;
        bool outOfMemory = false;
        bool makeLevels = false;
        bool done = false; // under `lock`
        std::mutex lock;
        std::condition_variable ended;
        std::chrono::steady_clock::time_point start;
    };
    // The thread shares its job, so that a stopped one can go on to the end of a stalled read alone.
    static void Run(const std::shared_ptr<Job>& job);
    static void RunBehind(const std::shared_ptr<Job>& job);
    static void TakeMaterials(Job& job);
    void Join();

    std::shared_ptr<Job> job;
    std::thread worker;
    bool normals = false;
    bool materials = false;
    bool makeLevels = false;
    bool behind = false;
};
