// Parsing of the few options the program takes. "--" ends the options, so that a file whose name
// begins with '-' can still be named.
#include "app/command_line.h"

#include "platform/report_error.h"

// ParseCommandLine goes through the arguments once, left to right, and hands each to ParseOption
// or ParseFile, which fill in one shared CommandLine. Either returns false to end the pass at
// once, so the first help, version or misuse settles the action and what follows is not looked at.
// If nothing ends it, the action stays Run. Nothing is printed here: the caller acts on the
// result.
const char* const kVersionText = "pellucor 1.0.0\n";

const char* UsageText() {
    return "Usage: pellucor [--fit] [--shade] [--up y|z] [FILE]\n"
           "Shows an OBJ model on every region of a map: FILE, or model.obj in the working directory.\n"
           "The installed command pellucor starts it in its data folder, share/pellucor of its\n"
           "installation (/usr/share/pellucor from the Debian package), and reads model.obj there;\n"
           "a FILE named relative to the folder it is called from is found all the same.\n"
           "\n"
           "  --fit      scale the model to fill one region (6 x 6 units), resting on the ground\n"
           "  --shade    light the model: its own normals, or ones worked out from its faces\n"
           "  --up AXIS  the model's up axis: y (the default) or z, which is stood upright\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "A model file dropped on the window replaces the one shown, with the same options.\n"
           "\n"
           "Controls: the arrow keys pan the view; a left drag turns it about the point looked at, a right\n"
           "or middle drag pans it, the wheel zooms in and out, R brings back the start view.\n";
}

namespace {

// Ends the parse with `error`; false, for the caller to return.
bool Misuse(CommandLine& result, const std::string& error) {
    // Options parsed before the error keep their values in the result, so the action has to be
    // checked first.
    result.action = CommandLine::Misuse;
    result.error = error;
    return false;
}

// --up's axis, as the next argument or after '='; false on a misuse.
bool ParseUp(const std::vector<std::string>& arguments, size_t& i, CommandLine& result) {
    const std::string& argument = arguments[i];
    std::string axis;
    if (argument == "--up") {
        // Moves the caller's index onto the axis, and the loop's own increment then steps past it:
        // for "--up z" at 0 and 1, i becomes 1 here and 2 in the loop.
        if (++i == arguments.size()) {
            return Misuse(result, "pellucor: --up needs an axis, y or z");
        }
        axis = arguments[i];
    } else {
        // "--up=" is five characters long, so "--up=z" leaves "z"; a bare "--up=" leaves an empty
        // axis, refused below.
        axis = argument.substr(5);
    }
    if (axis != "y" && axis != "z") {
        return Misuse(result, "pellucor: --up takes y or z, not '" + axis + "'");
    }
    result.zUp = axis == "z";
    return true;
}

// One option; false when the parse ends with it.
bool ParseOption(const std::vector<std::string>& arguments, size_t& i, CommandLine& result) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "--version") {
        // "--help --bad" therefore gives Help, but "--bad --help" gives Misuse.
        result.action = argument == "--help" ? CommandLine::Help : CommandLine::Version;
        return false;
    }
    if (argument == "--fit") {
        result.fit = true;
    } else if (argument == "--shade") {
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        result.shade = true;
    } else if (argument == "--up" || argument.rfind("--up=", 0) == 0) {
        return ParseUp(arguments, i, result);
    } else {
        return Misuse(result, "pellucor: unknown option '" + ShownName(argument.c_str()) + "'");
    }
    return true;
}

// The one file; false on a misuse.
bool ParseFile(const std::string& argument, CommandLine& result) {
    // An empty result.file means that no file has been named yet, so an empty argument can't be
    // stored: a second file would then pass unnoticed.
    if (!result.file.empty() || argument.empty()) {
        return Misuse(result,
                      argument.empty() ? "pellucor: an empty file name" : "pellucor: more than one file");
    }
    result.file = argument;
    return true;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is too short for an option and is taken as a file name, as is a second "--".
        const bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (option && argument == "--") {
            optionsEnded = true;
        } else if (option ? !ParseOption(arguments, i, result) : !ParseFile(argument, result)) {
            return result;
        }
    }
    return result;
}
