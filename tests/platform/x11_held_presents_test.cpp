// Drawing done while a thread paints from its queue is held and put on the
// X window once no paint is left; drawing outside painting is put at once.
// Either way the X window ends equal to the surface.
#include <gtest/gtest.h>

#include <vector>

#include "support/x11_xvfb.h"

namespace {

COLORREF tileColour = RGB(200, 30, 30);
int paintsSeen = 0;
int paintsWithHeld = 0; // paints that found earlier drawing still held

LRESULT CALLBACK tileProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProcA(h, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (bvX11HeldPending()) ++paintsWithHeld;
  RECT r;
  GetClientRect(h, &r);
  HBRUSH b = CreateSolidBrush(tileColour);
  FillRect(dc, &r, b);
  DeleteObject(b);
  EndPaint(h, &ps);
  ++paintsSeen;
  return 0;
}

class X11HeldPresents : public x11test::Session {
protected:
  void SetUp() override {
    open();
    if (HasFatalFailure()) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "HeldTop";
    ASSERT_TRUE(RegisterClassA(&wc));
    wc.lpfnWndProc = tileProc;
    wc.hbrBackground = nullptr;
    wc.lpszClassName = "HeldTile";
    ASSERT_TRUE(RegisterClassA(&wc));
    top = CreateWindowExA(0, "HeldTop", "Held", WS_OVERLAPPEDWINDOW, 30, 30, 420, 300, nullptr,
                          nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    windows.push_back(top);
    for (int i = 0; i < 24; ++i) {
      HWND t = CreateWindowExA(0, "HeldTile", "", WS_CHILD | WS_VISIBLE, 10 + (i % 6) * 60,
                               10 + (i / 6) * 50, 50, 40, top, nullptr, nullptr, nullptr);
      ASSERT_NE(t, nullptr);
      tiles.push_back(t);
    }
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    bvTestPump();
    bvX11Sync();
    xid = bvX11WindowOf(top);
    ASSERT_NE(xid, 0u);
  }

  HWND top = nullptr;
  std::vector<HWND> tiles;
  unsigned long xid = 0;
};

TEST_F(X11HeldPresents, RepaintsOfManyChildrenArePutOnceTheQueueHasNoPaintLeft) {
  tileColour = RGB(20, 160, 40);
  paintsSeen = paintsWithHeld = 0;
  for (HWND t : tiles)
    InvalidateRect(t, nullptr, TRUE);
  bvTestPump();
  EXPECT_EQ(paintsSeen, 24);
  // Every paint after the first found the ones before still held: one put
  // for all of them.
  EXPECT_GE(paintsWithHeld, 23);
  // Nothing is left held once the queue ran dry, and X shows the surface.
  EXPECT_FALSE(bvX11HeldPending());
  EXPECT_EQ(x11test::differingPixels(top, xid, dir), 0u);
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(bvTestWindowPixels(tiles[5], true, &px, &w, &h));
  ASSERT_FALSE(px.empty());
  EXPECT_EQ(px[0], 0x14A028u); // the new colour is what was compared
}

TEST_F(X11HeldPresents, DrawingOutsidePaintingIsPutAtOnce) {
  HDC dc = GetDC(tiles[0]);
  ASSERT_NE(dc, nullptr);
  RECT r{0, 0, 50, 40};
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 220));
  FillRect(dc, &r, b);
  DeleteObject(b);
  ReleaseDC(tiles[0], dc);
  EXPECT_FALSE(bvX11HeldPending());
  EXPECT_EQ(x11test::differingPixels(top, xid, dir), 0u);
}

TEST_F(X11HeldPresents, UpdateWindowPutsTheTreeItPainted) {
  tileColour = RGB(240, 200, 0);
  InvalidateRect(top, nullptr, TRUE);
  UpdateWindow(top);
  EXPECT_FALSE(bvX11HeldPending());
  EXPECT_EQ(x11test::differingPixels(top, xid, dir), 0u);
}

} // namespace
