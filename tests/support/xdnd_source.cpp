// One drag and drop from start to end over a connection of its own. The source window is never
// mapped: XDND needs it only as the selection owner and the address of the target's answers.
#include "tests/support/xdnd_source.h"

#include "tests/support/x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace testx {

namespace {

// Filled by position from the names in DropUris, so a new field needs its name at the same place
// there.
struct Atoms {
    Atom aware, enter, position, status, drop, finished, selection, actionCopy, uriList, targets, leave, incr;
};

// A list sent in increments (ICCCM INCR): each is written once the target deleted the one before, and
// an empty one ends it.
struct Increments {
    std::size_t chunk = 0; // 0: the list is sent whole
    // Set by Serve when a transfer in increments begins; while it is 0, Pump ignores property
    // changes.
    Window requestor = 0;
    Atom property = None;
    std::size_t sent = 0;
    // Set once the empty piece is written, so that the target's deletion of that piece does not
    // bring another.
    bool ended = false;
};

void Send(Display* dpy, Window to, Atom type, const long (&data)[5]) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.display = dpy;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    std::copy(std::begin(data), std::end(data), event.xclient.data.l);
    // With an empty mask the event goes to the client that created `to`, whatever events it has
    // selected.
    XSendEvent(dpy, to, False, NoEventMask, &event);
    XFlush(dpy);
}

// Answers a request for the selection: the list as text/uri-list, or the types on offer.
void Serve(Display* dpy, const Atoms& atoms, const XSelectionRequestEvent& request, const std::string& list,
           Increments& increments) {
    XEvent reply = {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = dpy;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // Older requestors may name no property; by ICCCM convention the target atom then serves as
    // the property's name.
    reply.xselection.property = request.property != None ? request.property : request.target;
    if (request.target == atoms.uriList && increments.chunk > 0) {
        // Selected before the property is written and the reply is sent, so that the target's
        // first deletion, which asks for the first piece, cannot be missed.
        XSelectInput(dpy, request.requestor, PropertyChangeMask);
        increments.requestor = request.requestor;
        increments.property = reply.xselection.property;
        // The value of an INCR property is a lower bound for the number of bytes to come; here it
        // is the exact size.
        long lowerBound = static_cast<long>(list.size());
        XChangeProperty(dpy, request.requestor, reply.xselection.property, atoms.incr, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&lowerBound), 1);
    } else if (request.target == atoms.uriList) {
        XChangeProperty(dpy, request.requestor, reply.xselection.property, atoms.uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
    } else if (request.target == atoms.targets) {
        // Format 32 data must be an array of long, even where long has 8 bytes.
        long offered[] = {static_cast<long>(atoms.targets), static_cast<long>(atoms.uriList)};
        XChangeProperty(dpy, request.requestor, reply.xselection.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(offered), 2);
    } else {
        // A reply without a property tells the requestor that the conversion was refused.
        reply.xselection.property = None;
    }
    // Sent after the property is written, since the target reads it as soon as it is notified.
    XSendEvent(dpy, request.requestor, False, NoEventMask, &reply);
    XFlush(dpy);
}

// Returns the XDND version the window announces, or 0 when it announces none; DropUris then sends
// no messages.
int AwareVersion(Display* dpy, Window window, Atom aware) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int version = 0;
    if (XGetWindowProperty(dpy, window, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32) {
        // The property has the type ATOM, but its value is the plain version number.
        version = static_cast<int>(*reinterpret_cast<long*>(data));
    }
    if (data) {
        XFree(data);
    }
    return version;
}

// Handles events until `done` holds or the time is up, serving the selection meanwhile.
template <class Done>
void Pump(Display* dpy, const Atoms& atoms, const std::string& list, Increments& increments,
          DropResult& result, std::chrono::steady_clock::time_point until, Done done) {
    while (!done() && std::chrono::steady_clock::now() < until) {
        // XNextEvent would block past the deadline on an empty queue, so it is called when an
        // event is waiting.
        if (XPending(dpy) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type == SelectionRequest) {
            // Stays true once set. A request for TARGETS alone does not count as the list being
            // fetched.
            result.served = result.served || event.xselectionrequest.target == atoms.uriList;
            Serve(dpy, atoms, event.xselectionrequest, list, increments);
        } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete &&
                   increments.requestor != 0 && event.xproperty.window == increments.requestor &&
                   event.xproperty.atom == increments.property && !increments.ended) {
            // A list of 25 bytes with a chunk of 10 goes out as 10, 10, 5 and 0 bytes; the empty
            // one marks the end and is not counted, so result.increments becomes 3. These writes
            // raise PropertyNotify as well, but as new values, which the check for PropertyDelete
            // passes over.
            const std::size_t size = std::min(increments.chunk, list.size() - increments.sent);
            XChangeProperty(dpy, increments.requestor, increments.property, atoms.uriList, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data() + increments.sent),
                            static_cast<int>(size));
            XFlush(dpy);
            increments.sent += size;
            increments.ended = size == 0;
            result.increments += size > 0;
        } else if (event.type == ClientMessage && event.xclient.message_type == atoms.status) {
            result.status = true;
            // Bit 0 tells whether the target would take a drop at this position.
            result.accepted = (event.xclient.data.l[1] & 1) != 0;
        } else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished) {
            result.finished = true;
            result.finishedAccepted = (event.xclient.data.l[1] & 1) != 0;
        }
    }
}

} // namespace

std::string FileUri(const std::string& path) {
    std::string uri = "file://";
    // Unsigned, so that bytes from 0x80 up print as two digits: a space becomes %20, and the UTF-8
    // bytes of an e with acute accent become %C3%A9. A negative value would print as more than
    // two.
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

DropResult DropUris(unsigned long target, int x, int y, const std::vector<std::string>& uris,
                    std::chrono::milliseconds timeout, int sourceVersion, std::size_t incrementalChunk) {
    DropResult result;
    Display* dpy = XOpenDisplay(DisplayName().c_str());
    if (!dpy) {
        return result;
    }
    const char* names[] = {"XdndAware",     "XdndEnter",    "XdndPosition",  "XdndStatus",
                           "XdndDrop",      "XdndFinished", "XdndSelection", "XdndActionCopy",
                           "text/uri-list", "TARGETS",      "XdndLeave",     "INCR"};
    Atom a[12];
    XInternAtoms(dpy, const_cast<char**>(names), 12, False, a);
    const Atoms atoms{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11]};
    Increments increments;
    increments.chunk = incrementalChunk;
    std::string list;
    for (const std::string& uri : uris) {
        // In text/uri-list each line ends with CR LF, the last one included.
        list += uri + "\r\n";
    }

    result.targetVersion = AwareVersion(dpy, target, atoms.aware);
    if (result.targetVersion > 0) {
        // A given sourceVersion is used as it is, even above the target's. Otherwise the lower of
        // the target's version and 5 applies: 3 gives 3, 7 gives 5.
        const long version = sourceVersion > 0 ? sourceVersion : std::min(result.targetVersion, 5);
        const Window source = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
        // Taken before the first message, because the target may ask for the list as soon as the
        // drag enters.
        XSetSelectionOwner(dpy, atoms.selection, source, CurrentTime);
        // One deadline for both waits below, so the timeout bounds the whole drag and not each
        // phase.
        const auto until = std::chrono::steady_clock::now() + timeout;
        // The version sits in the top byte, 5 giving 0x05000000. The low bit stays 0, which says
        // that the types fit in the three slots of this message; one is used.
        Send(dpy, target, atoms.enter,
             {static_cast<long>(source), version << 24, static_cast<long>(atoms.uriList), 0, 0});
        // Packs the root position into one value: x = 100, y = 50 gives 100 * 65536 + 50 =
        // 6553650.
        Send(dpy, target, atoms.position,
             {static_cast<long>(source), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
              static_cast<long>(atoms.actionCopy)});
        Pump(dpy, atoms, list, increments, result, until, [&] { return result.status; });
        // Also false when no status came in time; the target is then told that the drag has left,
        // so it does not wait for a drop.
        if (result.accepted) {
            Send(dpy, target, atoms.drop, {static_cast<long>(source), 0, CurrentTime, 0, 0});
            Pump(dpy, atoms, list, increments, result, until, [&] { return result.finished; });
        } else {
            Send(dpy, target, atoms.leave, {static_cast<long>(source), 0, 0, 0, 0});
        }
        // The source must last until here: it owns the selection, and the target addresses its
        // answers to it.
        XDestroyWindow(dpy, source);
    }
    XCloseDisplay(dpy);
    return result;
}

} // namespace testx
