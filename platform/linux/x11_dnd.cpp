// Files dropped on a window: the receiving side of XDND (version 5) turned into WM_DROPFILES, with the
// HDROP that DragQueryFileA reads and DragFinish frees. Only text/uri-list is taken, whole or in
// increments (INCR), and only its file: URIs on this host; other types and actions other than copy are
// turned down. A URI turned down is named on stderr, several are counted; a drag of a version we do
// not speak and a list that names nothing each get a line too.
#include "platform/linux/x11_internal.h"
#include "platform/report_error.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>
#include <unistd.h>
#include <vector>

struct HDROP__ {
    std::vector<std::string> files;
};

namespace {

constexpr long kVersion = 5;
constexpr long kOldestVersion = 3;
// A list sent in increments is given up past this size: far more names than any drop holds.
constexpr std::size_t kMaxIncrementalList = 16u << 20;

struct DndAtoms {
    Atom aware, enter, position, status, leave, drop, finished, selection, typeList, actionCopy, uriList,
        property, incr;
};

// The drag under way over one of our windows: XDND allows one at a time per target.
struct Drag {
    Window source = 0;
    HWND target = nullptr;
    bool acceptable = false;  // the source offers text/uri-list
    bool incremental = false; // the list is coming in increments, gathered in `list`
    std::string list;
};

struct DndState {
    bool ready = false;
    DndAtoms atoms{};
    std::vector<HWND> accepting;
    std::vector<HDROP__*> drops; // handed out and not yet finished
    Drag drag;
};

DndState& dnd() {
    static DndState* s = new DndState;
    if (!s->ready) {
        Display* dpy = x11Display();
        if (dpy) {
            const char* names[] = {"XdndAware",    "XdndEnter",      "XdndPosition",  "XdndStatus",
                                   "XdndLeave",    "XdndDrop",       "XdndFinished",  "XdndSelection",
                                   "XdndTypeList", "XdndActionCopy", "text/uri-list", "PELLUCOR_XDND",
                                   "INCR"};
            Atom a[13];
            XInternAtoms(dpy, const_cast<char**>(names), 13, False, a);
            s->atoms =
                DndAtoms{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]};
            s->ready = true;
        }
    }
    return *s;
}

bool Accepts(HWND window) {
    const std::vector<HWND>& accepting = dnd().accepting;
    return std::find(accepting.begin(), accepting.end(), window) != accepting.end();
}

void SendToSource(Window source, Atom type, const long (&data)[5]) {
    Display* dpy = x11Display();
    XEvent reply = {};
    reply.xclient.type = ClientMessage;
    reply.xclient.display = dpy;
    reply.xclient.window = source;
    reply.xclient.message_type = type;
    reply.xclient.format = 32;
    std::copy(std::begin(data), std::end(data), reply.xclient.data.l);
    XSendEvent(dpy, source, False, NoEventMask, &reply);
    XFlush(dpy);
}

// The types of an XdndEnter: up to three in the message, or all of them in the source's XdndTypeList.
bool OffersUriList(const XClientMessageEvent& enter) {
    const DndAtoms& atoms = dnd().atoms;
    if (!(enter.data.l[1] & 1)) {
        return std::find(enter.data.l + 2, enter.data.l + 5, static_cast<long>(atoms.uriList)) !=
               enter.data.l + 5;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(x11Display(), static_cast<Window>(enter.data.l[0]), atoms.typeList, 0, 1024, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const long* types = reinterpret_cast<const long*>(data);
        found = std::find(types, types + count, static_cast<long>(atoms.uriList)) != types + count;
    }
    if (data) {
        XFree(data);
    }
    return found;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

// Names this computer: empty, "localhost" or its own host name, in any case.
bool IsThisHost(const std::string& host) {
    char self[256] = {};
    gethostname(self, sizeof self - 1);
    return host.empty() || strcasecmp(host.c_str(), "localhost") == 0 || strcasecmp(host.c_str(), self) == 0;
}

// The local path of a file: URI ("file:///p", "file://localhost/p", "file://<this host>/p", "file:/p",
// the scheme and host in any case), its query and fragment left off, percent escapes decoded; empty
// for anything else.
std::string PathOfUri(const std::string& uri) {
    if (!StartsWithNoCase(uri, "file:")) {
        return {};
    }
    const size_t end = uri.find_first_of("?#");
    std::string rest = uri.substr(5, end == std::string::npos ? end : end - 5);
    if (rest.compare(0, 2, "//") == 0) {
        const size_t slash = rest.find('/', 2);
        if (slash == std::string::npos || !IsThisHost(rest.substr(2, slash - 2))) {
            return {};
        }
        rest = rest.substr(slash);
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        const int high = rest[i] == '%' && i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(rest[i + 2]) : -1;
        if (low >= 0) {
            path += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // A decoded NUL would cut the name short; such a name is no file of ours.
    return rest.empty() || rest[0] != '/' || path.find('\0') != std::string::npos ? std::string() : path;
}

// text/uri-list: lines ended by CR LF (a bare LF is taken too), '#' lines are comments.
std::vector<std::string> FilesOfUriList(const std::string& list) {
    std::vector<std::string> files;
    std::size_t refused = 0;
    std::string firstRefused;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        std::string line = list.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] != '#') {
            std::string path = PathOfUri(line);
            if (!path.empty()) {
                files.push_back(path);
            } else if (refused++ == 0) {
                firstRefused = line;
            }
        }
        start = end + 1;
    }
    if (refused == 1) {
        ReportUnusableFile(std::string_view(firstRefused), "Not a local file");
    } else if (refused > 1) {
        ReportError("XDND", "%zu dropped URIs are not local files", refused);
    } else if (files.empty()) {
        ReportError("XDND", "The dropped list names no file");
    }
    return files;
}

// Reads and deletes the converted selection (or one increment of it) on our window; empty when there
// is none. `type` is what the property held.
std::string TakeSelection(Window window, Atom& type) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    type = None;
    if (XGetWindowProperty(x11Display(), window, dnd().atoms.property, 0, 1 << 22, True, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 8) {
        text.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data) {
        XFree(data);
    }
    return text;
}

void Finish(Window source, Window frame, bool accepted) {
    const DndAtoms& atoms = dnd().atoms;
    SendToSource(source, atoms.finished,
                 {static_cast<long>(frame), accepted ? 1 : 0,
                  accepted ? static_cast<long>(atoms.actionCopy) : 0, 0, 0});
}

// Versions 3 to ours speak the messages we answer; a newer or older source's drag is turned down.
void OnEnter(HWND window, const XClientMessageEvent& message) {
    DndState& s = dnd();
    const long version = (message.data.l[1] >> 24) & 0xFF;
    const bool spoken = version >= kOldestVersion && version <= kVersion;
    if (!spoken && Accepts(window)) {
        ReportError("XDND", "A drag of version %ld is turned down: this window speaks %ld to %ld", version,
                    kOldestVersion, kVersion);
    }
    s.drag = Drag{};
    s.drag.source = static_cast<Window>(message.data.l[0]);
    s.drag.target = window;
    s.drag.acceptable = spoken && Accepts(window) && OffersUriList(message);
}

void OnPosition(Window frame, const XClientMessageEvent& message) {
    DndState& s = dnd();
    const Window source = static_cast<Window>(message.data.l[0]);
    const bool accept = s.drag.source == source && s.drag.acceptable;
    // An empty rectangle: every move over the window asks again.
    SendToSource(
        source, s.atoms.status,
        {static_cast<long>(frame), accept ? 1 : 0, 0, 0, accept ? static_cast<long>(s.atoms.actionCopy) : 0});
}

void OnDrop(Window frame, const XClientMessageEvent& message) {
    DndState& s = dnd();
    const Window source = static_cast<Window>(message.data.l[0]);
    if (s.drag.source != source || !s.drag.acceptable) {
        Finish(source, frame, false);
        s.drag = Drag{};
        return;
    }
    XConvertSelection(x11Display(), s.atoms.selection, s.atoms.uriList, s.atoms.property, frame,
                      static_cast<Time>(message.data.l[2]));
    XFlush(x11Display());
}

// The list, whole: its files are handed to the window as one drop.
void Deliver(HWND window, Window frame, const std::string& list) {
    DndState& s = dnd();
    std::vector<std::string> files = FilesOfUriList(list);
    Finish(s.drag.source, frame, !files.empty());
    s.drag = Drag{};
    if (!files.empty()) {
        auto* drop = new HDROP__{std::move(files)};
        s.drops.push_back(drop);
        x11Post(MSG{window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0, 0, {}});
    }
}

void OnSelection(HWND window, Window frame, const XSelectionEvent& event) {
    DndState& s = dnd();
    if (s.drag.source == 0 || s.drag.target != window || s.drag.incremental) {
        return;
    }
    if (event.property == None) {
        Finish(s.drag.source, frame, false);
        s.drag = Drag{};
        return;
    }
    Atom type = None;
    std::string list = TakeSelection(frame, type);
    // Deleting the INCR property asked for the first increment.
    if (type == s.atoms.incr) {
        s.drag.incremental = true;
        return;
    }
    Deliver(window, frame, list);
}

// An increment of the list arrived; an empty one ends it.
void OnIncrement(HWND window, Window frame) {
    DndState& s = dnd();
    Atom type = None;
    const std::string part = TakeSelection(frame, type);
    if (part.empty()) {
        Deliver(window, frame, s.drag.list);
        return;
    }
    if (s.drag.list.size() + part.size() > kMaxIncrementalList) {
        ReportError("XDND", "The dropped list is turned down: it runs past %zu MiB",
                    kMaxIncrementalList >> 20);
        Finish(s.drag.source, frame, false);
        s.drag = Drag{};
        return;
    }
    s.drag.list += part;
}

} // namespace

bool x11HandleDndEvent(HWND window, Window frame, XEvent& event) {
    DndState& s = dnd();
    if (!s.ready) {
        return false;
    }
    if (event.type == SelectionNotify) {
        if (event.xselection.selection != s.atoms.selection) {
            return false;
        }
        OnSelection(window, frame, event.xselection);
        return true;
    }
    if (event.type == PropertyNotify) {
        if (event.xproperty.window != frame || event.xproperty.atom != s.atoms.property) {
            return false;
        }
        if (event.xproperty.state == PropertyNewValue && s.drag.incremental && s.drag.target == window) {
            OnIncrement(window, frame);
        }
        return true;
    }
    if (event.type != ClientMessage || event.xclient.format != 32) {
        return false;
    }
    const Atom type = event.xclient.message_type;
    if (type == s.atoms.enter) {
        OnEnter(window, event.xclient);
    } else if (type == s.atoms.position) {
        OnPosition(frame, event.xclient);
    } else if (type == s.atoms.drop) {
        OnDrop(frame, event.xclient);
    } else if (type == s.atoms.leave) {
        s.drag = Drag{};
    } else {
        return false;
    }
    return true;
}

void DragAcceptFiles(HWND window, BOOL accept) {
    const Window frame = x11WindowOf(window);
    DndState& s = dnd();
    if (!frame || !s.ready) {
        return;
    }
    s.accepting.erase(std::remove(s.accepting.begin(), s.accepting.end(), window), s.accepting.end());
    Display* dpy = x11Display();
    if (accept) {
        s.accepting.push_back(window);
        long version = kVersion;
        XChangeProperty(dpy, frame, s.atoms.aware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&version), 1);
    } else {
        XDeleteProperty(dpy, frame, s.atoms.aware);
    }
    XFlush(dpy);
}

namespace {

HDROP__* LiveDrop(HDROP drop) {
    const std::vector<HDROP__*>& drops = dnd().drops;
    return std::find(drops.begin(), drops.end(), drop) != drops.end() ? drop : nullptr;
}

} // namespace

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT bufferMax) {
    HDROP__* d = LiveDrop(drop);
    if (!d) {
        return 0;
    }
    if (index == 0xFFFFFFFF) {
        return static_cast<UINT>(d->files.size());
    }
    if (index >= d->files.size()) {
        return 0;
    }
    const std::string& name = d->files[index];
    if (!buffer || bufferMax == 0) {
        return static_cast<UINT>(name.size());
    }
    const size_t length = std::min<size_t>(name.size(), bufferMax - 1);
    std::memcpy(buffer, name.data(), length);
    buffer[length] = '\0';
    return static_cast<UINT>(length);
}

void DragFinish(HDROP drop) {
    std::vector<HDROP__*>& drops = dnd().drops;
    auto it = std::find(drops.begin(), drops.end(), drop);
    if (it != drops.end()) {
        delete *it;
        drops.erase(it);
    }
}
