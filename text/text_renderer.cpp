// Placeholder until the text renderer lands.
#include "text/text_renderer.h"

TextRenderer::TextRenderer() : engine(nullptr), fontHeight(0), lastY(0) {}
void TextRenderer::SetEngine(Engine* engine_) { engine = engine_; }
void TextRenderer::AddFontFile(std::string fileName) { fontFiles.push_back(fileName); }
void TextRenderer::RemoveFontFiles() { fontFiles.clear(); }
void TextRenderer::BuildFont(std::string, int height, bool, bool, bool, bool) { fontHeight = height; }
void TextRenderer::SetColour(unsigned char key, const Colour& colour) { colours[key] = colour; }
void TextRenderer::SetCurrentColour(const Colour& colour) { currentColour = colour; }
void TextRenderer::Print(int, int, const char*, ...) {}
void TextRenderer::PrintAligned(int, int, int, int, int, const char*, ...) {}
