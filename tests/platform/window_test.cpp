// Windows and messages of the X11 layer: WM_SIZE when Win32 sends it, the close box, the queue, the
// title and the icons, under Xvfb with openbox.
#include "tests/platform/layer_fixture.h"
#include "tests/platform/win32_test_calls.h"
#include "tests/support/x_server.h"

#include <X11/Xatom.h>

#include <chrono>
#include <thread>

#include "platform/linux/x11_internal.h"

namespace {

using layer::received;

// A property of the window's top-level X window as raw items (longs for format 32).
std::vector<unsigned char> Property(HWND window, const char* name, Atom type, int* format, unsigned long* n) {
    Display* dpy = x11Display();
    Atom actual;
    unsigned long after;
    unsigned char* data = nullptr;
    std::vector<unsigned char> bytes;
    *n = 0;
    // The length is counted in units of 32 bits, so 1 << 20 allows 4 MB, well above the icon
    // property read below. If the property is missing or of another type, no items come back and
    // the result is empty.
    if (XGetWindowProperty(dpy, x11WindowOf(window), XInternAtom(dpy, name, False), 0, 1 << 20, False, type,
                           &actual, format, n, &after, &data) == Success &&
        data) {
        // Xlib stores format 32 items as C longs, 8 bytes each on 64-bit Linux. Counting 4 bytes
        // an item would copy only half of the data there.
        size_t unit = *format == 32 ? sizeof(long) : *format / 8;
        bytes.assign(data, data + *n * unit);
    }
    if (data) {
        XFree(data);
    }
    return bytes;
}

void SendToRoot(HWND window, const char* type, long l0, long l1) {
    Display* dpy = x11Display();
    XEvent event = {};
    event.xclient.type = ClientMessage;
    // The event names the window it is about, although it is sent to the root window.
    event.xclient.window = x11WindowOf(window);
    event.xclient.message_type = XInternAtom(dpy, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    // Window manager requests go to the root with these two masks; the manager receives them
    // because it selects substructure redirection there.
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Without the flush the request could stay in Xlib's buffer while the test waits for its
    // effect.
    XFlush(dpy);
}

RECT Client(HWND window) {
    // No test expects -1, so a call that fills nothing in shows up. A start of 0 would look like a
    // minimised window.
    RECT rect = {-1, -1, -1, -1};
    GetClientRect(window, &rect);
    return rect;
}

TEST(Window, SizeMessagesFollowShowMinimiseAndRestore) {
    // The record of messages is shared by the tests, so each part that compares it whole clears it
    // first.
    received.clear();
    HWND window = layer::MakeWindow(true, false);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(layer::Sizes().empty()) << "creation of a hidden window sends no WM_SIZE";

    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_EQ(layer::Sizes(), (std::vector<std::vector<int>>{{SIZE_RESTORED, 800, 600}}))
        << "the first show sends WM_SIZE before it returns";
    // The window manager maps the window in its own time. The test waits for its WM_STATE before
    // going on, since the iconify request further down needs a window it already manages.
    ASSERT_TRUE(layer::PumpUntil([&] { return layer::WmState(window) == NormalState; }));
    ShowWindow(window, SW_SHOW);
    EXPECT_EQ(layer::Sizes().size(), 1u) << "showing again sends nothing";
    RECT rect = Client(window);
    EXPECT_EQ(rect.right, 800);
    EXPECT_EQ(rect.bottom, 600);

    // Iconified and restored by the window manager, as the frame's buttons and the task list do.
    received.clear();
    SendToRoot(window, "WM_CHANGE_STATE", IconicState, 0);
    ASSERT_TRUE(layer::PumpUntil([] { return !layer::Sizes().empty(); }));
    EXPECT_EQ(layer::Sizes(), (std::vector<std::vector<int>>{{SIZE_MINIMIZED, 0, 0}}));
    rect = Client(window);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 0);
    // The 2 marks the request as coming from a pager or task list and not from an ordinary
    // application.
    SendToRoot(window, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    ASSERT_TRUE(layer::PumpUntil([] { return layer::Sizes().size() == 2; }));
    EXPECT_EQ(layer::Sizes()[1], (std::vector<int>{SIZE_RESTORED, 800, 600}));
    EXPECT_EQ(Client(window).right, 800);

    // Minimised and restored by the program: WM_SIZE comes at once, and the window manager's own
    // state change that follows adds no second one.
    received.clear();
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_EQ(layer::Sizes(), (std::vector<std::vector<int>>{{SIZE_MINIMIZED, 0, 0}}));
    ASSERT_TRUE(layer::PumpUntil([&] { return layer::WmState(window) == IconicState; }));
    ShowWindow(window, SW_RESTORE);
    ASSERT_TRUE(layer::PumpUntil([&] { return layer::WmState(window) == NormalState; }));
    // The condition is never true, so this handles events for the full 100 ms. A second WM_SIZE
    // caused by the manager's late state change would arrive in that time and spoil the exact list
    // below.
    layer::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(layer::Sizes(),
              (std::vector<std::vector<int>>{{SIZE_MINIMIZED, 0, 0}, {SIZE_RESTORED, 800, 600}}));
    DestroyWindow(window);
}

// Waits for the window manager without handling any event, so that the layer reads WM_STATE late.
bool WaitUnpumped(HWND window, long wmState) {
    // At most 1500 waits of 10 ms, about 15 seconds.
    for (int i = 0; i < 1500 && layer::WmState(window) != wmState; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked once more, because the loop also ends when its tries run out.
    return layer::WmState(window) == wmState;
}

TEST(Window, AnIconifyFromOutsideBeforeTheShowWasSeenStillSendsWmSize) {
    HWND window = layer::MakeWindow(true, false);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    // The manager has shown the window by now, but the events that say so are still unread.
    ASSERT_TRUE(WaitUnpumped(window, NormalState));
    // Drops the WM_SIZE of the show itself, so that only the iconify can fill the list.
    received.clear();
    SendToRoot(window, "WM_CHANGE_STATE", IconicState, 0);
    ASSERT_TRUE(WaitUnpumped(window, IconicState));
    // The show's own WM_STATE event now finds the property already iconic.
    ASSERT_TRUE(layer::PumpUntil([] { return !layer::Sizes().empty(); }, std::chrono::seconds(3)));
    EXPECT_EQ(layer::Sizes(), (std::vector<std::vector<int>>{{SIZE_MINIMIZED, 0, 0}}));
    DestroyWindow(window);
}

TEST(Window, TheCloseBoxArrivesAsWmCloseWhoseDefaultDestroysTheWindow) {
    HWND window = layer::MakeWindow(true, true);
    ASSERT_NE(window, nullptr);
    received.clear();
    // The request a task list makes to close a window: a time stamp, then the source 2.
    SendToRoot(window, "_NET_CLOSE_WINDOW", CurrentTime, 2);
    // Waits for the last message of the chain; WM_CLOSE must have come before it, as the two
    // indexed checks confirm.
    ASSERT_TRUE(layer::PumpUntil([] { return layer::Received(WM_DESTROY); }));
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_CLOSE);
    EXPECT_EQ(received[1].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(window));

    // A dead window answers nothing and reaches no procedure.
    received.clear();
    // Left unset, as only the return value is checked.
    RECT rect;
    EXPECT_FALSE(GetClientRect(window, &rect));
    EXPECT_FALSE(SetWindowTextA(window, "x"));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    // Put together by hand: the post above was refused, so the queue would never deliver a message
    // for this window.
    MSG msg = {window, WM_USER, 0, 0, 0, {}};
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);
    EXPECT_TRUE(received.empty());
}

TEST(Window, TheQueueNeverWaitsAndEndsWithOneQuit) {
    HWND window = layer::MakeWindow(false, true);
    ASSERT_NE(window, nullptr);
    // Takes in the events that creating and showing the window brings, so that the queue is empty
    // for the next check.
    layer::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "an empty queue returns at once";
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));

    ASSERT_TRUE(PostMessageA(window, WM_USER + 1, 11, 12));
    // Posted between the two messages on purpose: it must still come out after both.
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 2, 21, 22));

    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1)) << "PM_NOREMOVE leaves the message queued";
    // A filter with equal bounds accepts one message number. It takes the later message out while
    // the first stays queued, which is why the first can be removed afterwards.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2)) << "a filter picks a later message";
    EXPECT_EQ(msg.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.wParam, 11u);
    EXPECT_EQ(msg.lParam, 12);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT)) << "the quit comes after the posted messages";
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "and only once";

    received.clear();
    EXPECT_EQ(SendMessageA(window, WM_USER + 3, 31, 32), 0);
    ASSERT_EQ(received.size(), 1u) << "a sent message reaches the procedure at once";
    EXPECT_EQ(received[0].wParam, 31u);
    DestroyWindow(window);
}

TEST(Window, TheTitleReachesTheServerOnlyWhenItChanges) {
    HWND window = layer::MakeWindow(false, true);
    ASSERT_NE(window, nullptr);
    Display* dpy = x11Display();
    ASSERT_TRUE(SetWindowTextA(window, "Pellucor"));
    XFlush(dpy);
    // The serial number of the next request to the server. It grows with each request issued,
    // whether sent or still buffered, so an unchanged number after the loop proves that a hundred
    // equal titles issued none.
    unsigned long before = XNextRequest(dpy);
    for (int i = 0; i < 100; ++i) {
        SetWindowTextA(window, "Pellucor");
    }
    EXPECT_EQ(XNextRequest(dpy), before);
    SetWindowTextA(window, "Pellucor | FPS: 60.00");
    EXPECT_GT(XNextRequest(dpy), before);

    // Windows-1252 text: UTF-8 in _NET_WM_NAME, Latin-1 in WM_NAME.
    SetWindowTextA(window, "Caf\xe9 \x80 \x81");
    int format;
    unsigned long n;
    std::vector<unsigned char> utf8 =
        Property(window, "_NET_WM_NAME", XInternAtom(dpy, "UTF8_STRING", False), &format, &n);
    // Byte 0xE9 is é, which is C3 A9 in UTF-8, and 0x80 is the euro sign, E2 82 AC. Windows-1252
    // gives 0x81 no character, so it becomes the replacement character, EF BF BD.
    EXPECT_EQ(std::string(utf8.begin(), utf8.end()), "Caf\xc3\xa9 \xe2\x82\xac \xef\xbf\xbd");
    std::vector<unsigned char> latin1 = Property(window, "WM_NAME", XA_STRING, &format, &n);
    // Latin-1 has é at the same value but no euro sign, so both later characters turn into
    // question marks.
    EXPECT_EQ(std::string(latin1.begin(), latin1.end()), "Caf\xe9 ? ?");

    char buffer[5] = "????";
    // Room for 4 characters and the terminator, so the title is cut after the é.
    EXPECT_EQ(GetWindowTextA(window, buffer, sizeof(buffer)), 4);
    EXPECT_STREQ(buffer, "Caf\xe9");
    // A failed call must still empty the buffer, which holds the last title at this point.
    EXPECT_EQ(GetWindowTextA(nullptr, buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, "");
    DestroyWindow(window);
}

TEST(Window, TheWindowIsFixedInSizeAndCarriesTheCubeIcons) {
    HWND window = layer::MakeWindow(true, true);
    ASSERT_NE(window, nullptr);
    XSizeHints hints = {};
    long supplied;
    ASSERT_TRUE(XGetWMNormalHints(x11Display(), x11WindowOf(window), &hints, &supplied));
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(hints.min_width, 800);
    EXPECT_EQ(hints.max_width, 800);
    // The 600 of the client area and 20 for the menu bar, which lies inside the X window. Equal
    // least and greatest sizes are what stop the user from resizing it.
    EXPECT_EQ(hints.min_height, 620);
    EXPECT_EQ(hints.max_height, 620);

    int format;
    unsigned long n;
    std::vector<unsigned char> bytes = Property(window, "_NET_WM_ICON", XA_CARDINAL, &format, &n);
    // The icon file's bitmaps; its PNG picture is left to the desktop's icon theme.
    ASSERT_EQ(n, 2 + 32 * 32 + 2 + 16 * 16 + 2 + 48 * 48u) << "pictures of 32, 16 and 48 px, in that order";
    const long* icon = reinterpret_cast<const long*>(bytes.data());
    EXPECT_EQ(icon[0], 32);
    EXPECT_EQ(icon[1], 32);
    // Each picture starts where the one before ends: the second at 2 + 1024 = 1026, the third at
    // 1026 + 2 + 256 = 1284.
    EXPECT_EQ(icon[2 + 32 * 32], 16);
    EXPECT_EQ(icon[3 + 32 * 32], 16);
    EXPECT_EQ(icon[4 + 32 * 32 + 16 * 16], 48);
    EXPECT_EQ(icon[5 + 32 * 32 + 16 * 16], 48);
    // Xlib hands format-32 items over as sign-extended longs.
    auto pixel = [&](int x, int y) {
        // Looks only into the first picture, past its two size items and 32 pixels to a row:
        // `pixel(16, 8)` is item 2 + 256 + 16 = 274.
        return static_cast<unsigned long>(icon[2 + y * 32 + x]) & 0xFFFFFFFFul;
    };
    // The pixels are packed as ARGB, so shift 0 gives blue, 16 red and 24 alpha.
    auto channel = [](unsigned long p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    EXPECT_EQ(pixel(0, 0) >> 24, 0u) << "transparent corner";
    // One point inside each visible face of the cube.
    unsigned long top = pixel(16, 8), left = pixel(8, 20), right = pixel(24, 20);
    for (unsigned long p : {top, left, right}) {
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_GT(channel(p, 0), channel(p, 16)) << std::hex << p << ": blue over red";
    }
    EXPECT_GT(channel(top, 16), 0xC0) << "pale top face";
    EXPECT_GT(channel(left, 0), channel(right, 0)) << "the right face is the darker";
    DestroyWindow(window);
}

TEST(Window, GeometryAndCreationRules) {
    // A client area of 800 x 600 whose top is at 20, just the height of the menu bar, so that the
    // adjusted top comes out as 0.
    RECT rect = {10, 20, 810, 620};
    ASSERT_TRUE(AdjustWindowRectEx(&rect, WS_CAPTION, TRUE, 0));
    EXPECT_EQ(rect.top, 0) << "only the menu bar lies outside the client area";
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.right, 810);
    EXPECT_EQ(rect.bottom, 620);
    // Goes on with the rectangle already adjusted: without a menu the caption style alone must add
    // nothing.
    ASSERT_TRUE(AdjustWindowRectEx(&rect, WS_CAPTION, FALSE, 0));
    EXPECT_EQ(rect.top, 0);
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, 0, TRUE, 0));

    // This test asks for screen sizes before it makes a window, so it has to see to the server
    // itself.
    ASSERT_TRUE(testx::StartServer());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    EXPECT_GT(GetSystemMetrics(SM_CXFULLSCREEN), 0);
    EXPECT_LE(GetSystemMetrics(SM_CYFULLSCREEN), 1024);
    // An index that names no metric gives 0.
    EXPECT_EQ(GetSystemMetrics(-1), 0);

    EXPECT_EQ(CreateWindowExA(0, "NO SUCH CLASS", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    HWND window = layer::MakeWindow(false, false);
    ASSERT_NE(window, nullptr);
    // A live window is passed as the parent, so the refusal cannot be for want of one.
    EXPECT_EQ(
        CreateWindowExA(0, "LAYERTEST_PLAIN", "", WS_CHILD, 0, 0, 10, 10, window, nullptr, nullptr, nullptr),
        nullptr)
        << "child windows are not offered";
    EXPECT_EQ(GetMenu(window), nullptr);
    DestroyWindow(window);
}

} // namespace
