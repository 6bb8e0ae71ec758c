#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/surface.h"
#include "tests/platform/user_recorder.h"

namespace {

using Msgs = std::vector<UINT>;

constexpr std::uint32_t kWindow = 0xFFFFFF; // COLOR_WINDOW as 0x00RRGGBB

std::uint32_t px(COLORREF c) {
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&m);
}

TEST_F(WindowTest, InvalidRegionsBecomeOnePaint) {
  HWND h = top(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  pump();
  static RECT painted;
  static BOOL erase;
  rec.answer[WM_PAINT] = [](HWND w, WPARAM, LPARAM) -> LRESULT {
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);
    painted = ps.rcPaint;
    erase = ps.fErase;
    EndPaint(w, &ps);
    return 0;
  };
  RECT a{10, 10, 20, 20}, b{50, 30, 60, 40};
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, FALSE);
  RECT u;
  EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.bottom, 40);
  rec.log.clear();
  pump();
  EXPECT_EQ(rec.of(h, {WM_PAINT, WM_ERASEBKGND}), (Msgs{WM_PAINT}));
  EXPECT_EQ(painted.left, 10);
  EXPECT_EQ(painted.top, 10);
  EXPECT_EQ(painted.right, 60);
  EXPECT_EQ(painted.bottom, 40);
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
  // Validated: no second WM_PAINT.
  rec.log.clear();
  pump();
  EXPECT_TRUE(rec.of(h, {WM_PAINT}).empty());
  // Asked to erase, BeginPaint sends WM_ERASEBKGND first.
  InvalidateRect(h, nullptr, TRUE);
  pump();
  EXPECT_EQ(rec.of(h, {WM_PAINT, WM_ERASEBKGND}), (Msgs{WM_PAINT, WM_ERASEBKGND}));
  EXPECT_FALSE(erase); // the default procedure erased
  // A part validated before the paint is left out.
  InvalidateRect(h, &a, FALSE);
  ValidateRect(h, &a);
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
}

TEST_F(WindowTest, HiddenWindowsAreNotPainted) {
  HWND h = top(WS_POPUP, 0, 0, 50, 50);
  InvalidateRect(h, nullptr, TRUE);
  rec.log.clear();
  pump();
  EXPECT_TRUE(rec.of(h, {WM_PAINT}).empty());
  ShowWindow(h, SW_SHOW);
  pump();
  EXPECT_EQ(rec.of(h, {WM_PAINT}).size(), 1u);
}

TEST_F(WindowTest, InvalidationReachesChildrenUnlessClipped) {
  HWND p = top(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  HWND c = child(p, 1, 10, 10, 50, 50);
  pump();
  InvalidateRect(p, nullptr, FALSE);
  RECT u;
  EXPECT_TRUE(GetUpdateRect(c, &u, FALSE));
  ValidateRect(c, nullptr);
  ValidateRect(p, nullptr);
  SetWindowLongA(p, GWL_STYLE, GetWindowLongA(p, GWL_STYLE) | WS_CLIPCHILDREN);
  InvalidateRect(p, nullptr, FALSE);
  EXPECT_FALSE(GetUpdateRect(c, &u, FALSE));
  RedrawWindow(p, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  EXPECT_TRUE(GetUpdateRect(c, &u, FALSE));
}

TEST_F(WindowTest, EraseFillsWithTheClassColourOnTheSurface) {
  HWND h = top(WS_POPUP | WS_VISIBLE | WS_BORDER, 20, 30, 100, 80);
  pump();
  EXPECT_EQ(bvTestWindowPixel(h, 0, 0), kWindow);
  EXPECT_EQ(bvTestWindowPixel(h, 97, 77), kWindow);
  // The border is drawn in the frame colour; the screen shows the window
  // where it is and the desktop elsewhere.
  EXPECT_EQ(bvTestScreenPixel(20, 30), px(GetSysColor(COLOR_WINDOWFRAME)));
  EXPECT_EQ(bvTestScreenPixel(21, 31), kWindow);
  EXPECT_EQ(bvTestScreenPixel(5, 5), px(GetSysColor(COLOR_BACKGROUND)));
  ShowWindow(h, SW_HIDE);
  EXPECT_EQ(bvTestScreenPixel(50, 50), px(GetSysColor(COLOR_BACKGROUND)));
}

TEST_F(WindowTest, ChildTargetsAreClippedAsTheirStylesSay) {
  HWND p = top(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  HWND a = child(p, 1, 10, 10, 50, 50, WS_CHILD | WS_VISIBLE);
  HWND b = child(p, 2, 40, 10, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  BvWindowTarget t;
  ASSERT_TRUE(bvWindowTarget(a, true, &t));
  EXPECT_EQ(t.origin_x, 10);
  EXPECT_EQ(t.origin_y, 10);
  ASSERT_EQ(t.visible.size(), 1u); // siblings do not clip a window without WS_CLIPSIBLINGS
  // b is below a: with WS_CLIPSIBLINGS it loses the overlap.
  ASSERT_TRUE(bvWindowTarget(b, true, &t));
  long area = 0;
  for (const RECT& r : t.visible)
    area += (r.right - r.left) * (r.bottom - r.top);
  EXPECT_EQ(area, 50 * 50 - 20 * 50);
  // The parent with WS_CLIPCHILDREN keeps out of both children.
  SetWindowLongA(p, GWL_STYLE, GetWindowLongA(p, GWL_STYLE) | WS_CLIPCHILDREN);
  ASSERT_TRUE(bvWindowTarget(p, true, &t));
  area = 0;
  for (const RECT& r : t.visible)
    area += (r.right - r.left) * (r.bottom - r.top);
  EXPECT_EQ(area, 200 * 100 - 80 * 50);
  // A child sticking out of its parent is cut to the parent's client area.
  HWND big = child(p, 3, 180, 90, 100, 100);
  ASSERT_TRUE(bvWindowTarget(big, true, &t));
  ASSERT_EQ(t.visible.size(), 1u);
  EXPECT_EQ(t.visible[0].right, 200);
  EXPECT_EQ(t.visible[0].bottom, 100);
  // Dead handles and windows never shown have no target.
  DestroyWindow(big);
  EXPECT_FALSE(bvWindowTarget(big, true, &t));
  HWND hidden = top(WS_POPUP, 0, 0, 10, 10);
  EXPECT_FALSE(bvWindowTarget(hidden, true, &t));
}

TEST_F(WindowTest, CaretInvertsItsPixelsAndSurvivesPainting) {
  HWND h = top(WS_POPUP | WS_VISIBLE, 0, 0, 100, 50);
  pump();
  ASSERT_TRUE(CreateCaret(h, nullptr, 2, 10));
  ASSERT_TRUE(SetCaretPos(5, 5));
  EXPECT_EQ(bvTestWindowPixel(h, 5, 5), kWindow); // a new caret is hidden
  EXPECT_TRUE(ShowCaret(h));
  EXPECT_EQ(bvTestWindowPixel(h, 5, 5), 0u);
  EXPECT_EQ(bvTestWindowPixel(h, 6, 14), 0u);
  EXPECT_EQ(bvTestWindowPixel(h, 7, 5), kWindow);
  EXPECT_FALSE(ShowCaret(h)); // already shown
  // Hides count: two hides need two shows.
  HideCaret(h);
  HideCaret(h);
  EXPECT_EQ(bvTestWindowPixel(h, 5, 5), kWindow);
  ShowCaret(h);
  EXPECT_EQ(bvTestWindowPixel(h, 5, 5), kWindow);
  ShowCaret(h);
  EXPECT_EQ(bvTestWindowPixel(h, 5, 5), 0u);
  // A repaint that erases the window keeps one caret, not none or two.
  InvalidateRect(h, nullptr, TRUE);
  pump();
  EXPECT_EQ(bvTestWindowPixel(h, 5, 5), 0u);
  SetCaretPos(20, 20);
  POINT p;
  ASSERT_TRUE(GetCaretPos(&p));
  EXPECT_EQ(p.x, 20);
  EXPECT_EQ(bvTestWindowPixel(h, 5, 5), kWindow);
  EXPECT_EQ(bvTestWindowPixel(h, 20, 20), 0u);
  EXPECT_TRUE(DestroyCaret());
  EXPECT_EQ(bvTestWindowPixel(h, 20, 20), kWindow);
  EXPECT_FALSE(GetCaretPos(&p));
  EXPECT_FALSE(DestroyCaret());
  HWND other = top(WS_POPUP, 0, 0, 10, 10);
  CreateCaret(h, nullptr, 1, 1);
  EXPECT_FALSE(ShowCaret(other)); // not the caret's window
  DestroyWindow(h);
  EXPECT_FALSE(ShowCaret(nullptr)); // went with its window
}

TEST_F(WindowTest, ScreenIsVirtualAndSavedAsPng) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
  RECT work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, 1280);
  HWND h = top(WS_POPUP | WS_VISIBLE, 100, 200, 64, 32);
  pump();
  auto dir = std::filesystem::temp_directory_path() / ("bv_screen_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string png = (dir / "screen.png").string();
  ASSERT_TRUE(bvTestSaveScreenPng(png.c_str()));
  // pngcheck judges the file; Pillow reads the pixels back.
  EXPECT_EQ(std::system(("pngcheck -q " + png + " > /dev/null").c_str()), 0);
  std::string py = "/usr/bin/python3 -c \"from PIL import Image; im=Image.open('" + png +
                   "'); assert im.size==(1280,1024) and im.mode=='RGB'; "
                   "assert im.getpixel((110,210))==(255,255,255); "
                   "assert im.getpixel((10,10))==(58,110,165); print('ok')\"";
  EXPECT_EQ(std::system(py.c_str()), 0);
  EXPECT_FALSE(bvTestSaveScreenPng((dir / "no/such/dir/x.png").string().c_str()));
  std::filesystem::remove_all(dir);
  (void)h;
}

} // namespace
