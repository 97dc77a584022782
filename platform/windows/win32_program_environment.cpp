// A GUI program on Windows starts without a console, and the C runtime buffers a redirected stderr
// whole; and "Open with", a shortcut or cmd in another folder starts the program anywhere, while its
// data files lie beside the .exe.
#include "platform/program_environment.h"

#include "platform/windows/win32_text.h"

#include <windows.h>

#include <cstdio>

namespace {

// A handle the starter handed down: a file, a pipe or a console.
bool Handed(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The folder of the running .exe, with its final backslash; empty when it cannot be had.
std::wstring ExeFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // Cut short: the longest path the system has is 32767 characters.
        if (path.size() > 32768) {
            return {};
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

} // namespace

void PrepareStandardStreams() {
    const bool out = Handed(STD_OUTPUT_HANDLE), err = Handed(STD_ERROR_HANDLE);
    if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!out) {
            std::freopen("CONOUT$", "w", stdout);
        }
        if (!err) {
            std::freopen("CONOUT$", "w", stderr);
        }
    }
    // The runtime has no line buffering (it reads _IOLBF as full); each error line is one write.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

const char* StartingPlaceText() {
    return "Shows an OBJ model on every region of a map: FILE, or model.obj from the folder it is\n"
           "started in or, where that has none, from the folder of pellucor.exe, where the zip and\n"
           "the installer put it beside the font file. A FILE named relative to the folder it is\n"
           "started in is found from there. Installed, Pellucor is among the programs that\n"
           "\"Open with\" offers for .obj files, and shows the file chosen.\n";
}

std::string ProgramFolder() {
    const std::wstring folder = ExeFolder();
    return folder.empty() ? std::string() : Utf8FromWide(folder.c_str());
}

bool PathPresent(const std::string& path) {
    std::wstring wide;
    if (!WideFromUtf8(path.c_str(), wide) || wide.empty()) {
        return false;
    }
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}
