// The forms a handed-over model can be drawn in, side by side in one run: 256 copies (a 16 x 16 grid,
// as the map's leaves) drawn in immediate mode, from display lists and from vertex arrays, on the kinds
// of model that decide between them: one big object, 2,000 small objects with no transform (batched into
// a few parts), the same 2,000 each under a transform of its own (a part each), and the demo's own small
// model. Read the times against the immediate row of the same model. A figure, not a test.
#include "app/app.h"
#include "model/compiled_model.h"
#include "model/obj_model.h"
#include "platform/platform.h"
#include "tests/support/gl_window.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

App theApp;

namespace {

// A grid of `columns` x `rows` cells in the unit square, two triangles a cell, at height `y`.
void AddGrid(ModelObject& object, int columns, int rows, float x0, float z0, float size, float y) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const float x = x0 + size * c / columns, z = z0 + size * r / rows;
            const float dx = size / columns, dz = size / rows;
            const float corners[6][2] = {{x, z},      {x + dx, z},      {x, z + dz},
                                         {x + dx, z}, {x + dx, z + dz}, {x, z + dz}};
            for (int t = 0; t < 2; ++t) {
                Face face;
                for (int k = 0; k < 3; ++k) {
                    Vertex& v = face.corners[k];
                    v.position[0] = corners[t * 3 + k][0];
                    v.position[1] = y + 0.3f * std::sin(corners[t * 3 + k][0] * 3.0f);
                    v.position[2] = corners[t * 3 + k][1];
                    v.normal = Vec3(0.0f, 1.0f, 0.0f);
                }
                object.faces.push_back(face);
            }
        }
    }
}

Model& Kind(int kind) {
    static Model models[4];
    Model& model = models[kind];
    if (!model.objects.empty()) {
        return model;
    }
    if (kind == 0) {
        model.objects.resize(1);
        AddGrid(model.objects[0], 224, 224, 0.0f, 0.0f, 6.0f, 0.5f); // 100,352 triangles
    } else if (kind == 1 || kind == 2) {
        model.objects.resize(2000);
        for (int i = 0; i < 2000; ++i) {
            AddGrid(model.objects[i], 5, 2, (i % 50) * 0.12f, (i / 50) * 0.15f, 0.1f, 0.2f); // 20 each
            if (kind == 2) {
                model.SetTranslation(&model.objects[i], 0.0f, 0.001f * static_cast<float>(i), 0.0f);
            }
        }
    } else {
        ObjModel loaded;
        loaded.Load(PELLUCOR_RUN_DIR "/model.obj");
        model.Adopt(loaded);
    }
    return model;
}

testx::GlWindow* Window() {
    static testx::GlWindow* window = nullptr;
    if (!window) {
        window = new testx::GlWindow(800, 600);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 800.0 / 600.0, 0.1, 1000.0);
        glMatrixMode(GL_MODELVIEW);
    }
    return window;
}

void BM_Copies(benchmark::State& state) {
    if (!Window()->ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    const Model& model = Kind(static_cast<int>(state.range(0)));
    const auto form = static_cast<CompiledModel::Kind>(state.range(1));
    CompiledModel compiled;
    compiled.Build(model, form);
    while (!compiled.CompileStep(std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
    }
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        gluLookAt(48, 60, 130, 48, 0, 48, 0, 1, 0);
        for (int i = 0; i < 256; ++i) {
            glPushMatrix();
            glTranslatef(static_cast<float>(i % 16 * 6), 0.0f, static_cast<float>(i / 16 * 6));
            if (form == CompiledModel::Immediate) {
                model.Render();
            } else {
                compiled.Render();
            }
            glPopMatrix();
        }
        glFinish();
    }
    compiled.Release();
    static const char* const kinds[] = {"one big object", "2000 objects", "2000 objects, own transforms",
                                        "the demo's model"};
    static const char* const forms[] = {"immediate", "display lists", "vertex arrays"};
    state.SetLabel(std::string(kinds[state.range(0)]) + ", " + forms[state.range(1)]);
}
BENCHMARK(BM_Copies)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
