// Cost of building the 255 glyph display lists of the demo font, and of printing one 20-character
// overlay line, set against a frame that only clears and finishes. Runs in a real window of the layer.
#include "engine/engine.h"
#include "tests/support/x_server.h"
#include "text/text_renderer.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class ViewEngine : public Engine {
  protected:
    void OnInit() override { glViewport(0, 0, 800, 600); }
};

// One shown window with a current context for the whole run; null when there is no X server.
ViewEngine* Bound() {
    static ViewEngine* engine = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (!testx::StartServer()) {
            return nullptr;
        }
        WNDCLASSEXA wcex = {};
        wcex.cbSize = sizeof(wcex);
        wcex.lpfnWndProc = PlainProc;
        wcex.lpszClassName = "TEXTBENCH";
        RegisterClassExA(&wcex);
        HWND window = CreateWindowExA(0, "TEXTBENCH", "bench", WS_CAPTION, 0, 0, 800, 600, nullptr, nullptr,
                                      nullptr, nullptr);
        if (!window) {
            return nullptr;
        }
        ShowWindow(window, SW_SHOWNORMAL);
        engine = new ViewEngine;
        if (!engine->Create(window)) {
            delete engine;
            engine = nullptr;
            return nullptr;
        }
        TextRenderer* text = TextRenderer::Instance();
        text->SetEngine(engine);
        text->BuildFont("Arial", 16, true, false, false, false);
        text->SetColour('1', Colour(1, 0, 0));
        text->SetColour('2', Colour(0, 1, 0));
    }
    return engine;
}

void BM_BuildFont(benchmark::State& state) {
    if (!Bound()) {
        state.SkipWithError("no window or GL context");
        return;
    }
    for (auto _ : state) {
        TextRenderer::Instance()->BuildFont("Arial", 16, true, false, false, false);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * 255);
}
BENCHMARK(BM_BuildFont)->Unit(benchmark::kMillisecond);

// The lists alone, with the font already resolved and selected.
void BM_UseFontBitmaps(benchmark::State& state) {
    ViewEngine* engine = Bound();
    if (!engine) {
        state.SkipWithError("no window or GL context");
        return;
    }
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, 0, "Arial");
    HGDIOBJ own = SelectObject(engine->GetDC(), font);
    for (auto _ : state) {
        wglUseFontBitmapsA(engine->GetDC(), 0, 255, 1000);
        glFinish();
    }
    SelectObject(engine->GetDC(), own);
    DeleteObject(font);
    state.SetItemsProcessed(state.iterations() * 255);
}
BENCHMARK(BM_UseFontBitmaps)->Unit(benchmark::kMillisecond);

void BM_ClearAndFinish(benchmark::State& state) {
    if (!Bound()) {
        state.SkipWithError("no window or GL context");
        return;
    }
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
}
BENCHMARK(BM_ClearAndFinish)->Unit(benchmark::kMicrosecond);

// state.range(0): 0 for a plain line, 1 for the demo's coloured frame-rate line.
void BM_Print20(benchmark::State& state) {
    if (!Bound()) {
        state.SkipWithError("no window or GL context");
        return;
    }
    TextRenderer* text = TextRenderer::Instance();
    const bool coloured = state.range(0) != 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        if (coloured) {
            // "FPS: 1234.5678901234" is 20 characters drawn.
            text->Print(20, 20,
                        "\xff"
                        "1FPS: \xff"
                        "2%.10f",
                        1234.5678901234);
        } else {
            text->Print(20, 20, "Objects: %d, Points", 12345);
        }
        glFinish();
    }
}
BENCHMARK(BM_Print20)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The CPU side alone: the calls are queued, not waited for. state.range(0) characters: 0 shows the
// fixed cost of the matrix and attribute frame.
void BM_PrintQueued(benchmark::State& state) {
    if (!Bound()) {
        state.SkipWithError("no window or GL context");
        return;
    }
    TextRenderer* text = TextRenderer::Instance();
    const char* line = state.range(0) == 0 ? "" : "Objects: 12345, Poin";
    int n = 0;
    for (auto _ : state) {
        text->Print(20, 20, "%s", line);
        if (++n % 1024 == 0) {
            glFinish();
        }
    }
    glFinish();
}
BENCHMARK(BM_PrintQueued)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
