// Drawing outside painting, held by the thread that draws: nothing reaches
// the X window until the outermost hold ends, then all of it at once; a
// hold taken inside a paint leaves the putting to the paint.
#include <gtest/gtest.h>

#include "platform/user/present_hold.h"
#include "x11_xvfb.h"

namespace {

int paintsWithHold = 0;

LRESULT CALLBACK holdingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProcA(h, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  {
    BvPresentHold hold;
    RECT r;
    GetClientRect(h, &r);
    HBRUSH b = CreateSolidBrush(RGB(10, 120, 200));
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // The paint's own hold is still on after the inner one ended.
  if (bvX11HeldPending()) ++paintsWithHold;
  EndPaint(h, &ps);
  return 0;
}

class X11PresentHold : public x11test::Session {
protected:
  void SetUp() override {
    open();
    if (HasFatalFailure()) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = holdingProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "HoldTop";
    ASSERT_TRUE(RegisterClassA(&wc));
    top = CreateWindowExA(0, "HoldTop", "Hold", WS_OVERLAPPEDWINDOW, 30, 30, 300, 200, nullptr,
                          nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    windows.push_back(top);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    bvTestPump();
    bvX11Sync();
    xid = bvX11WindowOf(top);
    ASSERT_NE(xid, 0u);
  }

  void fill(COLORREF colour, int x) {
    HDC dc = GetDC(top);
    ASSERT_NE(dc, nullptr);
    RECT r{x, 0, x + 40, 40};
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(top, dc);
  }

  HWND top = nullptr;
  unsigned long xid = 0;
};

TEST_F(X11PresentHold, HeldDrawingIsPutWhenTheOutermostHoldEnds) {
  ASSERT_EQ(x11test::differingPixels(top, xid, dir), 0u);
  const bool outer = bvPresentsHold();
  EXPECT_FALSE(outer);
  fill(RGB(200, 0, 0), 0);
  EXPECT_TRUE(bvX11HeldPending());
  const bool inner = bvPresentsHold();
  EXPECT_TRUE(inner);
  fill(RGB(0, 200, 0), 50);
  bvPresentsRelease(inner);
  // The inner end leaves it held; X still shows the picture from before.
  EXPECT_TRUE(bvX11HeldPending());
  bvX11Sync();
  EXPECT_GT(x11test::differingPixels(top, xid, dir), 0u);
  bvPresentsRelease(outer);
  EXPECT_FALSE(bvX11HeldPending());
  EXPECT_EQ(x11test::differingPixels(top, xid, dir), 0u);
}

TEST_F(X11PresentHold, WithoutAHoldDrawingIsPutAtOnce) {
  fill(RGB(0, 0, 200), 100);
  EXPECT_FALSE(bvX11HeldPending());
  EXPECT_EQ(x11test::differingPixels(top, xid, dir), 0u);
}

TEST_F(X11PresentHold, AHoldInsideAPaintLeavesThePuttingToThePaint) {
  paintsWithHold = 0;
  InvalidateRect(top, nullptr, TRUE);
  UpdateWindow(top);
  EXPECT_EQ(paintsWithHold, 1);
  EXPECT_FALSE(bvX11HeldPending());
  EXPECT_EQ(x11test::differingPixels(top, xid, dir), 0u);
}

} // namespace
