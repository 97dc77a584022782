// The shell's idle loop over the X11 layer with an engine that only clears and swaps, in an 800 x 600
// window under Xvfb: frames per second, and X requests per frame counted on the layer's connection.
// Variants set an unchanged title (Draw FPS off), a changing one (Draw FPS on), and sample the four
// arrow keys as the demo's frame does.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "tests/support/x_server.h"

#include <cstdio>

#include "platform/linux/x11_internal.h"

namespace {

class EmptyEngine : public Engine {
  public:
    bool sampleKeys = false;

  protected:
    void OnFrame() override {
        if (sampleKeys) {
            for (int key : {VK_UP, VK_RIGHT, VK_DOWN, VK_LEFT}) {
                benchmark::DoNotOptimize(GetAsyncKeyState(key));
            }
        }
        BeginScene();
        EndScene();
    }
};

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

struct Rig {
    HWND window = nullptr;
    EmptyEngine engine;
};

// One window and engine for the whole run, made like the program's; null when Xvfb or GLX fail.
Rig* TheRig() {
    static Rig* rig = nullptr;
    static bool tried = false;
    if (tried) {
        return rig;
    }
    tried = true;
    if (!testx::StartServer()) {
        return nullptr;
    }
    WNDCLASSEXA wcex = {};
    wcex.cbSize = sizeof(wcex);
    wcex.lpfnWndProc = Proc;
    wcex.lpszMenuName = MAKEINTRESOURCEA(109);
    wcex.lpszClassName = "LOOPBENCH";
    RegisterClassExA(&wcex);
    const DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT rect = {0, 0, 800, 600};
    AdjustWindowRectEx(&rect, style, TRUE, WS_EX_APPWINDOW);
    auto* made = new Rig;
    made->window =
        CreateWindowExA(WS_EX_APPWINDOW, "LOOPBENCH", "Pellucor", style, 0, 0, rect.right - rect.left,
                        rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    if (!made->window) {
        return nullptr;
    }
    ShowWindow(made->window, SW_SHOWNORMAL);
    if (!made->engine.Create(made->window)) {
        return nullptr;
    }
    made->engine.Resize();
    rig = made;
    return rig;
}

// One pass of the shell's loop without a message: peek, title, frame.
void Loop(benchmark::State& state, bool drawFps, bool sampleKeys) {
    Rig* rig = TheRig();
    if (!rig) {
        state.SkipWithError("no window or GL context under Xvfb");
        return;
    }
    rig->engine.sampleKeys = sampleKeys;
    HWND window = rig->window;
    Display* dpy = x11Display();
    MSG msg;
    int frame = 0;
    char title[100];
    unsigned long requestsBefore = XNextRequest(dpy);
    for (auto _ : state) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
        if (drawFps) {
            std::snprintf(title, sizeof(title), "Pellucor | FPS: %d.00", frame++);
            SetWindowTextA(window, title);
        } else {
            SetWindowTextA(window, "Pellucor");
        }
        rig->engine.Frame();
    }
    // Requests Mesa sends through its own XCB calls are folded into Xlib's count at its next request.
    XSync(dpy, False);
    unsigned long requests = XNextRequest(dpy) - requestsBefore - 1;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_requests_per_frame"] =
        static_cast<double>(requests) / static_cast<double>(state.iterations());
}

void BM_EmptyLoop_DrawFpsOff(benchmark::State& state) {
    Loop(state, false, false);
}
void BM_EmptyLoop_DrawFpsOn(benchmark::State& state) {
    Loop(state, true, false);
}
void BM_EmptyLoop_DrawFpsOff_ArrowKeys(benchmark::State& state) {
    Loop(state, false, true);
}

BENCHMARK(BM_EmptyLoop_DrawFpsOff)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_EmptyLoop_DrawFpsOn)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_EmptyLoop_DrawFpsOff_ArrowKeys)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
