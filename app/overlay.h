// The overlay's lines: title, frame rate, the model's statistics, the copies drawn and the note on the
// file named or dropped last. The font and its colours are set up by App::OnInit.
#pragma once

#include "model/model.h"

#include <string>

void PrintOverlay(const Model& model, int renderedCopies, const std::string& note);
