// Menu state and key state of the X11 layer: GetMenuState and CheckMenuItem by command, and
// GetAsyncKeyState under real key events sent through XTest.
#include "tests/platform/layer_fixture.h"

#include "tests/support/x_server.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/x11_internal.h"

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

} // namespace
