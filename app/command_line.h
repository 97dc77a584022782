// The program's options: `pellucor [--fit] [--shade] [--materials] [--up y|z] [FILE]`, `--help`, `--version`.
// Parsing only; WinMain acts.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    enum Action { Run, Help, Version, Misuse };
    Action action = Run;
    bool fit = false;
    bool shade = false;
    bool materials = false; // --materials: the model's own colours and textures
    bool zUp = false;       // --up z: the model's +Z is up
    std::string file;       // empty: the default model file
    std::string error;      // for Misuse: what was wrong, in one line
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text, ending in a newline.
const char* UsageText();
extern const char* const kVersionText;
