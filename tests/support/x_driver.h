// Drives a whole program in the test X server as a person would: starts it in a directory, finds its
// window, reads its title and geometry, clicks and types through XTest, asks the window manager to
// close, minimise or restore it, takes screenshots, and waits for it to exit. Every wait is bounded;
// a program still running when its driver goes away is killed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testx {

using std::chrono::milliseconds;

// A rectangle in root-window coordinates.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Polls `condition` every 10 ms until it holds or `timeout` passes; returns its last value.
bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout);

// Waits until the test server's window manager, if one runs, has handled every request sent before
// (one that has just announced itself may still drop new windows); false on timeout.
bool SyncWindowManager(milliseconds timeout = milliseconds(15000));

// A fresh directory under /tmp, removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    // Copies the file `source` into the directory under `name` (default: its own name); false on failure.
    bool Copy(const std::string& source, const std::string& name = "");

  private:
    std::string dir;
};

class Program {
  public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Starts `path` with `arguments` in `workingDirectory` on the test X server (started if needed), its
    // stderr kept in a file there. `environment` entries are "NAME=value" to set or "NAME" to unset.
    // False on failure.
    bool Start(const std::string& path, const std::string& workingDirectory,
               const std::vector<std::string>& environment = {},
               const std::vector<std::string>& arguments = {});
    // Waits for the program's top-level window (found by _NET_WM_PID); false on timeout.
    bool WaitForWindow(milliseconds timeout = milliseconds(20000));
    // The program's top-level window (0 until WaitForWindow succeeded).
    unsigned long window() const { return topLevel; }

    // The window title: _NET_WM_NAME, else WM_NAME; empty when unreadable.
    std::string Title();
    // Waits until the title satisfies `condition`; false on timeout.
    bool WaitForTitle(const std::function<bool(const std::string&)>& condition,
                      milliseconds timeout = milliseconds(15000));
    // The top-level window's own rectangle (inside any window-manager frame).
    Rect WindowRect();
    // The largest child window of the top-level window: the client area the program draws into.
    Rect ClientRect();
    // The window manager's frame around the top-level window (the window itself when unmanaged).
    Rect FrameRect();
    // The WM_NORMAL_HINTS minimum and maximum sizes as {minW, minH, maxW, maxH}; zeros when unset.
    std::vector<int> SizeHints();
    // True while the window manager shows the window as iconified (WM_STATE IconicState).
    bool Minimised();
    // Waits until the keyboard focus is on the window or inside it; false on timeout.
    bool WaitForFocus(milliseconds timeout = milliseconds(15000));
    // The server's viewable override-redirect top-level windows larger than 8 x 8 (menu popups), in
    // stacking order.
    std::vector<unsigned long> Popups();
    // Waits until a popup shows that is not among `before` (the last such, when several) and returns its
    // rectangle; an empty one on timeout.
    Rect WaitForPopup(const std::vector<unsigned long>& before, milliseconds timeout = milliseconds(10000));

    // Moves the pointer to a root position.
    void MoveTo(int x, int y);
    // Moves there and clicks `button`, waiting until a window manager holding the click lets it through.
    void Click(int x, int y, int button = 1);
    // Presses or releases a pointer button where the pointer is, for drags (4 and 5 are the wheel).
    void Button(int button, bool press);
    // Presses and releases the key of `keysym` with the `modifiers` keysyms held (e.g. XK_Alt_L).
    void Tap(unsigned long keysym, const std::vector<unsigned long>& modifiers = {});
    // Presses or releases one key, for holds.
    void Key(unsigned long keysym, bool press);

    // Asks the window manager to close the window, as its close box does (_NET_CLOSE_WINDOW).
    void Close();
    // Sends the window WM_DELETE_WINDOW itself, as a window manager does for its close box: the close
    // where none runs.
    void Delete();
    // Asks the window manager to iconify the window (WM_CHANGE_STATE).
    void Minimise();
    // Asks the window manager to restore and activate the window (_NET_ACTIVE_WINDOW).
    void Restore();
    // Asks the window manager to maximise the window (_NET_WM_STATE).
    void Maximise();
    // Asks for a new size of the window, as a resize by the user would (_NET_MOVERESIZE_WINDOW).
    void Resize(int width, int height);

    // The pixels of a root rectangle as 0xRRGGBB, row by row from the top; empty on failure.
    std::vector<uint32_t> Screenshot(const Rect& area);
    // Writes a Screenshot result as a binary PPM file, for looking at a failure.
    static bool SavePpm(const std::vector<uint32_t>& pixels, int width, int height, const std::string& file);

    // True while the process has not exited.
    bool Running();
    // Waits for the exit: the exit code, 128 + signal when killed by a signal, -1 when it had to be
    // killed after `timeout`.
    int WaitForExit(milliseconds timeout = milliseconds(10000));
    // Everything the program wrote to stderr so far.
    std::string Stderr() const;
    int pid() const { return child; }

  private:
    void* display = nullptr;
    int child = 0;
    int status = 0;
    bool exited = false;
    unsigned long topLevel = 0;
    std::string stderrFile;
};

} // namespace testx
