// The overlay's text, printed line under line with the bitmap font.
#include "app/overlay.h"

#include "engine/frame_timer.h"
#include "text/text_renderer.h"

#include <algorithm>

// The colour-code marker; kept as its own literal so that the key byte is not read as a hex digit.
#define COLOUR_CODE "\xff"

void PrintOverlay(const Model& model, int renderedCopies, const std::string& note) {
    TextRenderer* text = TextRenderer::Instance();
    text->Print(20, 20, COLOUR_CODE "4Brakmoor");
    text->Print(20, -1, COLOUR_CODE "1FPS: " COLOUR_CODE "2%.2f", FrameTimer::Instance()->GetFps());
    text->Print(20, -1, COLOUR_CODE "4Model Info");
    text->Print(20, -1, COLOUR_CODE "1Objects: " COLOUR_CODE "2%d", model.GetObjectCount());
    text->Print(20, -1, COLOUR_CODE "1Points: " COLOUR_CODE "2%d", model.GetPointCount());
    text->Print(20, -1, COLOUR_CODE "1Faces: " COLOUR_CODE "2%d", model.GetFaceCount());
    text->Print(20, -1, COLOUR_CODE "1Rendered Copys: " COLOUR_CODE "2%d", renderedCopies);
    if (!note.empty()) {
        // In the labels' red; a name's own 0xFF bytes would read as colour codes.
        std::string shown = note;
        std::replace(shown.begin(), shown.end(), '\xff', '?');
        text->Print(20, -1, COLOUR_CODE "1%s", shown.c_str());
    }
}
