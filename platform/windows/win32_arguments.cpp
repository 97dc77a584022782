// The arguments from the wide command line, split by CommandLineToArgvW, in UTF-8: the ANSI
// command line would lose every character outside its code page.
#include "platform/arguments.h"

#include "platform/windows/win32_text.h"

#include <windows.h>

#include <shellapi.h>

std::vector<std::string> ProgramArguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(Utf8FromWide(words[i]));
    }
    LocalFree(words);
    return arguments;
}
