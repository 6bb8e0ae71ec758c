// Pointer input on a desktop, with no window manager, under twm and under
// openbox, pressed at screen positions from the X client window: a double
// click on a button that opens a modal dialog opens one (the second click
// finds its window disabled); a press where two of the layer's windows
// overlap reaches the one X shows on top, whatever order the layer stacked
// them in; a click without motion brings no move; the wheel turns what is
// under the pointer, not what has the focus.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/standard_controls.h"
#include "support/x11_desktop.h" // after gtest: Xlib defines None

namespace {

using x11desk::clickAt;
using x11desk::pointerTo;
using x11desk::screenPoint;
using x11desk::waitUntil;
using x11desk::xidOf;
using x11test::run;

struct Heard {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
};
std::vector<Heard> heard;
int dialogsOpened = 0;
HWND dialog = nullptr;
bool dialogDone = false;
bool managerFrames = false;

LRESULT CALLBACK recordingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_MOUSEMOVE:
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONUP:
  case WM_MOUSEWHEEL: heard.push_back(Heard{h, msg, wp}); return 0;
  default: break;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

LRESULT CALLBACK dialogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN && wp == VK_ESCAPE) dialogDone = true;
  if (msg == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE) SetFocus(h);
  return DefWindowProcA(h, msg, wp, lp);
}

// The program's Connect: each click opens a modal dialog, with its owner
// disabled, until Escape ends it.
LRESULT CALLBACK mainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && (HIWORD(wp) == BN_CLICKED || HIWORD(wp) == 5 /* BN_DOUBLECLICKED */)) {
    ++dialogsOpened;
    HWND d = CreateWindowExA(0, "X11InputDialog", "Escolha", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                             560, 420, 220, 120, h, nullptr, nullptr, nullptr);
    dialog = d;
    EnableWindow(h, FALSE);
    ShowWindow(d, SW_SHOW);
    dialogDone = false;
    // A window that goes before its manager has taken it in may be taken for
    // one to be placed by hand: twm then holds the server until a click.
    const auto framedBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    RECT f;
    bvX11Sync();
    while (managerFrames && !x11test::frameGeometry(std::to_string(bvX11WindowOf(d)), &f) &&
           std::chrono::steady_clock::now() < framedBy)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Bounded: a second dialog opened inside this one would wait for an
    // Escape that never comes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    MSG m;
    while (!dialogDone && IsWindow(d) && std::chrono::steady_clock::now() < end) {
      if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    EnableWindow(h, TRUE);
    DestroyWindow(d);
    return 0;
  }
  return recordingProc(h, msg, wp, lp);
}

int count(HWND h, UINT msg) {
  int n = 0;
  for (const Heard& x : heard)
    n += x.hwnd == h && x.msg == msg;
  return n;
}

class X11DesktopInput : public x11desk::Desktop {
protected:
  void SetUp() override {
    Desktop::SetUp();
    if (HasFatalFailure()) return;
    heard.clear();
    dialogsOpened = 0;
    dialog = nullptr;
    managerFrames = managed();
    WNDCLASSA wc{};
    wc.lpfnWndProc = mainProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11InputMain";
    ASSERT_TRUE(RegisterClassA(&wc));
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "X11InputTarget";
    ASSERT_TRUE(RegisterClassA(&wc));
    wc.lpfnWndProc = dialogProc;
    wc.lpszClassName = "X11InputDialog";
    ASSERT_TRUE(RegisterClassA(&wc));
  }

  HWND mainWindow(const char* title, int x, int y, int w, int h) {
    HWND top = CreateWindowExA(0, "X11InputMain", title, WS_OVERLAPPEDWINDOW, x, y, w, h, nullptr,
                               nullptr, nullptr, nullptr);
    EXPECT_NE(top, nullptr);
    return top;
  }
  HWND target(HWND parent, int x, int y, int w, int h) {
    HWND c = CreateWindowExA(0, "X11InputTarget", "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                             nullptr, nullptr, nullptr);
    EXPECT_NE(c, nullptr);
    return c;
  }

  // Whether X stacks the frame (or window) of `upper` above that of `lower`.
  static bool xAbove(HWND upper, HWND lower) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    auto outermost = [d](Window w) {
      Window root, parent = 0, *kids = nullptr;
      unsigned n;
      for (int depth = 0; depth < 16; ++depth) {
        if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return w;
        if (kids) XFree(kids);
        if (parent == root) return w;
        w = parent;
      }
      return w;
    };
    const Window u = outermost(bvX11WindowOf(upper)), l = outermost(bvX11WindowOf(lower));
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    int iu = -1, il = -1;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) {
      for (unsigned i = 0; i < n; ++i) { // bottom first
        if (kids[i] == u) iu = static_cast<int>(i);
        if (kids[i] == l) il = static_cast<int>(i);
      }
      if (kids) XFree(kids);
    }
    XCloseDisplay(d);
    return iu >= 0 && il >= 0 && iu > il;
  }
};

TEST_P(X11DesktopInput, ADoubleClickOnAButtonThatOpensAModalDialogOpensOne) {
  HWND top = mainWindow("Principal", 60, 80, 360, 240);
  HWND connect = CreateWindowExA(0, "BUTTON", "Ligar", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 17,
                                 36, 90, 26, top, reinterpret_cast<HMENU>(1), nullptr, nullptr);
  ASSERT_NE(connect, nullptr);
  showAndSettle(top);
  const POINT on = screenPoint(connect, 40, 12);
  pointerTo(on);
  // Both clicks and the Escape that ends the first dialog reach the server
  // before the layer takes the first click; the dialog's loop then runs
  // inside the pump until it takes the Escape.
  run("xdotool click --repeat 2 --delay 60 1 key Escape");
  ASSERT_TRUE(waitUntil([] { return dialogsOpened > 0 && !IsWindow(dialog); }))
      << "the click or the Escape from xdotool was lost";
  // The Escape came after both clicks: both were taken inside the dialog.
  EXPECT_EQ(dialogsOpened, 1) << "the second click of the double click opened a second dialog";
  EXPECT_TRUE(IsWindowEnabled(top));
  // The button works again once the dialog is gone.
  run("xdotool click 1 key Escape");
  ASSERT_TRUE(waitUntil([] { return dialogsOpened == 2 && !IsWindow(dialog); }))
      << "the next click was lost";
}

TEST_P(X11DesktopInput, APressWhereWindowsOverlapReachesTheOneXShowsOnTop) {
  HWND main = mainWindow("Principal", 80, 80, 420, 320);
  HWND control = target(main, 10, 10, 380, 260);
  showAndSettle(main);
  // The counter is shown after the main window: on top in the layer's
  // stacking and, at first, in X's.
  HWND counter = CreateWindowExA(0, "X11InputTarget", "Contador", WS_OVERLAPPEDWINDOW, 300, 220,
                                 300, 220, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(counter, nullptr);
  showAndSettle(counter);
  ASSERT_TRUE(waitUntil([&] { return xAbove(counter, main); }));
  // The main window raised as a user (or the manager) raises it, behind
  // the layer's back.
  run("xdotool windowraise " + xidOf(main));
  if (!waitUntil([&] { return xAbove(main, counter); }, 10))
    run("xdotool windowactivate --sync " + xidOf(main));
  ASSERT_TRUE(waitUntil([&] { return xAbove(main, counter); }))
      << GetParam() << " did not raise the main window";
  bvTestPump();
  RECT c{}, k{};
  GetWindowRect(control, &c);
  GetWindowRect(counter, &k);
  RECT overlap{};
  ASSERT_TRUE(IntersectRect(&overlap, &c, &k)) << "the windows do not overlap";
  POINT at = screenPoint(control, (overlap.left + overlap.right) / 2 - c.left,
                         (overlap.top + overlap.bottom) / 2 - c.top);
  heard.clear();
  clickAt(at);
  ASSERT_TRUE(waitUntil([&] {
    return count(control, WM_LBUTTONUP) + count(counter, WM_LBUTTONUP);
  })) << "no click reached the layer from xdotool";
  EXPECT_EQ(count(control, WM_LBUTTONDOWN), 1) << "the click went to the counter below";
  EXPECT_EQ(count(counter, WM_LBUTTONDOWN), 0);
}

TEST_P(X11DesktopInput, AClickWithoutMotionBringsNoMove) {
  HWND main = mainWindow("Trilho", 100, 100, 300, 200);
  HWND track = target(main, 20, 20, 200, 40);
  showAndSettle(main);
  const POINT at = screenPoint(track, 50, 20);
  pointerTo(at);
  ASSERT_TRUE(waitUntil([&] { return count(track, WM_MOUSEMOVE) > 0; }))
      << "the move from xdotool did not arrive";
  // A first click: a manager that focuses on click may do its work now.
  run("xdotool click 1");
  ASSERT_TRUE(waitUntil([&] { return count(track, WM_LBUTTONUP) == 1; }));
  heard.clear();
  run("xdotool click 1");
  run("xdotool click 3");
  // The right button's release comes after everything the left click made.
  ASSERT_TRUE(waitUntil([&] { return count(track, WM_RBUTTONUP) == 1; }))
      << "the clicks from xdotool did not arrive";
  EXPECT_EQ(count(track, WM_MOUSEMOVE), 0) << "a press or release brought a move";
  EXPECT_EQ(count(track, WM_LBUTTONDOWN) + count(track, WM_LBUTTONDBLCLK), 1);
}

TEST_P(X11DesktopInput, TheWheelTurnsWhatIsUnderThePointer) {
  HWND main = mainWindow("Roda", 100, 100, 360, 200);
  HWND focused = target(main, 10, 10, 150, 150);
  HWND under = target(main, 190, 10, 150, 150);
  showAndSettle(main);
  clickAt(screenPoint(focused, 20, 20));
  ASSERT_TRUE(waitUntil([&] { return count(focused, WM_LBUTTONUP) == 1; }));
  SetFocus(focused);
  pointerTo(screenPoint(under, 70, 70));
  ASSERT_TRUE(waitUntil([&] { return count(under, WM_MOUSEMOVE) > 0; }));
  heard.clear();
  run("xdotool click 5");
  run("xdotool click 4");
  ASSERT_TRUE(waitUntil([&] {
    return count(under, WM_MOUSEWHEEL) + count(focused, WM_MOUSEWHEEL) >= 2;
  })) << "the wheel from xdotool did not arrive";
  EXPECT_EQ(count(focused, WM_MOUSEWHEEL), 0) << "the wheel went to the focus";
  std::vector<short> deltas;
  for (const Heard& x : heard)
    if (x.hwnd == under && x.msg == WM_MOUSEWHEEL)
      deltas.push_back(static_cast<short>(HIWORD(x.wp)));
  EXPECT_EQ(deltas, (std::vector<short>{-WHEEL_DELTA, WHEEL_DELTA}));
  EXPECT_EQ(GetFocus(), focused);
}

INSTANTIATE_TEST_SUITE_P(Managers, X11DesktopInput, ::testing::ValuesIn(x11desk::kManagerNames));

} // namespace
