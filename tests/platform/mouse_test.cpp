// Double clicks of the X11 layer under real pointer events sent through XTest: a second press of the
// same button, soon and near enough, is the DBLCLK message for a class with CS_DBLCLKS and a plain DOWN
// otherwise, a far, late or other-button press begins anew, and so does the press after a pair.
#include "tests/platform/layer_fixture.h"

#include "platform/linux/x11_internal.h"

#include <X11/extensions/XTest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

// A shown window with its client child, its presses' messages recorded.
class DoubleClicks : public testing::Test {
  protected:
    void Open(bool doubleClicks) {
        window = layer::MakeWindow(false, true, doubleClicks);
        ASSERT_NE(window, nullptr);
        HDC dc = GetDC(window);
        PIXELFORMATDESCRIPTOR pfd = {};
        pfd.nSize = sizeof(pfd);
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = 24;
        pfd.cDepthBits = 24;
        const int format = ChoosePixelFormat(dc, &pfd);
        ASSERT_TRUE(format > 0 && SetPixelFormat(dc, format, &pfd));
        Display* dpy = x11Display();
        Window child = 0;
        ASSERT_TRUE(XTranslateCoordinates(dpy, x11DrawableOf(dc), DefaultRootWindow(dpy), 0, 0, &originX,
                                          &originY, &child));
        layer::PumpUntil([] { return false; }, milliseconds(200));
        layer::received.clear();
    }
    void TearDown() override {
        if (window) {
            DestroyWindow(window);
            layer::PumpUntil([] { return false; }, milliseconds(50));
        }
    }

    // A click of X button `button` at a client position, `wait` ms after the last; each is taken in
    // before the next, so that the pointer is where it was sent when the press comes.
    void Click(int x, int y, unsigned button = 1, int wait = 0) {
        std::this_thread::sleep_for(milliseconds(wait));
        Display* dpy = x11Display();
        XTestFakeMotionEvent(dpy, DefaultScreen(dpy), originX + x, originY + y, CurrentTime);
        XTestFakeButtonEvent(dpy, button, True, CurrentTime);
        XTestFakeButtonEvent(dpy, button, False, CurrentTime);
        XFlush(dpy);
        ++clicks;
        layer::PumpUntil([&] {
            int ups = 0;
            for (const layer::Message& m : layer::received) {
                ups += m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP;
            }
            return ups == clicks;
        });
    }

    // The press messages received, as their names.
    std::vector<std::string> Presses() {
        std::vector<std::string> presses;
        for (const layer::Message& m : layer::received) {
            switch (m.message) {
            case WM_LBUTTONDOWN:
                presses.push_back("L down");
                break;
            case WM_LBUTTONDBLCLK:
                presses.push_back("L double");
                EXPECT_EQ(m.wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
                break;
            case WM_RBUTTONDOWN:
                presses.push_back("R down");
                break;
            case WM_RBUTTONDBLCLK:
                presses.push_back("R double");
                break;
            }
        }
        return presses;
    }

    HWND window = nullptr;
    int originX = 0, originY = 0;
    int clicks = 0;
};

TEST_F(DoubleClicks, ASecondPressSoonAndNearIsADoubleClickAndTheThirdBeginsAnew) {
    Open(true);
    Click(100, 100);
    Click(102, 98);
    Click(102, 98);
    Click(101, 99);
    EXPECT_EQ(Presses(), (std::vector<std::string>{"L down", "L double", "L down", "L double"}));
    // The double click carries its position as a press does.
    for (const layer::Message& m : layer::received) {
        if (m.message == WM_LBUTTONDBLCLK) {
            EXPECT_EQ(GET_X_LPARAM(m.lParam), 102);
            EXPECT_EQ(GET_Y_LPARAM(m.lParam), 98);
            break;
        }
    }
}

TEST_F(DoubleClicks, AFarLateOrOtherButtonPressBeginsAnew) {
    Open(true);
    Click(100, 100);
    Click(103, 100); // 3 pixels off: outside the 4 x 4 rectangle
    Click(200, 200);
    Click(200, 200, 1, 700); // past the 500 ms
    Click(300, 300);
    Click(300, 300, 3);
    Click(300, 300);
    Click(300, 300, 3);
    Click(300, 300, 3);
    EXPECT_EQ(Presses(), (std::vector<std::string>{"L down", "L down", "L down", "L down", "L down", "R down",
                                                   "L down", "R down", "R double"}));
}

TEST_F(DoubleClicks, AClassWithoutTheStyleGetsPlainPresses) {
    Open(false);
    Click(100, 100);
    Click(100, 100);
    EXPECT_EQ(Presses(), (std::vector<std::string>{"L down", "L down"}));
}

} // namespace
