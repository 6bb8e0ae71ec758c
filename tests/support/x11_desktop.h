// Test helpers for the x11 screen on a desktop: the same tests run with no
// window manager, under twm and under openbox, and press the pointer and
// keys the way a user does, at screen positions taken from the X client
// window (xwininfo), through xdotool.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/x11_xvfb.h"

namespace x11desk {

using x11test::run;

// The managers the tests run under; "none" is a bare server.
inline const auto& kManagerNames = x11test::kManagers;

// Pumps the layer's queue until `done`, for as long as a loaded machine may
// need an outside program to act; false when it never held.
template <typename F> bool waitUntil(F done, int seconds = 60) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    bvTestPump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  bvTestPump();
  return done();
}

inline std::string xidOf(HWND top) {
  return std::to_string(bvX11WindowOf(top));
}

// Where X shows a window's client area on the screen, from xwininfo of
// its X window: under a manager the X window is the client area, without
// one it is the whole window with the frame the layer draws.
inline bool clientOnScreen(HWND top, RECT* out) {
  RECT x{};
  if (!x11test::xGeometry(xidOf(top), &x)) return false;
  RECT c{}, w{};
  POINT o{0, 0};
  if (!GetClientRect(top, &c) || !GetWindowRect(top, &w) || !ClientToScreen(top, &o)) return false;
  const bool framedByX = x.right - x.left == c.right && x.bottom - x.top == c.bottom;
  const int dx = framedByX ? 0 : o.x - w.left, dy = framedByX ? 0 : o.y - w.top;
  *out = RECT{x.left + dx, x.top + dy, x.left + dx + c.right, x.top + dy + c.bottom};
  return true;
}

// The screen position of a point of a window's client area as X shows it.
inline POINT screenPoint(HWND hwnd, int x, int y) {
  HWND top = GetAncestor(hwnd, GA_ROOT);
  POINT p{x, y};
  MapWindowPoints(hwnd, top, &p, 1);
  RECT c{};
  EXPECT_TRUE(clientOnScreen(top, &c)) << "xwininfo did not find the window";
  return POINT{c.left + p.x, c.top + p.y};
}

inline void pointerTo(POINT p) {
  run("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y));
}

inline void clickAt(POINT p, int button = 1) {
  run("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) + " click " +
      std::to_string(button));
}

inline void keys(const std::string& names) {
  run("xdotool key --delay 30 " + names);
}

// A fresh server with the manager the test is run for, which has framed a
// window of the layer before the test begins.
class Desktop : public x11test::Session, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is missing";
    ASSERT_EQ(std::system("command -v xwininfo >/dev/null"), 0) << "xwininfo is missing";
    open({}, GetParam());
    if (HasFatalFailure()) return;
    if (managed()) waitForFraming();
  }

  bool managed() const { return std::strcmp(GetParam(), "none") != 0; }

  // The layer learns of the manager when it frames a first window.
  void waitForFraming() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "X11DesktopProbe";
    RegisterClassA(&wc);
    HWND probe = CreateWindowExA(0, "X11DesktopProbe", "Sonda", WS_OVERLAPPEDWINDOW, 10, 10, 120,
                                 90, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(probe, nullptr);
    ShowWindow(probe, SW_SHOW);
    // A manager that starts late frames windows shown after it runs: the
    // probe is shown again until it is framed.
    bool framed = waitUntil([&] {
      RECT f;
      if (x11test::frameGeometry(xidOf(probe), &f)) return true;
      ShowWindow(probe, SW_HIDE);
      bvTestPump();
      ShowWindow(probe, SW_SHOW);
      bvX11Sync();
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      return false;
    });
    ASSERT_TRUE(framed) << GetParam() << " did not frame a window";
    DestroyWindow(probe);
    bvTestPump();
  }

  // Shows a top-level window and waits until X shows its client area where
  // the layer has it (a manager frames and places it first).
  void showAndSettle(HWND top) {
    windows.push_back(top);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    bvTestPump();
    bvX11Sync();
    RECT x{}, c{};
    bool settled = waitUntil([&] {
      POINT o{0, 0};
      if (!clientOnScreen(top, &x) || !GetClientRect(top, &c) || !ClientToScreen(top, &o))
        return false;
      OffsetRect(&c, o.x, o.y);
      RECT f;
      return EqualRect(&x, &c) && (!managed() || x11test::frameGeometry(xidOf(top), &f));
    });
    ASSERT_TRUE(settled) << "the window did not settle under " << GetParam() << ": X shows "
                         << x.left << "," << x.top << " the layer has " << c.left << "," << c.top;
  }
};

} // namespace x11desk
