// The loading thread and its hand-over. The thread touches nothing but its job; the main thread reads
// the job's progress counters and, once the thread is joined, its model. A stopped job is handed to its
// thread alone, which frees it when its read at last returns.
#include "app/model_loader.h"

#include "model/material_images.h"
#include "model/normals.h"
#include "platform/heap.h"
#include "platform/platform.h"

#include <new>
#include <system_error>

ModelLoader::~ModelLoader() {
    Stop();
}

void ModelLoader::Run(const std::shared_ptr<Job>& job) {
    job->model.SetLoadWatch(&job->watch);
    job->model.SetReadNormals(job->normals);
    job->model.SetReadMaterials(job->materials);
    Model& loadable = job->model;
    job->loaded = loadable.Load(job->fileName.c_str());
    // Out of memory, the model is refused and the window goes on with the one it shows.
    try {
        if (job->loaded && job->normals) {
            std::size_t unusable = 0;
            job->loaded = ComputeNormals(job->model, &job->watch.stop, &unusable);
            if (unusable > 0) {
                job->unusableNormals = std::to_string(unusable) +
                                       (unusable == 1 ? " normal that cannot be used was worked out"
                                                      : " normals that cannot be used were worked out");
            }
        }
        if (job->loaded && job->makeLevels) {
            job->loaded = job->levels.Build(job->model, &job->watch.stop);
        }
    } catch (const std::bad_alloc&) {
        job->levels = ModelLevels();
        job->model.Clear();
        job->loaded = false;
        job->outOfMemory = true;
    }
    // Out of memory for the images, the model shows without them.
    try {
        if (job->loaded && job->materials) {
            TakeMaterials(*job);
        }
    } catch (const std::bad_alloc&) {
        std::vector<MaterialImage>().swap(job->model.images);
        for (Material& material : job->model.materials) {
            material.image = -1;
        }
        job->problems.emplace_back(job->fileName, "Not enough memory for its textures");
    }
    heap::LoadingThreadEnds();
    std::lock_guard<std::mutex> hold(job->lock);
    job->done = true;
    job->ended.notify_all();
}

// Below normal, the loading thread gives way to the frame loop's threads whenever they wake; on a busy
// core it still gets a share, a lower level would leave it next to none.
void ModelLoader::RunBehind(const std::shared_ptr<Job>& job) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    Run(job);
}

void ModelLoader::Start(const std::string& fileName) {
    Stop();
    job = std::make_shared<Job>();
    job->fileName = fileName;
    job->normals = normals;
    job->materials = materials;
    job->makeLevels = makeLevels;
    job->start = std::chrono::steady_clock::now();
    try {
        worker = behind ? std::thread(RunBehind, job) : std::thread(Run, job);
    } catch (const std::system_error&) {
        // No thread to be had: load here and now, as the program did before it had one.
        Run(job);
    }
}

void ModelLoader::Join() {
    if (worker.joinable()) {
        worker.join();
    }
}

void ModelLoader::Stop() {
    if (job) {
        job->watch.stop.store(true);
        if (worker.joinable()) {
            worker.detach();
        }
        job.reset();
    }
}

bool ModelLoader::WaitDone(std::chrono::milliseconds timeout) {
    if (!job) {
        return false;
    }
    std::unique_lock<std::mutex> hold(job->lock);
    return job->ended.wait_for(hold, timeout, [this] { return job->done; });
}

unsigned long long ModelLoader::FileSize() const {
    return job ? job->watch.fileSize.load(std::memory_order_relaxed) : 0;
}

int ModelLoader::Percent() const {
    if (!job) {
        return 0;
    }
    const unsigned long long size = job->watch.fileSize.load(std::memory_order_relaxed);
    const unsigned long long read = job->watch.bytesRead.load(std::memory_order_relaxed);
    // Text-mode reading can deliver fewer bytes than the file holds, never more.
    return size == 0 ? 0 : static_cast<int>(read >= size ? 100 : read * 100 / size);
}

std::chrono::steady_clock::duration ModelLoader::Elapsed() const {
    return job ? std::chrono::steady_clock::now() - job->start : std::chrono::steady_clock::duration::zero();
}

// The images decoded here too, and what went wrong gathered: each file once, then the counts.
void ModelLoader::TakeMaterials(Job& job) {
    ObjModel& model = job.model;
    const MaterialImagesResult images =
        LoadMaterialImages(model.materials, model.images, kTextureBudget, &job.watch);
    job.problems = model.MissingFiles();
    job.problems.insert(job.problems.end(), images.problems.begin(), images.problems.end());
    const std::vector<std::string>& undefined = model.UndefinedMaterials();
    if (!undefined.empty()) {
        const std::string first = "'" + undefined[0] + "'";
        job.problems.emplace_back(job.fileName,
                                  undefined.size() == 1
                                      ? "material " + first + " is named but never defined"
                                      : std::to_string(undefined.size()) +
                                            " materials are named but never defined, the first " + first);
    }
    if (images.scaledDown > 0) {
        job.problems.emplace_back(job.fileName, std::to_string(images.scaledDown) +
                                                    (images.scaledDown == 1 ? " image" : " images") +
                                                    " scaled down to keep the textures within 256 MiB");
    }
}

bool ModelLoader::TakeInto(Model& target, std::string& fileName, std::string& reason,
                           std::vector<std::string>& notes, ModelLevels* levels,
                           std::vector<std::pair<std::string, std::string>>* problems) {
    Join();
    notes.clear();
    if (!job) {
        return false;
    }
    bool loaded = job->loaded;
    fileName = job->fileName;
    reason = job->outOfMemory ? "Not enough memory to work out its normals or its simplified forms"
                              : job->model.LoadError();
    // Binary bytes that give nothing to draw are some other kind of file, named as such: no model.
    bool drawable = false;
    for (const ModelObject& object : job->model.objects) {
        drawable = drawable || !object.faces.empty();
    }
    if (loaded && !drawable && job->model.StartsBinary()) {
        loaded = false;
        reason = "not an OBJ text file";
    }
    for (const std::string& note : {std::string(job->model.LoadWarning()), job->unusableNormals}) {
        if (loaded && !note.empty()) {
            notes.push_back(note);
        }
    }
    if (problems != nullptr) {
        *problems = loaded ? std::move(job->problems) : std::vector<std::pair<std::string, std::string>>();
    }
    if (loaded) {
        target.Clear();
        target.Adopt(job->model);
        if (levels) {
            levels->Release();
            *levels = std::move(job->levels);
        }
    }
    job.reset();
    return loaded;
}
