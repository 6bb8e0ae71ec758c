// The layer's modifier keys never outlive what X says is held: a popup
// letting the keyboard go has the server asked again, and a key event to an
// X window that is no longer a window of the layer's (a closed popup's)
// still says what is held. With no manager, under twm and under openbox.
#include <string>

#include <gtest/gtest.h>

#include "platform/screen/host.h"
#include "platform/screen/screen.h"
#include "platform/standard_controls/clipboard.h"
#include "platform/user.h"
#include "support/x11_desktop.h" // after gtest: Xlib defines None

#include <X11/keysym.h>

namespace {

using x11desk::waitUntil;

bool controlDown() {
  return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

class X11ModifierState : public x11desk::Desktop {
protected:
  void SetUp() override {
    Desktop::SetUp();
    if (HasFatalFailure()) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11ModTop";
    ASSERT_TRUE(RegisterClassA(&wc));
    top = CreateWindowExA(0, "X11ModTop", "Teclas", WS_OVERLAPPEDWINDOW, 60, 60, 300, 200, nullptr,
                          nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    showAndSettle(top);
  }
  HWND top = nullptr;
};

TEST_P(X11ModifierState, APopupLettingTheKeyboardGoAsksTheServer) {
  HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "X11ModTop", "", WS_POPUP, 80, 80,
                               120, 90, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(popup, nullptr);
  windows.push_back(popup);
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  ASSERT_TRUE(waitUntil([&] {
    bvX11Sync();
    return bvX11WindowOf(popup) != 0;
  }));
  // The layer was told Control went down, and its release went elsewhere
  // while the popup held the keyboard.
  bvwm::syncModifiers(false, true, false);
  ASSERT_TRUE(waitUntil(controlDown)) << "the layer did not take Control down";
  bvScreen().grabInput(popup);
  bvScreen().grabInput(nullptr);
  EXPECT_TRUE(waitUntil([] { return !controlDown(); })) << "Control stayed down after the popup";
}

TEST_P(X11ModifierState, AKeyToAWindowNoLongerOursStillSaysWhatIsHeld) {
  bvwm::syncModifiers(false, true, false);
  ASSERT_TRUE(waitUntil(controlDown)) << "the layer did not take Control down";
  // An X window of the layer's connection that is no window of the layer:
  // the clipboard's, which owns CLIPBOARD after a copy. X delivers an event
  // sent to it with no mask to the connection that made it.
  bvClipboardSetText("tecla");
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window gone = XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False));
  ASSERT_NE(gone, 0u);
  XEvent e{};
  e.xkey.type = KeyRelease;
  e.xkey.window = gone;
  e.xkey.root = DefaultRootWindow(d);
  e.xkey.keycode = XKeysymToKeycode(d, XK_Control_L);
  e.xkey.state = ControlMask; // held until this release
  e.xkey.same_screen = True;
  XSendEvent(d, gone, False, NoEventMask, &e);
  XFlush(d);
  EXPECT_TRUE(waitUntil([] { return !controlDown(); })) << "the release was lost";
  // And a press there says it is held again.
  e.xkey.type = KeyPress;
  e.xkey.state = 0;
  XSendEvent(d, gone, False, NoEventMask, &e);
  XFlush(d);
  EXPECT_TRUE(waitUntil([] { return controlDown(); })) << "the press was lost";
  bvwm::syncModifiers(false, false, false);
  XCloseDisplay(d);
}

INSTANTIATE_TEST_SUITE_P(Managers, X11ModifierState, ::testing::ValuesIn(x11desk::kManagerNames));

} // namespace
