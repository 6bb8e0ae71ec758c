// Window painting through device contexts of the drawing side.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "tests/platform/user_recorder.h"

namespace {

void pump()
{
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

class DrawingTest : public WindowTest {
 protected:
  HBRUSH red = nullptr;
  void SetUp() override
  {
    WindowTest::SetUp();
    red = CreateSolidBrush(RGB(255, 0, 0));
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = Recorder::proc;
    wc.hbrBackground = red;
    wc.lpszClassName = "redown";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
};

TEST_F(DrawingTest, RealClassBrushErasesAndGoesWithTheClass)
{
  HWND h = CreateWindowExA(0, "redown", "", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  pump();
  EXPECT_EQ(bvTestWindowPixel(h, 0, 0), 0xFF0000u);
  EXPECT_EQ(bvTestScreenPixel(49, 39), 0xFF0000u);
  DestroyWindow(h);
  std::size_t brushes = bvTestCountHandles(BvHandleKind::Brush);
  EXPECT_TRUE(UnregisterClassA("redown", nullptr));
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Brush), brushes - 1);
}

TEST_F(DrawingTest, OwnDcIsKeptForTheWindowsLife)
{
  HWND h = CreateWindowExA(0, "redown", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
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

TEST_F(DrawingTest, ChildDrawingIsClippedBySiblingsAndParent)
{
  HWND p = top(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND front = child(p, 1, 0, 0, 50, 50);
  HWND back = child(p, 2, 25, 0, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  pump();
  HDC dc = GetDC(back);
  ASSERT_NE(dc, nullptr);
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

TEST_F(DrawingTest, ScreenDcExists)
{
  HDC s = GetDC(nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, s), 1);
}

}  // namespace
