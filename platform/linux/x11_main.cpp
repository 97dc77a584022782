// The process entry of the X11 build: main() sets the allocator up for the frame loop and hands over
// to the program's WinMain.
#include "platform/arguments.h"
#include "platform/linux/heap_tuning.h"
#include "platform/linux/win32_api.h"

#include <string>

int main(int argc, char** argv) {
    heap::TuneForFrames();
    SetProgramArguments(argc, argv);
    // The command line without the program name, as WinMain receives it.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            commandLine += ' ';
        }
        commandLine += argv[i];
    }
    static char module;
    return WinMain(reinterpret_cast<HINSTANCE>(&module), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
