// Window painting through device contexts of the drawing side.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "tests/platform/user_recorder.h"

namespace {

// Dispatches until the queue is empty. WM_PAINT arrives this way, so pixels are checked after it;
// a window procedure that did not validate its area would keep this loop going.
void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&m);
}

// Registers for each test a class that keeps its own DC and erases with a real brush, not a system
// colour.
class DrawingTest : public WindowTest {
protected:
  HBRUSH red = nullptr;
  void SetUp() override {
    WindowTest::SetUp();
    // Not deleted here: once registered, the class owns the brush and frees it when unregistered.
    red = CreateSolidBrush(RGB(255, 0, 0));
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = Recorder::proc;
    wc.hbrBackground = red;
    wc.lpszClassName = "redown";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
};

TEST_F(DrawingTest, RealClassBrushErasesAndGoesWithTheClass) {
  HWND h = CreateWindowExA(0, "redown", "", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  pump();
  EXPECT_EQ(bvTestWindowPixel(h, 0, 0), 0xFF0000u);
  // The window's last pixel on the screen: 10 + 40 - 1 = 49 and 10 + 30 - 1 = 39.
  EXPECT_EQ(bvTestScreenPixel(49, 39), 0xFF0000u);
  // A class with a living window cannot be unregistered, so the window goes first; counting after
  // that leaves only the class's brush in the difference.
  DestroyWindow(h);
  std::size_t brushes = bvTestCountHandles(BvHandleKind::Brush);
  EXPECT_TRUE(UnregisterClassA("redown", nullptr));
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Brush), brushes - 1);
}

TEST_F(DrawingTest, OwnDcIsKeptForTheWindowsLife) {
  HWND h = CreateWindowExA(0, "redown", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr,
                           nullptr, nullptr);
  // Taken before the first GetDC. ReleaseDC leaves the window's DC alive, and only DestroyWindow
  // brings the count back to this value.
  std::size_t dcs = bvTestCountHandles(BvHandleKind::DeviceContext);
  HDC a = GetDC(h);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ReleaseDC(h, a), 1);
  HDC b = GetDC(h);
  EXPECT_EQ(a, b);
  PAINTSTRUCT ps;
  EXPECT_EQ(BeginPaint(h, &ps), a);
  EndPaint(h, &ps);
  DestroyWindow(h);
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::DeviceContext), dcs);
  // Ordinary windows get a new DC each time, freed at release.
  HWND p = top(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
  std::size_t before = bvTestCountHandles(BvHandleKind::DeviceContext);
  HDC c = GetDC(p);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::DeviceContext), before + 1);
  ReleaseDC(p, c);
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::DeviceContext), before);
}

TEST_F(DrawingTest, ChildDrawingIsClippedBySiblingsAndParent) {
  HWND p = top(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND front = child(p, 1, 0, 0, 50, 50);
  // Front covers x 0 to 49 and back 25 to 74. Front lies above, so WS_CLIPSIBLINGS takes 25 to 49
  // away from back's drawing.
  HWND back = child(p, 2, 25, 0, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  pump();
  HDC dc = GetDC(back);
  ASSERT_NE(dc, nullptr);
  // Larger than back on purpose: only clipping keeps the fill inside x 25 to 74 and y 0 to 49 of
  // the parent.
  RECT all{0, 0, 200, 200};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &all, blue);
  ReleaseDC(back, dc);
  DeleteObject(blue);
  // Inside front's rectangle nothing changed; beyond it, back is blue; the
  // parent's area outside back is untouched.
  EXPECT_EQ(bvTestWindowPixel(p, 30, 10), 0xFFFFFFu);
  EXPECT_EQ(bvTestWindowPixel(p, 60, 10), 0x0000FFu);
  EXPECT_EQ(bvTestWindowPixel(p, 90, 10), 0xFFFFFFu);
  EXPECT_EQ(bvTestWindowPixel(p, 60, 60), 0xFFFFFFu);
  EXPECT_EQ(bvTestScreenPixel(60, 10), 0x0000FFu);
  (void)front;
}

TEST_F(DrawingTest, CaptionShowsItsTitleAndChildFramesSurviveTheParentsPaint) {
  HWND h = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND c = CreateWindowExA(WS_EX_CLIENTEDGE, "rec", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 60, h,
                           nullptr, nullptr, nullptr);
  pump();
  std::vector<std::uint32_t> px;
  int w = 0, ht = 0;
  // False takes in the frame and caption, so the counts below start from the window's outer
  // corner.
  ASSERT_TRUE(bvTestWindowPixels(h, false, &px, &w, &ht));
  const int f = GetSystemMetrics(SM_CXFRAME), cap = GetSystemMetrics(SM_CYCAPTION);
  auto count = [&](std::uint32_t colour, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        n += px[static_cast<std::size_t>(y) * w + x] == colour;
    return n;
  };
  // Caption text pixels in the caption colour of an active window, only
  // where the title is (the left part of the bar).
  std::uint32_t ink = (GetRValue(GetSysColor(COLOR_CAPTIONTEXT)) << 16) |
                      (GetGValue(GetSysColor(COLOR_CAPTIONTEXT)) << 8) |
                      GetBValue(GetSysColor(COLOR_CAPTIONTEXT));
  // The short title must leave ink in the first 40 pixels past the frame and none from 120 to 239.
  EXPECT_GT(count(ink, f, f + 40, f, f + cap - 1), 10);
  EXPECT_EQ(count(ink, f + 120, f + 240, f, f + cap - 1), 0);
  // The child's sunken edge: shadow on top, highlight at the bottom.
  POINT o{0, 0};
  // Gives the child's client origin within the parent. With an edge of 2 that is (12, 12), for a
  // child placed at (10, 10).
  MapWindowPoints(c, h, &o, 1);
  int e = GetSystemMetrics(SM_CXEDGE);
  EXPECT_EQ(bvTestWindowPixel(h, o.x - e + 5, o.y - e), 0x808080u);
  // The child's last row: with an edge of 2, 12 + 60 - 4 + 2 - 1 = 69, for a child 60 high that
  // starts at 10.
  EXPECT_EQ(bvTestWindowPixel(h, o.x + 5, o.y + 60 - 2 * e + e - 1), 0xFFFFFFu);
}

// A null window stands for the whole screen, and the DC is released with the same null.
TEST_F(DrawingTest, ScreenDcExists) {
  HDC s = GetDC(nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, s), 1);
}

} // namespace
