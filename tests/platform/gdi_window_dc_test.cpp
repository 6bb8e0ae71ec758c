// Window device contexts over the surface seam. The window side is played
// by this test: it hands out a surface, an origin and visible rectangles,
// and records the changed rectangles the drawing side reports.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi.h"
#include "platform/surface.h"
#include "support/gdi_fixture.h"

namespace {

struct FakeWindow {
  HWND hwnd = reinterpret_cast<HWND>(0x7770);
  std::vector<std::uint32_t> pixels;
  BvSurface surface;
  int originX = 0, originY = 0;
  std::vector<RECT> visible;
  bool alive = true;
  std::vector<RECT> changed;

  void resize(int w, int h) {
    pixels.assign(static_cast<std::size_t>(w) * h, 0xFFFFFF);
    surface = BvSurface{pixels.data(), w, h, w, nullptr, nullptr};
  }
  char at(int x, int y) const {
    std::uint32_t p = pixels[static_cast<std::size_t>(y) * surface.width + x];
    return p == 0xFFFFFF ? '.' : p == 0 ? '#' : '?';
  }
};

FakeWindow* g_window = nullptr;

} // namespace

bool bvWindowTarget(HWND hwnd, bool, BvWindowTarget* out) {
  if (!g_window || !g_window->alive || hwnd != g_window->hwnd) return false;
  out->surface = &g_window->surface;
  out->origin_x = g_window->originX;
  out->origin_y = g_window->originY;
  out->visible = g_window->visible;
  return true;
}

// The fake window is always shown, so drawing finds the same target.
bool bvWindowTargetToDraw(HWND hwnd, bool client, BvWindowTarget* out) {
  return bvWindowTarget(hwnd, client, out);
}

void bvSurfaceChanged(HWND hwnd, const RECT& changed) {
  if (g_window && hwnd == g_window->hwnd) g_window->changed.push_back(changed);
}

// The window side's system colours: colour i is grey level i.
DWORD GetSysColor(int index) {
  return RGB(index, index, index);
}

namespace {

class GdiWindowDc : public ::testing::Test {
protected:
  FakeWindow w;
  void SetUp() override {
    w.resize(12, 6);
    w.originX = 3;
    w.originY = 1;
    w.visible = {RECT{3, 1, 11, 6}};
    g_window = &w;
  }
  void TearDown() override { g_window = nullptr; }
  std::string surface() const {
    std::string s;
    for (int y = 0; y < w.surface.height; ++y) {
      for (int x = 0; x < w.surface.width; ++x)
        s += w.at(x, y);
      s += '\n';
    }
    return s;
  }
};

TEST_F(GdiWindowDc, DrawsAtTheWindowOriginInsideItsVisibleArea) {
  w.visible = {RECT{3, 1, 6, 6}, RECT{8, 1, 11, 6}}; // a child covers columns 6 and 7
  HDC dc = bvGdiCreateWindowDC(w.hwnd, true);
  ASSERT_NE(dc, nullptr);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT all{-5, -5, 50, 2}; // DC rows -5 .. 1 are surface rows 0 .. 2
  FillRect(dc, &all, black);
  EXPECT_EQ(surface(), gdit::rows({"............", "...###..###.", "...###..###.", "............",
                                   "............", "............"}));
  ASSERT_EQ(w.changed.size(), 1u);
  EXPECT_EQ(w.changed[0].left, 3);
  EXPECT_EQ(w.changed[0].top, 1);
  EXPECT_EQ(w.changed[0].right, 11);
  EXPECT_EQ(w.changed[0].bottom, 3);
  bvGdiReleaseWindowDC(dc);
}

TEST_F(GdiWindowDc, AKeptDcFollowsTheSurfaceThroughResizes) {
  HDC dc = bvGdiCreateWindowDC(w.hwnd, true);
  SetPixel(dc, 0, 0, RGB(0, 0, 0));
  EXPECT_EQ(w.at(3, 1), '#');
  w.resize(20, 10);
  w.originX = 0;
  w.originY = 0;
  w.visible = {RECT{0, 0, 20, 10}};
  EXPECT_EQ(SetPixel(dc, 15, 8, RGB(0, 0, 0)), RGB(0, 0, 0));
  EXPECT_EQ(w.at(15, 8), '#');
  w.alive = false; // the window went away: drawing does nothing
  EXPECT_EQ(SetPixel(dc, 1, 1, RGB(0, 0, 0)), CLR_INVALID);
  EXPECT_TRUE(Rectangle(dc, 0, 0, 5, 5));
  EXPECT_EQ(w.at(1, 1), '.');
  bvGdiReleaseWindowDC(dc);
}

TEST_F(GdiWindowDc, BlitsReadTheWindowsPixels) {
  HDC dc = bvGdiCreateWindowDC(w.hwnd, true);
  SetPixel(dc, 1, 0, RGB(0, 0, 0));
  gdit::MemDc m(3, 1);
  BitBlt(m.dc, 0, 0, 3, 1, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(m.grid(), gdit::rows({".#."}));
  BitBlt(dc, 4, 2, 3, 1, m.dc, 0, 0, NOTSRCCOPY);
  EXPECT_EQ(w.at(7, 3), '#');
  EXPECT_EQ(w.at(8, 3), '.');
  bvGdiReleaseWindowDC(dc);
}

TEST_F(GdiWindowDc, FillRectTakesASystemColourPlusOneForABrush) {
  HDC dc = bvGdiCreateWindowDC(w.hwnd, true);
  RECT r{0, 0, 2, 1};
  EXPECT_EQ(FillRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(15 + 1))), 1);
  EXPECT_EQ(w.pixels[1 * 12 + 3], 0x0F0F0Fu);
  EXPECT_EQ(w.pixels[1 * 12 + 4], 0x0F0F0Fu);
  EXPECT_EQ(w.pixels[1 * 12 + 5], 0xFFFFFFu);
  EXPECT_EQ(FillRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(40))), 0);
  bvGdiReleaseWindowDC(dc);
}

TEST_F(GdiWindowDc, NoDcForADeadWindowAndTheScreenDcOnlyMeasures) {
  EXPECT_EQ(bvGdiCreateWindowDC(reinterpret_cast<HWND>(0x1234), true), nullptr);
  HDC screen = bvGdiCreateWindowDC(nullptr, true);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  TEXTMETRICA tm{};
  EXPECT_TRUE(GetTextMetricsA(screen, &tm));
  HBITMAP bm = CreateCompatibleBitmap(screen, 4, 4);
  BITMAP info{};
  GetObjectA(bm, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 32); // compatible with the screen, so in colour
  DeleteObject(bm);
  bvGdiReleaseWindowDC(screen);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 0);
}

} // namespace
