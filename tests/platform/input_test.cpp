// Menu state and key state of the X11 layer: GetMenuState and CheckMenuItem by command, and
// GetAsyncKeyState under real key events sent through XTest.
#include "tests/platform/layer_fixture.h"

#include "tests/support/x_server.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <utility>
#include <vector>

#include "platform/linux/x11_internal.h"

namespace {

TEST(Menu, StateIsReadAndSetByCommandWithMinusOneForMissingItems) {
    HWND window = layer::MakeWindow(true, false);
    ASSERT_NE(window, nullptr);
    HMENU menu = GetMenu(window);
    ASSERT_NE(menu, nullptr);
    const UINT missing = static_cast<UINT>(-1);

    EXPECT_EQ(GetMenuState(menu, 104, MF_BYCOMMAND), 0u) << "nothing is checked in the resource";
    EXPECT_EQ(GetMenuState(menu, 105, MF_BYCOMMAND), 0u);
    EXPECT_EQ(GetMenuState(menu, 999, MF_BYCOMMAND), missing);
    EXPECT_EQ(GetMenuState(nullptr, 104, MF_BYCOMMAND), missing);

    // CheckMenuItem returns the previous state.
    EXPECT_EQ(CheckMenuItem(menu, 104, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(menu, 104, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 104, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 104, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(menu, 104, MF_BYCOMMAND), 0u);
    EXPECT_EQ(GetMenuState(menu, 105, MF_BYCOMMAND), 0u) << "other items keep their state";
    EXPECT_EQ(CheckMenuItem(menu, 999, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(CheckMenuItem(nullptr, 104, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));

    HWND other = layer::MakeWindow(true, false);
    EXPECT_NE(GetMenu(other), menu) << "each window has its own menu";
    EXPECT_EQ(GetMenuState(GetMenu(other), 104, MF_BYCOMMAND), 0u);
    DestroyWindow(other);
    DestroyWindow(window);
}

// Key events from a connection of their own, as the keyboard's are.
class Keyboard {
  public:
    Keyboard() : dpy(XOpenDisplay(testx::DisplayName().c_str())) {}
    ~Keyboard() {
        if (dpy) {
            XCloseDisplay(dpy);
        }
    }
    void Key(KeySym sym, bool press) {
        XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), press, CurrentTime);
        XSync(dpy, False);
    }
    Display* dpy;
};

TEST(Keys, AsyncStateHasTheDownBitAndThePressedSinceBit) {
    HWND window = layer::MakeWindow(false, true);
    ASSERT_NE(window, nullptr);
    XSetInputFocus(x11Display(), x11WindowOf(window), RevertToParent, CurrentTime);
    XSync(x11Display(), False);
    Keyboard keyboard;
    ASSERT_NE(keyboard.dpy, nullptr);

    const SHORT down = static_cast<SHORT>(0x8000), pressed = 0x0001;
    struct Case {
        int vk;
        KeySym sym;
        UINT keyDown;
    };
    const Case cases[] = {
        {'A', XK_a, WM_KEYDOWN},
        {VK_UP, XK_Up, WM_KEYDOWN},
        {VK_SHIFT, XK_Shift_R, WM_KEYDOWN},
        {VK_F10, XK_F10, WM_SYSKEYDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        layer::received.clear();
        GetAsyncKeyState(c.vk);
        keyboard.Key(c.sym, true);
        ASSERT_TRUE(layer::PumpUntil([&] { return layer::Received(c.keyDown, c.vk); }));
        EXPECT_EQ(GetAsyncKeyState(c.vk), static_cast<SHORT>(down | pressed));
        EXPECT_EQ(GetAsyncKeyState(c.vk), down) << "the pressed bit is cleared once read";

        keyboard.Key(c.sym, false);
        ASSERT_TRUE(layer::PumpUntil([&] { return layer::Received(c.keyDown + 1, c.vk); }));
        EXPECT_EQ(GetAsyncKeyState(c.vk), 0);

        // Pressed and released between two queries: the low bit alone.
        keyboard.Key(c.sym, true);
        keyboard.Key(c.sym, false);
        layer::received.clear();
        ASSERT_TRUE(layer::PumpUntil([&] { return layer::Received(c.keyDown + 1, c.vk); }));
        EXPECT_EQ(GetAsyncKeyState(c.vk), pressed);
        EXPECT_EQ(GetAsyncKeyState(c.vk), 0);

        // A press that a query already saw down, its event still unread, is not counted again later.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
        keyboard.Key(c.sym, true);
        EXPECT_EQ(GetAsyncKeyState(c.vk), down);
        keyboard.Key(c.sym, false);
        layer::received.clear();
        ASSERT_TRUE(layer::PumpUntil([&] { return layer::Received(c.keyDown + 1, c.vk); }));
        EXPECT_EQ(GetAsyncKeyState(c.vk), 0);
    }
    for (int vk : {0, -1, 256, 0x10000}) {
        EXPECT_EQ(GetAsyncKeyState(vk), 0) << vk;
    }
    DestroyWindow(window);
}

// Each button message carries the buttons held after its event: a click's release no longer holds its
// button, so a press of another right after, with no move between, holds that one alone.
TEST(Mouse, AButtonsMessagesHoldTheButtonsDownAfterTheirEvent) {
    HWND window = layer::MakeWindow(false, true);
    ASSERT_NE(window, nullptr);
    Display* dpy = x11Display();
    // The client area's window, as setting a pixel format makes it.
    XVisualInfo visual;
    ASSERT_TRUE(XMatchVisualInfo(dpy, DefaultScreen(dpy), 24, TrueColor, &visual));
    const Window client = x11CreateClientWindow(window, visual);
    ASSERT_NE(client, 0u);
    XSync(dpy, False);
    int rootX = 0, rootY = 0;
    Window child = 0;
    ASSERT_TRUE(XTranslateCoordinates(dpy, client, DefaultRootWindow(dpy), 120, 80, &rootX, &rootY, &child));
    Keyboard pointer;
    ASSERT_NE(pointer.dpy, nullptr);
    XTestFakeMotionEvent(pointer.dpy, -1, rootX, rootY, CurrentTime);
    XSync(pointer.dpy, False);
    layer::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    layer::received.clear();
    for (const auto& [button, press] : {std::pair{1, true},
                                        {1, false},
                                        {3, true},
                                        {3, false},
                                        {2, true},
                                        {1, true},
                                        {2, false},
                                        {1, false}}) {
        XTestFakeButtonEvent(pointer.dpy, static_cast<unsigned>(button), press, CurrentTime);
    }
    XSync(pointer.dpy, False);
    std::vector<std::pair<UINT, WPARAM>> buttons;
    std::vector<LPARAM> places;
    ASSERT_TRUE(layer::PumpUntil([&] {
        buttons.clear();
        places.clear();
        for (const layer::Message& m : layer::received) {
            if (m.message >= WM_LBUTTONDOWN && m.message <= WM_MBUTTONUP) {
                buttons.emplace_back(m.message, m.wParam);
                places.push_back(m.lParam);
            }
        }
        return buttons.size() >= 8;
    }));
    EXPECT_EQ(places, std::vector<LPARAM>(8, MAKELPARAM(120, 80)));
    const std::vector<std::pair<UINT, WPARAM>> want = {
        {WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0},
        {WM_RBUTTONDOWN, MK_RBUTTON}, {WM_RBUTTONUP, 0},
        {WM_MBUTTONDOWN, MK_MBUTTON}, {WM_LBUTTONDOWN, MK_MBUTTON | MK_LBUTTON},
        {WM_MBUTTONUP, MK_LBUTTON},   {WM_LBUTTONUP, 0}};
    EXPECT_EQ(buttons, want);
    DestroyWindow(window);
}

TEST(Keys, TheKeysOfAnOpenMenuDoNotCountUntilPressedAgain) {
    HWND window = layer::MakeWindow(true, true);
    ASSERT_NE(window, nullptr);
    Display* dpy = x11Display();
    XSetInputFocus(dpy, x11WindowOf(window), RevertToParent, CurrentTime);
    XSync(dpy, False);
    Keyboard keyboard;
    ASSERT_NE(keyboard.dpy, nullptr);
    // The server has queued a fake key's event for us by the time our own round trip returns.
    auto key = [&](KeySym sym, bool press) {
        keyboard.Key(sym, press);
        XSync(dpy, False);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
    };
    auto tap = [&](KeySym sym) {
        key(sym, true);
        key(sym, false);
    };
    const SHORT down = static_cast<SHORT>(0x8000), pressed = 0x0001;
    layer::received.clear();
    for (int vk : {VK_LEFT, VK_DOWN, VK_RIGHT, VK_ESCAPE}) {
        GetAsyncKeyState(vk);
    }

    // Alt+O opens Options; the arrows then move through the menu, down or pressed.
    key(XK_Alt_L, true);
    tap(XK_o);
    key(XK_Alt_L, false);
    for (KeySym sym : {XK_Down, XK_Left}) {
        key(sym, true);
        EXPECT_EQ(GetAsyncKeyState(sym == XK_Down ? VK_DOWN : VK_LEFT), 0) << "held in the menu: " << sym;
        key(sym, false);
    }
    tap(XK_Right);
    EXPECT_EQ(GetAsyncKeyState(VK_RIGHT), 0) << "pressed in the menu";

    // Left goes down in the bar and stays down while two Escs leave the menu.
    tap(XK_Escape);
    key(XK_Left, true);
    tap(XK_Escape);
    EXPECT_EQ(GetAsyncKeyState(VK_LEFT), 0) << "held since the menu had it";
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0) << "the Esc that closed the menu";
    key(XK_Left, false);
    EXPECT_EQ(GetAsyncKeyState(VK_LEFT), 0);
    key(XK_Left, true);
    EXPECT_EQ(GetAsyncKeyState(VK_LEFT), static_cast<SHORT>(down | pressed)) << "a new press counts";
    key(XK_Left, false);
    EXPECT_EQ(GetAsyncKeyState(VK_LEFT), 0);
    EXPECT_FALSE(layer::Received(WM_COMMAND)) << "nothing was chosen";
    DestroyWindow(window);
}

// The keypad's arrows and Enter work the menu as the main block's do.
TEST(Keys, TheKeypadWorksTheMenu) {
    HWND window = layer::MakeWindow(true, true);
    ASSERT_NE(window, nullptr);
    Display* dpy = x11Display();
    XSetInputFocus(dpy, x11WindowOf(window), RevertToParent, CurrentTime);
    XSync(dpy, False);
    Keyboard keyboard;
    ASSERT_NE(keyboard.dpy, nullptr);
    layer::received.clear();
    // F10 highlights File; Right goes to Options, Enter opens it, Left opens File, Enter chooses Exit.
    for (KeySym sym : {XK_F10, XK_KP_Right, XK_KP_Enter, XK_KP_Down, XK_KP_Left, XK_KP_Enter}) {
        keyboard.Key(sym, true);
        keyboard.Key(sym, false);
    }
    EXPECT_TRUE(layer::PumpUntil([] { return layer::Received(WM_COMMAND, 105); }))
        << "Exit chosen with the keypad";
    EXPECT_FALSE(layer::Received(WM_COMMAND, 104));
    DestroyWindow(window);
}

} // namespace
