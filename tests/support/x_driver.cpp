/*
 * Runs one program on the X server named by DisplayName() and observes and steers it from outside,
 * through window properties, tree queries, client messages and XTest input. Start opens the
 * connection and forks the child; WaitForWindow then searches the window tree for the child's pid
 * and stores the match in topLevel. The title, geometry, focus and window-manager calls depend on
 * that order: before it they return empty values or do nothing. Waits poll through WaitUntil with
 * fresh queries, so no event loop is needed. Running and WaitForExit share child, status and
 * exited, so that a process is reaped once and its pid is not used afterwards.
 */
#include "tests/support/x_driver.h"

#include "tests/support/x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testx {
namespace {

// The header holds the connection as void*, which keeps Xlib and its macros out of the files that
// include it; the methods here cast it back through this.
Display* Dpy(void* display) {
    return static_cast<Display*>(display);
}

// Reads a property of up to `longs` items; empty when missing.
std::vector<unsigned char> ReadProperty(Display* dpy, Window w, Atom property, Atom type, int* format,
                                        unsigned long* items, long longs = 1 << 16) {
    Atom actual = None;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned char> bytes;
    *format = 0;
    *items = 0;
    // The length counts 32-bit units whatever the format, so the default of 65536 reads up to
    // 262144 bytes of text. A property of another type also returns Success, with its real type
    // but no items, and so comes out empty like a missing one.
    if (XGetWindowProperty(dpy, w, property, 0, longs, False, type, &actual, format, &count, &after, &data) ==
            Success &&
        data && actual != None) {
        // Xlib hands out format-32 items as C longs, not as 4-byte values: where long has 8 bytes,
        // 4 such items fill 32 bytes, while 5 items of format 8 fill 5. Callers cast the bytes to
        // long* for the same reason.
        size_t unit = *format == 32 ? sizeof(long) : static_cast<size_t>(*format / 8);
        bytes.assign(data, data + count * unit);
        *items = count;
    }
    // Xlib can return a buffer even with no items in it, so freeing does not depend on the check
    // above.
    if (data) {
        XFree(data);
    }
    return bytes;
}

// Searches depth first and returns the first match, or 0. It has to descend below the root's
// children because a reparenting window manager puts the program's window inside a frame of its
// own.
Window FindByPid(Display* dpy, Window w, long pid, Atom pidAtom) {
    int format;
    unsigned long items;
    std::vector<unsigned char> value = ReadProperty(dpy, w, pidAtom, XA_CARDINAL, &format, &items, 1);
    // Only a mapped one: a program may keep hidden helper windows of its own (Wine does).
    XWindowAttributes attributes;
    // The item count is checked before the cast, as an empty vector has nothing to read.
    // IsUnviewable passes too: a window mapped inside a frame that is not yet mapped is found
    // here, and WaitForWindow then holds out for IsViewable.
    if (items == 1 && format == 32 && reinterpret_cast<long*>(value.data())[0] == pid &&
        XGetWindowAttributes(dpy, w, &attributes) && attributes.map_state != IsUnmapped) {
        return w;
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            found = FindByPid(dpy, children[i], pid, pidAtom);
        }
        if (children) {
            XFree(children);
        }
    }
    return found;
}

Rect RootRect(Display* dpy, Window w) {
    XWindowAttributes attributes;
    Rect r;
    // An unreadable window gives the all-zero Rect, which ClientRect passes over as having no
    // area.
    if (!XGetWindowAttributes(dpy, w, &attributes)) {
        return r;
    }
    Window child;
    // The x and y in the attributes are relative to the parent, which may be a frame, so the
    // window's own origin is translated to root coordinates instead.
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &r.x, &r.y, &child);
    r.width = attributes.width;
    r.height = attributes.height;
    return r;
}

// Sends a message about `w` to the root window, where a window manager listens for such requests.
// With no manager running nobody acts on it.
void SendToRoot(Display* dpy, Window w, const char* type, long l0, long l1 = 0, long l2 = 0, long l3 = 0,
                long l4 = 0) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(dpy, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // The two masks pick the clients that selected substructure events on the root, as a window
    // manager does.
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // XSendEvent merely queues the request; callers such as Close return without another X call
    // that would push it out.
    XFlush(dpy);
}

} // namespace

bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout) {
    // The steady clock keeps the bound right when the system time is changed during a wait.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // Asks once more, because the condition may have come true between the check above and
            // the reading of the clock. With a timeout of 0 it is thus evaluated twice, without a
            // sleep.
            return condition();
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
}

bool SyncWindowManager(milliseconds timeout) {
    // Uses a connection of its own, so it works without a Program and takes its probe window with
    // it when it closes.
    Display* dpy = XOpenDisplay(DisplayName().c_str());
    if (!dpy) {
        return false;
    }
    int format;
    unsigned long items;
    Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    bool answered = true;
    // Without this property on the root no manager has announced itself; there is nothing to wait
    // for and `answered` stays true.
    if (!ReadProperty(dpy, DefaultRootWindow(dpy), check, XA_WINDOW, &format, &items, 1).empty()) {
        // The manager answers a frame-extents request on a fresh window once it has handled all before.
        // A request sent before it listens is lost, so it is sent again now and then.
        Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
        // The probe is new and has no such property yet, so finding one on it means that the
        // manager has answered.
        Atom extents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
        int polls = 0;
        answered = WaitUntil(
            [&] {
                // With 10 ms between polls the request goes out at polls 0, 10, 20 and so on,
                // about every 100 ms.
                if (polls++ % 10 == 0) {
                    SendToRoot(dpy, probe, "_NET_REQUEST_FRAME_EXTENTS", 0);
                }
                return !ReadProperty(dpy, probe, extents, XA_CARDINAL, &format, &items, 4).empty();
            },
            timeout);
    }
    // Closing the connection also makes the server destroy the probe window.
    XCloseDisplay(dpy);
    return answered;
}

TempDir::TempDir() {
    char pattern[] = "/tmp/pellucor-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place. On failure `dir` stays empty, which the destructor
    // takes as nothing to remove.
    if (mkdtemp(pattern)) {
        dir = pattern;
    }
}

TempDir::~TempDir() {
    if (!dir.empty()) {
        // The overload with an error code reports failure without throwing, as a destructor must
        // not let an exception out.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

bool TempDir::Copy(const std::string& source, const std::string& name) {
    std::error_code error;
    // Without a name, "/data/a.txt" becomes a.txt in the directory; a file already there is
    // overwritten.
    std::string target =
        dir + "/" + (name.empty() ? std::filesystem::path(source).filename().string() : name);
    return std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing,
                                      error);
}

Program::Program() = default;

Program::~Program() {
    // Once `exited` is set the child has been reaped and its pid may belong to another process, so
    // it must not be signalled.
    if (child > 0 && !exited) {
        // A negative pid addresses the process group the child made for itself, which takes its
        // helper processes along. The second kill covers a child that has not reached setpgid yet
        // and so has no group.
        kill(-child, SIGKILL);
        kill(child, SIGKILL);
        // Reaps the child, which would otherwise stay a zombie for the rest of the test process.
        waitpid(child, nullptr, 0);
    }
    if (display) {
        XCloseDisplay(Dpy(display));
    }
}

bool Program::Start(const std::string& path, const std::string& workingDirectory,
                    const std::vector<std::string>& environment, const std::vector<std::string>& arguments) {
    if (!StartServer()) {
        return false;
    }
    // A second Start on the same object reuses the open connection.
    if (!display) {
        display = XOpenDisplay(DisplayName().c_str());
        if (!display) {
            return false;
        }
    }
    // A window manager that has announced itself may still be starting and drop a new window.
    SyncWindowManager();
    stderrFile = workingDirectory + "/stderr.log";
    // Made before the fork: the child only execs.
    std::vector<char*> argv = {const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    // execv needs a null at the end. The other entries point into `path` and `arguments`, which
    // outlive the fork.
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        // Makes the child the leader of a group numbered like its pid, which the kill(-child)
        // calls rely on.
        setpgid(0, 0);
        if (chdir(workingDirectory.c_str()) != 0) {
            // _exit skips the exit handlers and stdio buffers copied from the test process. Start
            // has returned true by then or will do so, so a failed chdir shows up as exit code 126
            // and a failed execv as 127 from WaitForExit.
            _exit(126);
        }
        int devnull = open("/dev/null", O_RDWR);
        int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(err, 2);
        // Closes descriptors inherited from the test, among them its X connection, and the two
        // originals duplicated above.
        for (int fd = 3; fd < 256; ++fd) {
            close(fd);
        }
        for (const std::string& entry : environment) {
            // Splits at the first equals sign, so "A=b=c" sets A to "b=c", and "A=" sets it to an
            // empty value rather than unsetting it.
            size_t equals = entry.find('=');
            if (equals == std::string::npos) {
                unsetenv(entry.c_str());
            } else {
                setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
            }
        }
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    child = pid;
    exited = false;
    // Forgets the window of an earlier run, so that WaitForWindow searches again for the new pid.
    topLevel = 0;
    return true;
}

bool Program::WaitForWindow(milliseconds timeout) {
    if (!display) {
        return false;
    }
    Display* dpy = Dpy(display);
    Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    // Found, and mapped: with a window manager, once it has taken the window on.
    return WaitUntil(
        [&] {
            // Running also reaps a child that has ended, after which its pid is no longer looked
            // for.
            if (!Running()) {
                return false;
            }
            // A window once found is kept over the following polls, which then check just its
            // state.
            if (!topLevel) {
                topLevel = FindByPid(dpy, DefaultRootWindow(dpy), child, pidAtom);
            }
            if (!topLevel) {
                return false;
            }
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(dpy, topLevel, &attributes) || attributes.map_state != IsViewable) {
                return false;
            }
            int format;
            unsigned long items;
            Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
            bool managerRunning =
                !ReadProperty(dpy, DefaultRootWindow(dpy), check, XA_WINDOW, &format, &items, 1).empty();
            // A window manager writes WM_STATE on a window it has taken on. With none running
            // nobody would, so being viewable has to do. The property's type is the atom WM_STATE
            // itself, hence the same atom twice.
            return !managerRunning ||
                   !ReadProperty(dpy, topLevel, wmState, wmState, &format, &items, 2).empty();
        },
        timeout);
}

std::string Program::Title() {
    if (!display || !topLevel) {
        return "";
    }
    Display* dpy = Dpy(display);
    int format;
    unsigned long items;
    std::vector<unsigned char> name = ReadProperty(dpy, topLevel, XInternAtom(dpy, "_NET_WM_NAME", False),
                                                   XInternAtom(dpy, "UTF8_STRING", False), &format, &items);
    // The fallback accepts the type STRING; a WM_NAME of another type reads as empty.
    if (name.empty()) {
        name = ReadProperty(dpy, topLevel, XA_WM_NAME, XA_STRING, &format, &items);
    }
    return std::string(name.begin(), name.end());
}

bool Program::WaitForTitle(const std::function<bool(const std::string&)>& condition, milliseconds timeout) {
    // Title gives an empty string while no window is known, so a condition that accepts one holds
    // at once.
    return WaitUntil([&] { return condition(Title()); }, timeout);
}

Rect Program::WindowRect() {
    return display && topLevel ? RootRect(Dpy(display), topLevel) : Rect{};
}

Rect Program::ClientRect() {
    Rect best;
    if (!display || !topLevel) {
        return best;
    }
    Display* dpy = Dpy(display);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy, topLevel, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            Rect r = RootRect(dpy, children[i]);
            // Compares areas among direct children: 400 x 300 (120000) beats 400 x 20 (8000). On a
            // tie the earlier one stays, which is the lower in the stacking order; without
            // children the result is all zeros.
            if (r.width * r.height > best.width * best.height) {
                best = r;
            }
        }
        if (children) {
            XFree(children);
        }
    }
    return best;
}

Rect Program::FrameRect() {
    if (!display || !topLevel) {
        return {};
    }
    Display* dpy = Dpy(display);
    Window w = topLevel;
    for (;;) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) {
            break;
        }
        if (children) {
            XFree(children);
        }
        // Stops at the window directly below the root. For an unmanaged window that is topLevel
        // itself on the first pass; for a framed one it is the outermost frame.
        if (parent == root) {
            break;
        }
        w = parent;
    }
    return RootRect(dpy, w);
}

std::vector<int> Program::SizeHints() {
    std::vector<int> sizes(4, 0);
    if (!display || !topLevel) {
        return sizes;
    }
    XSizeHints hints = {};
    long supplied = 0;
    if (XGetWMNormalHints(Dpy(display), topLevel, &hints, &supplied)) {
        // Hints can be present without a minimum or maximum, so each pair is copied if its flag is
        // set and otherwise stays 0.
        if (hints.flags & PMinSize) {
            sizes[0] = hints.min_width;
            sizes[1] = hints.min_height;
        }
        if (hints.flags & PMaxSize) {
            sizes[2] = hints.max_width;
            sizes[3] = hints.max_height;
        }
    }
    return sizes;
}

bool Program::Minimised() {
    if (!display || !topLevel) {
        return false;
    }
    Display* dpy = Dpy(display);
    Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    int format;
    unsigned long items;
    std::vector<unsigned char> state = ReadProperty(dpy, topLevel, wmState, wmState, &format, &items, 2);
    // The first item is the state, the second the icon window. A missing property gives 0 items
    // and so false, before anything is read.
    return items >= 1 && format == 32 && reinterpret_cast<long*>(state.data())[0] == IconicState;
}

bool Program::WaitForFocus(milliseconds timeout) {
    // The window must be known at the call; otherwise this fails at once without waiting.
    if (!display || !topLevel) {
        return false;
    }
    Display* dpy = Dpy(display);
    return WaitUntil(
        [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(dpy, &focus, &revert);
            // Walk up from the focus window: the window itself or one of its children.
            while (focus != 0 && focus != PointerRoot && focus != topLevel) {
                Window root, parent, *children = nullptr;
                unsigned int count = 0;
                if (!XQueryTree(dpy, focus, &root, &parent, &children, &count)) {
                    return false;
                }
                if (children) {
                    XFree(children);
                }
                // Reaching the root means the focus lies outside the window; 0 ends the walk and
                // differs from topLevel, which was checked above. PointerRoot and 0 are not
                // windows and cannot be queried.
                focus = parent == root ? 0 : parent;
            }
            return focus == topLevel;
        },
        timeout);
}

std::vector<unsigned long> Program::Popups() {
    std::vector<unsigned long> popups;
    if (!display) {
        return popups;
    }
    Display* dpy = Dpy(display);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            // Window managers leave override-redirect windows unframed, so they stay children of
            // the root and one level is enough. Both sides must exceed 8: 9 x 9 counts, 8 x 200
            // does not.
            if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable &&
                a.override_redirect && a.width > 8 && a.height > 8) {
                popups.push_back(children[i]);
            }
        }
        if (children) {
            XFree(children);
        }
    }
    return popups;
}

// `before` has to be taken with Popups ahead of the action that opens the popup, or the new one is
// among the old.
Rect Program::WaitForPopup(const std::vector<unsigned long>& before, milliseconds timeout) {
    Window popup = 0;
    WaitUntil(
        [&] {
            for (unsigned long w : Popups()) {
                if (std::find(before.begin(), before.end(), w) == before.end()) {
                    // No break here: Popups lists from bottom to top, so the topmost new window
                    // wins.
                    popup = w;
                }
            }
            return popup != 0;
        },
        timeout);
    return popup ? RootRect(Dpy(display), popup) : Rect{};
}

void Program::MoveTo(int x, int y) {
    if (!display) {
        return;
    }
    // Screen -1 means the one the pointer is on. The XSync after it returns once the server has
    // processed the motion, which does not mean the program has handled it.
    XTestFakeMotionEvent(Dpy(display), -1, x, y, CurrentTime);
    XSync(Dpy(display), False);
}

void Program::Click(int x, int y, int button) {
    if (!display) {
        return;
    }
    Display* dpy = Dpy(display);
    MoveTo(x, y);
    XTestFakeButtonEvent(dpy, button, True, CurrentTime);
    XTestFakeButtonEvent(dpy, button, False, CurrentTime);
    XSync(dpy, False);
    // A window manager that focuses on click holds the pointer until it replays the click; wait until
    // the release has gone through, so that input sent next does not overtake the click.
    WaitUntil(
        [&] {
            Window root, child;
            int rootX, rootY, winX, winY;
            unsigned int mask = 0;
            XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
            // True when the server reports none of the five buttons as held. The wait's result is
            // not used, so after 2 seconds Click returns either way.
            return (mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) == 0;
        },
        milliseconds(2000));
}

// Each press needs its release: a button left down keeps the wait in Click from succeeding.
void Program::Button(int button, bool press) {
    if (!display) {
        return;
    }
    XTestFakeButtonEvent(Dpy(display), button, press ? True : False, CurrentTime);
    XSync(Dpy(display), False);
}

void Program::Key(unsigned long keysym, bool press) {
    if (!display) {
        return;
    }
    Display* dpy = Dpy(display);
    // A key code carries no modifiers: XK_A and XK_a give the same key, so a capital needs a Shift
    // keysym in Tap's modifiers. A keysym that no key has gives 0 and nothing is sent.
    KeyCode code = XKeysymToKeycode(dpy, keysym);
    if (code) {
        XTestFakeKeyEvent(dpy, code, press ? True : False, CurrentTime);
        XSync(dpy, False);
    }
}

void Program::Tap(unsigned long keysym, const std::vector<unsigned long>& modifiers) {
    for (unsigned long modifier : modifiers) {
        Key(modifier, true);
    }
    Key(keysym, true);
    Key(keysym, false);
    // Releases in reverse order, as a hand would: Control and Shift go down, then the key is
    // tapped, then Shift and Control come up.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
        Key(*it, false);
    }
}

void Program::Close() {
    if (display && topLevel) {
        // The time comes first and then the source, where 2 stands for a pager or other direct
        // user action.
        SendToRoot(Dpy(display), topLevel, "_NET_CLOSE_WINDOW", CurrentTime, 2);
    }
}

void Program::Delete() {
    if (display && topLevel) {
        Display* dpy = Dpy(display);
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = topLevel;
        event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // Addressed to the window with an empty mask, the event goes to the client that created
        // it, so no window manager is involved.
        XSendEvent(dpy, topLevel, False, NoEventMask, &event);
        XFlush(dpy);
    }
}

void Program::Minimise() {
    if (display && topLevel) {
        SendToRoot(Dpy(display), topLevel, "WM_CHANGE_STATE", IconicState);
    }
}

void Program::Restore() {
    if (display && topLevel) {
        // Here the source comes before the time, the reverse of _NET_CLOSE_WINDOW.
        SendToRoot(Dpy(display), topLevel, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    }
}

void Program::Maximise() {
    if (display && topLevel) {
        Display* dpy = Dpy(display);
        // 1 adds the states; naming both in one message lets the manager change height and width
        // together. The last 2 is the source.
        SendToRoot(dpy, topLevel, "_NET_WM_STATE", 1, XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                   XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_HORZ", False), 2);
    }
}

void Program::Resize(int width, int height) {
    // The flags add up to 1024 + 2048 + 8192 = 11264. The bits for x and y are not set, so the two
    // zeros after the flags are not taken as a position.
    if (display && topLevel) {
        // Gravity from the hints, width and height given, source: a pager or the user.
        SendToRoot(Dpy(display), topLevel, "_NET_MOVERESIZE_WINDOW", (1 << 10) | (1 << 11) | (2 << 12), 0, 0,
                   width, height);
    }
}

std::vector<uint32_t> Program::Screenshot(const Rect& area) {
    std::vector<uint32_t> pixels;
    if (!display || area.width <= 0 || area.height <= 0) {
        return pixels;
    }
    Display* dpy = Dpy(display);
    XSync(dpy, False);
    // Reading from the root captures what is visible on screen, overlapping windows included. The
    // area must lie within the screen, as the server refuses one that reaches outside.
    XImage* image =
        XGetImage(dpy, DefaultRootWindow(dpy), area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
    if (!image) {
        return pixels;
    }
    pixels.reserve(static_cast<size_t>(area.width) * area.height);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            // The pixel at (x, y) lands at index y * width + x: (3, 2) in an area 100 wide is 203.
            // The mask drops bits above the 24 of colour.
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        }
    }
    XDestroyImage(image);
    return pixels;
}

bool Program::SavePpm(const std::vector<uint32_t>& pixels, int width, int height, const std::string& file) {
    // Guards the header: a size that does not match the pixel count would give an unreadable
    // image.
    if (pixels.size() != static_cast<size_t>(width) * height) {
        return false;
    }
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (uint32_t p : pixels) {
        // Each cast keeps the low 8 bits, so 0x3366CC is written as the bytes 33, 66, CC.
        char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
        out.write(rgb, 3);
    }
    return static_cast<bool>(out);
}

bool Program::Running() {
    if (child <= 0 || exited) {
        return false;
    }
    // WNOHANG makes waitpid return 0 while the child runs. The call that does reap it also stores
    // the status for WaitForExit, and `exited` prevents a second waitpid on that pid.
    if (waitpid(child, &status, WNOHANG) == child) {
        exited = true;
        return false;
    }
    return true;
}

int Program::WaitForExit(milliseconds timeout) {
    if (child <= 0) {
        return -1;
    }
    // Running reaps the child during this wait. If that happened earlier, the wait ends at once
    // and the stored status is used.
    if (!WaitUntil([&] { return !Running(); }, timeout)) {
        kill(-child, SIGKILL);
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        exited = true;
        return -1;
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // A program that died of SIGSEGV (11) gives 139, as in a shell.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::string Program::Stderr() const {
    // Reads the file anew at each call, so it works while the program runs; a missing file gives
    // an empty string.
    std::ifstream in(stderrFile);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace testx
