// The program with one block of ours never freed, for showing that LeakSanitizer still reports our own
// leaks with the libraries' caches suppressed. Otherwise it is the program: the same WinMain.
#include "platform/platform.h"

#include <cstring>

// Kept out of line so that the report names it.
[[gnu::noinline]] void PlantLeak() {
    char* block = new char[4096];
    std::memset(block, 1, 4096);
    // Only the pointer's last copy is dropped, so the block is unreachable at exit.
    asm volatile("" : : "r"(block) : "memory");
}

int main() {
    PlantLeak();
    static char module;
    return WinMain(reinterpret_cast<HINSTANCE>(&module), nullptr, const_cast<char*>(""), SW_SHOWDEFAULT);
}
