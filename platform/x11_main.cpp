// The process entry of the X11 build: main() sets the allocator up for the frame loop and hands over
// to the program's WinMain.
#include "platform/win32_api.h"

#include <malloc.h>
#include <string>

int main(int argc, char** argv) {
    // The GL driver allocates and frees several MB every frame (vertex buffers, binned scene blocks).
    // By default glibc gives the freed top of the heap back to the kernel each time and the next frame
    // faults it in again; keeping up to 8 MB ends that (4 MB does not). Start-up's own garbage is given
    // back once, at the first buffer swap.
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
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
