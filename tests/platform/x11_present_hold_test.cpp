// Drawing outside painting, held by the thread that draws: nothing reaches
// the X window until the outermost hold ends, then all of it at once; a
// hold taken inside a paint leaves the putting to the paint.
#include <gtest/gtest.h>

#include "platform/present_hold.h"
#include "support/x11_xvfb.h"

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

  // The X window's pixels against the surface's, as the server has them.
  std::size_t unsyncedDifferingPixels() {
    const std::filesystem::path xwd = dir / "held.xwd", ppm = dir / "held.ppm";
    x11test::run("xwd -silent -id " + std::to_string(xid) + " -out " + xwd.string());
    const std::string out =
        x11test::run("convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
    std::vector<std::uint32_t> shot, surface;
    int sw = 0, sh = 0, w = 0, h = 0;
    EXPECT_TRUE(x11test::readPpm(ppm, &shot, &sw, &sh)) << out;
    EXPECT_TRUE(bvTestWindowPixels(top, false, &surface, &w, &h));
    if (sw != w || sh != h || shot.empty()) return 0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < shot.size(); ++i)
      differing += shot[i] != surface[i];
    return differing;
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
  // The inner end leaves it held; X still shows the picture from before
  // (taken without a sync of ours, which would put what is held).
  EXPECT_TRUE(bvX11HeldPending());
  EXPECT_GT(unsyncedDifferingPixels(), 0u);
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
