/*
 * Sends one ping over an X connection of its own and watches the root window for the copy that the
 * client returns. The answer is recognised by its stamp, and the time is taken when it is read
 * from the queue. The call blocks until then or until the timeout, and gives -1 ms when no display
 * opens or no answer comes.
 */
#include "tests/support/wm_ping.h"

#include <X11/Xlib.h>

#include <poll.h>

namespace testx {

std::chrono::milliseconds PingTime(unsigned long window, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        return std::chrono::milliseconds(-1);
    }
    const Window root = DefaultRootWindow(dpy);
    // The answer goes to the root with both substructure masks: watching one of them is enough, and
    // leaves the redirect to the window manager.
    XSelectInput(dpy, root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
    // A new stamp for each call, so a late answer to an earlier ping is not taken for this one.
    static long serial = 1000;
    const long stamp = ++serial;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    // The round trip completes the set-up before the clock starts.
    XSync(dpy, False);
    const Clock::time_point sent = Clock::now();
    XSendEvent(dpy, window, False, NoEventMask, &event);
    XFlush(dpy);
    std::chrono::milliseconds took(-1);
    while (took.count() < 0 && Clock::now() - sent < timeout) {
        while (took.count() < 0 && XPending(dpy) > 0) {
            XEvent reply;
            XNextEvent(dpy, &reply);
            if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                reply.xclient.data.l[0] == static_cast<long>(ping) && reply.xclient.data.l[1] == stamp) {
                took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
            }
        }
        // Sleeps until the connection has data, for at most 10 ms, so that the timeout is checked
        // again even when nothing arrives.
        pollfd fd = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, 10);
    }
    XCloseDisplay(dpy);
    return took;
}

} // namespace testx
