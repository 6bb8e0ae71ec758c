// Window device contexts over the surface seam. The window side is played
// by this test: it hands out a surface, an origin and visible rectangles,
// and records the changed rectangles the drawing side reports. Like the
// real window side, it moves its layout serial on at every change of a
// target, and counts how often the drawing side asks for one.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi.h"
#include "platform/surface.h"
#include "support/gdi_fixture.h"

namespace {

std::uint64_t g_layout = 1;
int g_targetsAsked = 0;

void layoutChanged() {
  ++g_layout;
}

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
    layoutChanged();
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
  ++g_targetsAsked;
  return bvWindowTarget(hwnd, client, out);
}

std::uint64_t bvWindowLayoutSerial() {
  return g_layout;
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
    layoutChanged();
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
  layoutChanged();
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
  layoutChanged();
  EXPECT_EQ(SetPixel(dc, 15, 8, RGB(0, 0, 0)), RGB(0, 0, 0));
  EXPECT_EQ(w.at(15, 8), '#');
  w.alive = false; // the window went away: drawing does nothing
  layoutChanged();
  EXPECT_EQ(SetPixel(dc, 1, 1, RGB(0, 0, 0)), CLR_INVALID);
  EXPECT_TRUE(Rectangle(dc, 0, 0, 5, 5));
  EXPECT_EQ(w.at(1, 1), '.');
  bvGdiReleaseWindowDC(dc);
}

// Many drawing calls, clip changes among them, while no window changes:
// the target is asked for once, and the drawing still lands where the
// window and the clip say. A change of the windows is followed at once.
TEST_F(GdiWindowDc, AKeptDcAsksForItsTargetOnceWhileNoWindowChanges) {
  w.visible = {RECT{3, 1, 6, 6}, RECT{8, 1, 11, 6}};
  layoutChanged();
  HDC dc = bvGdiCreateWindowDC(w.hwnd, true);
  g_targetsAsked = 0;
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT row0{0, 0, 8, 1}, row2{0, 2, 8, 3};
  FillRect(dc, &row0, black);
  HRGN clip = CreateRectRgn(1, 0, 5, 5);
  SelectClipRgn(dc, clip);
  DeleteObject(clip);
  FillRect(dc, &row2, black);
  EXPECT_EQ(SetPixel(dc, 2, 4, RGB(0, 0, 0)), RGB(0, 0, 0));
  EXPECT_EQ(SetPixel(dc, 0, 4, RGB(0, 0, 0)), CLR_INVALID); // clipped away
  EXPECT_EQ(SetPixel(dc, 3, 4, RGB(0, 0, 0)), CLR_INVALID); // under the child
  EXPECT_EQ(g_targetsAsked, 1);
  EXPECT_EQ(surface(), gdit::rows({"............", "...###..###.", "............", "....##......",
                                   "............", ".....#......"}));
  w.visible = {RECT{3, 1, 11, 6}}; // the covering child went away
  layoutChanged();
  EXPECT_EQ(SetPixel(dc, 3, 4, RGB(0, 0, 0)), RGB(0, 0, 0));
  EXPECT_EQ(w.at(6, 5), '#');
  EXPECT_EQ(g_targetsAsked, 2);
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

TEST_F(GdiWindowDc, ACopyFillsWhatTheClipAndTheSourceCoverAndReportsThatOnly) {
  HDC dc = bvGdiCreateWindowDC(w.hwnd, true);
  // A hole at (2, 2): three bands, the middle one of two spans.
  HRGN clip = CreateRectRgn(0, 0, 8, 5), hole = CreateRectRgn(2, 2, 3, 3);
  CombineRgn(clip, clip, hole, RGN_DIFF);
  SelectClipRgn(dc, clip);
  gdit::MemDc m(4, 3, RGB(0, 0, 0));
  w.changed.clear();
  // Six by four asked for; the source has four by three of it.
  EXPECT_TRUE(BitBlt(dc, 1, 1, 6, 4, m.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(surface(), "............\n"
                       "............\n"
                       "....####....\n"
                       "....#.##....\n"
                       "....####....\n"
                       "............\n");
  ASSERT_EQ(w.changed.size(), 1u);
  EXPECT_EQ(w.changed[0].left, 4);
  EXPECT_EQ(w.changed[0].top, 2);
  EXPECT_EQ(w.changed[0].right, 8);
  EXPECT_EQ(w.changed[0].bottom, 5);
  SelectClipRgn(dc, nullptr);
  DeleteObject(hole);
  DeleteObject(clip);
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
