// The overlay's text, printed line under line with the bitmap font.
#include "app/overlay.h"

#include "engine/frame_timer.h"
#include "text/font_text.h"
#include "text/text_renderer.h"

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
        // In the labels' red, on black so that it reads on a red region too; the name's characters as
        // the font holds them, which leaves no 0xFF to read as a colour code.
        text->PrintOnBacking(20, -1, Colour(0.0f, 0.0f, 0.0f), COLOUR_CODE "1%s", FontText(note).c_str());
    }
}
