// Builds the demo's overlay font through the text renderer in a window of its own and writes to
// font_probe.txt, per character code, how far its list moves the pen, the width GetCharWidth32A gives,
// and where a print of it right-aligned at x 700 leaves the pen. Exit code 0 when it got that far.
#include "engine/engine.h"
#include "platform/platform.h"
#include "text/text_renderer.h"

#include <cstdio>

namespace {

class ProbeEngine : public Engine {};

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The pen's window x.
float PenX() {
    GLfloat pos[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
    return pos[0];
}

} // namespace

int main() {
    WNDCLASSEXA wcex = {};
    wcex.cbSize = sizeof(wcex);
    wcex.lpfnWndProc = ProbeProc;
    wcex.lpszClassName = "FONTPROBE";
    if (!RegisterClassExA(&wcex)) {
        return 2;
    }
    const DWORD style = WS_CAPTION | WS_SYSMENU;
    RECT rect = {0, 0, 800, 600};
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    HWND window = CreateWindowExA(0, "FONTPROBE", "font probe", style, 0, 0, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        return 3;
    }
    ShowWindow(window, SW_SHOW);
    ProbeEngine engine;
    if (!engine.Create(window)) {
        return 4;
    }
    const int width = engine.GetWidth(), height = engine.GetHeight();
    glViewport(0, 0, width, height);

    TextRenderer* text = TextRenderer::Instance();
    text->SetEngine(&engine);
    text->BuildFont("Arial", 16, true, false, false, false);
    // The same font once more, for GDI's own widths.
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, 0, "Arial");
    HGDIOBJ oldFont = SelectObject(engine.GetDC(), font);

    FILE* out = std::fopen("font_probe.txt", "w");
    if (!out) {
        return 5;
    }
    for (int code = 1; code < 255; ++code) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRasterPos2i(100, 100);
        glCallList(1000 + code);
        const float listAdvance = PenX() - 100;

        INT charWidth = -1;
        GetCharWidth32A(engine.GetDC(), code, code, &charWidth);

        const char one[2] = {static_cast<char>(code), 0};
        text->PrintAligned(0, 20, 700, 0, 2, "%s", one);
        std::fprintf(out, "%d %g %d %g\n", code, listAdvance, charWidth, PenX());
    }
    SelectObject(engine.GetDC(), oldFont);
    DeleteObject(font);
    return std::fclose(out) == 0 ? 0 : 6;
}
