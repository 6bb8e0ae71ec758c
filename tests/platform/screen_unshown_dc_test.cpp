// Device contexts of windows not shown yet: GetDC, GetWindowDC and
// BeginPaint answer for them as on Windows, and what they draw lands on the
// surface the window shows, so nothing drawn before the show is lost.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "tests/platform/user_recorder.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&m);
}

void fill(HDC dc, RECT r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  EXPECT_EQ(FillRect(dc, &r, b), 1);
  DeleteObject(b);
}

class UnshownDcTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Painting keeps what is there: nothing erases, nothing draws.
    rec.answer[WM_ERASEBKGND] = [](HWND, WPARAM, LPARAM) -> LRESULT { return 1; };
    rec.answer[WM_PAINT] = [](HWND w, WPARAM, LPARAM) -> LRESULT {
      PAINTSTRUCT ps;
      BeginPaint(w, &ps);
      EndPaint(w, &ps);
      return 0;
    };
  }
  // A popup at (x, y) of w x h, not shown.
  HWND hidden(int x, int y, int w, int h) { return top(WS_POPUP, x, y, w, h); }
  static void show(HWND h) {
    ShowWindow(h, SW_SHOWNA);
    pump();
  }
};

TEST_F(UnshownDcTest, DrawingBeforeTheShowIsShown) {
  HWND h = hidden(40, 30, 60, 50);
  HDC dc = GetDC(h);
  ASSERT_NE(dc, nullptr) << "an unshown window has a DC";
  fill(dc, RECT{10, 5, 20, 15}, RGB(0, 0, 0));
  ReleaseDC(h, dc);
  // Not on the screen while the window is not shown.
  EXPECT_EQ(bvTestScreenPixel(40 + 12, 30 + 7) & 0xFFFFFF, bvTestScreenPixel(5, 5) & 0xFFFFFF);
  show(h);
  EXPECT_EQ(bvTestWindowPixel(h, 12, 7), kBlack);
  EXPECT_EQ(bvTestWindowPixel(h, 19, 14), kBlack);
  EXPECT_EQ(bvTestWindowPixel(h, 20, 15), kWhite) << "beyond the rectangle";
  EXPECT_EQ(bvTestScreenPixel(40 + 12, 30 + 7) & 0xFFFFFF, kBlack);
}

TEST_F(UnshownDcTest, EveryWayToADcAnswersBeforeTheShow) {
  HWND h = top(WS_OVERLAPPEDWINDOW, 10, 10, 120, 90);
  HDC window = GetWindowDC(h);
  EXPECT_NE(window, nullptr);
  ReleaseDC(h, window);
  PAINTSTRUCT ps;
  HDC paint = BeginPaint(h, &ps);
  ASSERT_NE(paint, nullptr);
  EXPECT_EQ(ps.hdc, paint);
  fill(paint, RECT{0, 0, 3, 3}, RGB(0, 0, 0));
  EXPECT_TRUE(EndPaint(h, &ps));
  show(h);
  EXPECT_EQ(bvTestWindowPixel(h, 1, 1), kBlack) << "at the client origin, inside the frame";
}

TEST_F(UnshownDcTest, ChildrenDrawWhereTheyWillShow) {
  HWND p = hidden(0, 0, 100, 80);
  HWND shownChild = child(p, 1, 30, 20, 40, 30);
  HWND hiddenChild = child(p, 2, 0, 50, 20, 20, WS_CHILD);
  HDC a = GetDC(shownChild);
  HDC b = GetDC(hiddenChild);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  RECT all{-100, -100, 200, 200};
  fill(a, all, RGB(0, 0, 0));
  // A child that is not visible itself draws nowhere, as on Windows.
  fill(b, all, RGB(0, 0, 255));
  ReleaseDC(shownChild, a);
  ReleaseDC(hiddenChild, b);
  show(p);
  EXPECT_EQ(bvTestWindowPixel(p, 30, 20), kBlack);
  EXPECT_EQ(bvTestWindowPixel(p, 69, 49), kBlack);
  EXPECT_EQ(bvTestWindowPixel(p, 70, 50), kWhite) << "clipped to the child";
  EXPECT_EQ(bvTestWindowPixel(p, 29, 20), kWhite) << "clipped to the child";
  EXPECT_EQ(bvTestWindowPixel(p, 5, 55), kWhite) << "the hidden child drew nothing";
}

TEST_F(UnshownDcTest, AKeptDcFollowsAResizeBeforeTheShow) {
  HWND h = hidden(0, 0, 30, 20);
  HDC dc = GetDC(h);
  ASSERT_NE(dc, nullptr);
  fill(dc, RECT{0, 0, 2, 2}, RGB(0, 0, 0));
  SetWindowPos(h, nullptr, 0, 0, 90, 70, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  fill(dc, RECT{80, 60, 90, 70}, RGB(0, 0, 0));
  ReleaseDC(h, dc);
  show(h);
  EXPECT_EQ(bvTestWindowPixel(h, 1, 1), kBlack) << "kept through the resize";
  EXPECT_EQ(bvTestWindowPixel(h, 85, 65), kBlack) << "drawn at the new size";
  EXPECT_EQ(bvTestWindowPixel(h, 50, 40), kWhite);
}

TEST_F(UnshownDcTest, AnEmptyWindowHasADcThatDrawsNothing) {
  HWND h = hidden(0, 0, 0, 0);
  HDC dc = GetDC(h);
  ASSERT_NE(dc, nullptr);
  RECT r{0, 0, 5, 5};
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
  FillRect(dc, &r, b); // nothing to draw on; must not crash
  DeleteObject(b);
  EXPECT_EQ(SetPixel(dc, 0, 0, RGB(0, 0, 0)), CLR_INVALID);
  EXPECT_EQ(ReleaseDC(h, dc), 1);
  DestroyWindow(h);
  EXPECT_EQ(GetDC(h), nullptr) << "a destroyed window has none";
}

} // namespace
