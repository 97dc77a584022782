// The window's life as other X clients see it: the program answers a window manager's _NET_WM_PING
// while it runs, and a main window destroyed by another client ends the program with exit code 0,
// as a close does.
#include "tests/support/x_driver.h"
#include "tests/support/x_server.h"

// Before Xlib, whose None and Bool macros would clash with it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace {

using std::chrono::milliseconds;

class WindowLife : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testx::StartWindowManager());
        ASSERT_TRUE(work.Copy(PELLUCOR_RUN_DIR "/model.obj"));
        ASSERT_TRUE(work.Copy(PELLUCOR_RUN_DIR "/AFTED___.TTF"));
        ASSERT_TRUE(program.Start(PELLUCOR_PROGRAM, work.path()));
        ASSERT_TRUE(program.WaitForWindow()) << program.Stderr();
        dpy = XOpenDisplay(testx::DisplayName().c_str());
        ASSERT_NE(dpy, nullptr);
    }
    void TearDown() override {
        if (dpy) {
            XCloseDisplay(dpy);
        }
    }

    void ExpectCleanExit() {
        EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
        const std::string errors = program.Stderr();
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    }

    testx::TempDir work;
    testx::Program program;
    Display* dpy = nullptr;
};

TEST_F(WindowLife, PingIsAnsweredToTheRootWindow) {
    const Window root = DefaultRootWindow(dpy);
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    // A time stamp of our own, to tell our ping's answer from any the window manager asked for.
    const long stamp = 424242;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = program.window();
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(program.window());
    XSendEvent(dpy, program.window(), False, NoEventMask, &event);
    XFlush(dpy);

    bool answered = false;
    testx::WaitUntil(
        [&] {
            while (!answered && XPending(dpy) > 0) {
                XEvent reply;
                XNextEvent(dpy, &reply);
                answered = reply.type == ClientMessage && reply.xclient.window == root &&
                           reply.xclient.message_type == protocols &&
                           static_cast<Atom>(reply.xclient.data.l[0]) == ping &&
                           reply.xclient.data.l[1] == stamp &&
                           static_cast<Window>(reply.xclient.data.l[2]) == program.window();
            }
            return answered;
        },
        milliseconds(10000));
    EXPECT_TRUE(answered);
    program.Close();
    ExpectCleanExit();
}

// What `xdotool windowclose` does.
TEST_F(WindowLife, WindowDestroyedByAnotherClientEndsTheProgram) {
    XDestroyWindow(dpy, program.window());
    XFlush(dpy);
    ExpectCleanExit();
}

} // namespace
