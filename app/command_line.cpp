// Parsing of the few options the program takes. "--" ends the options, so that a file whose name
// begins with '-' can still be named.
#include "app/command_line.h"

#include "platform/report_error.h"

const char* const kVersionText = "pellucor 1.0.0\n";

const char* UsageText() {
    return "Usage: pellucor [--fit] [--shade] [--up y|z] [FILE]\n"
           "Shows an OBJ model on every region of a map: FILE, or model.obj in the working directory.\n"
           "The installed command pellucor starts it in its data folder, share/pellucor of its\n"
           "installation (/usr/share/pellucor from the Debian package), and reads model.obj there;\n"
           "a FILE named relative to the folder it is called from is found all the same.\n"
           "\n"
           "  --fit      scale the model to stand in one region (4.8 of its 6 x 6 units), on the ground\n"
           "  --shade    light the model (its own normals, or ones worked out from its faces) over a\n"
           "             darker ground\n"
           "  --up AXIS  the model's up axis: y (the default) or z, which is stood upright; U switches\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "A model file dropped on the window replaces the one shown, with the same options.\n"
           "\n"
           "Controls: the arrow keys pan the view; a left drag turns it about the point pressed, a right\n"
           "or middle drag pans it, the wheel zooms toward the point under the pointer and out, a double\n"
           "click or F frames the copy under the pointer, U stands the model up or back, R or Home brings\n"
           "back the start view.\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (option && argument == "--") {
            optionsEnded = true;
        } else if (option && argument == "--help") {
            result.action = CommandLine::Help;
            return result;
        } else if (option && argument == "--version") {
            result.action = CommandLine::Version;
            return result;
        } else if (option && argument == "--fit") {
            result.fit = true;
        } else if (option && argument == "--shade") {
            result.shade = true;
        } else if (option && (argument == "--up" || argument.rfind("--up=", 0) == 0)) {
            // The axis as the next argument or after '='.
            std::string axis;
            if (argument == "--up") {
                if (++i == arguments.size()) {
                    result.action = CommandLine::Misuse;
                    result.error = "pellucor: --up needs an axis, y or z";
                    return result;
                }
                axis = arguments[i];
            } else {
                axis = argument.substr(5);
            }
            if (axis != "y" && axis != "z") {
                result.action = CommandLine::Misuse;
                result.error = "pellucor: --up takes y or z, not '" + axis + "'";
                return result;
            }
            result.zUp = axis == "z";
        } else if (option) {
            result.action = CommandLine::Misuse;
            result.error = "pellucor: unknown option '" + ShownName(argument.c_str()) + "'";
            return result;
        } else if (!result.file.empty() || argument.empty()) {
            result.action = CommandLine::Misuse;
            result.error = argument.empty() ? "pellucor: an empty file name" : "pellucor: more than one file";
            return result;
        } else {
            result.file = argument;
        }
    }
    return result;
}
