// What a window manager reads of the kind of each window: a window of its
// own is _NET_WM_WINDOW_TYPE_NORMAL; an owned window its owner waits for
// (the owner disabled, as under a message box or a modal dialog) is a
// DIALOG, and one beside an owner still in use (a counter, a palette) or a
// tool window is a UTILITY; owned ones are transient for their owner's X
// window. Popups (menus) are none of these: they are override-redirect.
#include <string>

#include <gtest/gtest.h>

#include "support/x11_desktop.h" // after gtest: Xlib defines None

#include <X11/Xatom.h>

namespace {

using x11desk::waitUntil;

class X11WindowKinds : public x11desk::Desktop {
protected:
  void SetUp() override {
    Desktop::SetUp();
    if (HasFatalFailure()) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11KindTop";
    ASSERT_TRUE(RegisterClassA(&wc));
    d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
  }
  void TearDown() override {
    if (d) XCloseDisplay(d);
    Desktop::TearDown();
  }
  HWND make(const char* title, DWORD style, DWORD exStyle, HWND owner, int x) {
    HWND w = CreateWindowExA(exStyle, "X11KindTop", title, style, x, 60, 220, 140, owner, nullptr,
                             nullptr, nullptr);
    EXPECT_NE(w, nullptr);
    windows.push_back(w);
    ShowWindow(w, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(waitUntil([&] {
      bvX11Sync();
      return bvX11WindowOf(w) != 0;
    }));
    return w;
  }
  std::string typeOf(HWND w) {
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(d, bvX11WindowOf(w), XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), 0, 4,
                           False, XA_ATOM, &type, &format, &n, &after, &data) == Success &&
        data && n >= 1) {
      char* s = XGetAtomName(d, reinterpret_cast<Atom*>(data)[0]);
      if (s) name = s;
      if (s) XFree(s);
    }
    if (data) XFree(data);
    return name;
  }
  Window transientFor(HWND w) {
    Window t = 0;
    XGetTransientForHint(d, bvX11WindowOf(w), &t);
    return t;
  }
  Display* d = nullptr;
};

TEST_P(X11WindowKinds, EachWindowSaysWhatItIs) {
  HWND main = make("Principal", WS_OVERLAPPEDWINDOW, 0, nullptr, 20);
  HWND beside = make("Contador", WS_OVERLAPPEDWINDOW, 0, main, 260);
  HWND tool = make("Ferramentas", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, nullptr, 500);
  EnableWindow(main, FALSE); // a modal dialog of its own is coming
  HWND modal = make("Aviso", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, main, 300);
  EXPECT_EQ(typeOf(main), "_NET_WM_WINDOW_TYPE_NORMAL");
  EXPECT_EQ(typeOf(beside), "_NET_WM_WINDOW_TYPE_UTILITY");
  EXPECT_EQ(typeOf(tool), "_NET_WM_WINDOW_TYPE_UTILITY");
  EXPECT_EQ(typeOf(modal), "_NET_WM_WINDOW_TYPE_DIALOG");
  EXPECT_EQ(transientFor(beside), bvX11WindowOf(main));
  EXPECT_EQ(transientFor(modal), bvX11WindowOf(main));
  EXPECT_EQ(transientFor(main), 0u);
  EnableWindow(main, TRUE);
}

INSTANTIATE_TEST_SUITE_P(Managers, X11WindowKinds, ::testing::ValuesIn(x11desk::kManagerNames));

} // namespace
