/*
 * Checks how STATIC controls draw and how they answer the mouse, by creating them through the
 * fixture and reading back window pixels or the notifications recorded for the parent. Text
 * position is measured by searching for pixels of exactly the window text colour, so those tests
 * rely on the text being drawn in that colour. The colour test instead installs an answer to
 * WM_CTLCOLORSTATIC, which has to be in place before the control is painted.
 */
#include "tests/platform/ctl_fixture.h"

namespace {

class StaticTest : public ControlTest {
protected:
  // Leftmost and rightmost columns holding text ink.
  std::pair<int, int> inkSpan(HWND h, int width, int height) {
    const std::uint32_t ink = px(GetSysColor(COLOR_WINDOWTEXT));
    int lo = -1, hi = -1;
    // Columns are scanned left to right, so the first hit fixes lo and the last hit leaves hi.
    // With no ink at all both stay -1.
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y)
        if (bvTestWindowPixel(h, x, y) == ink) {
          if (lo < 0) lo = x;
          hi = x;
        }
    return {lo, hi};
  }
};

TEST_F(StaticTest, TextFollowsItsAlignment) {
  const DWORD styles[] = {SS_LEFT, SS_CENTER, SS_RIGHT};
  std::vector<std::pair<int, int>> spans;
  for (DWORD s : styles) {
    HWND h = make("STATIC", "Text", s, 10, 10, 150, 20);
    spans.push_back(inkSpan(h, 150, 20));
    DestroyWindow(h);
  }
  EXPECT_LE(spans[0].first, 1);
  // The columns run from 0 to 149, so right-aligned ink may leave at most two blank columns at the
  // edge.
  EXPECT_GE(spans[2].second, 147);
  EXPECT_NEAR((spans[1].first + spans[1].second) / 2, 75, 3);
  // The same text: the same width each time.
  EXPECT_EQ(spans[0].second - spans[0].first, spans[2].second - spans[2].first);
}

TEST_F(StaticTest, MnemonicIsUnderlinedUnlessNoPrefix) {
  HWND with = make("STATIC", "&File", 0, 10, 10, 100, 20, 1);
  HWND without = make("STATIC", "&File", SS_NOPREFIX, 10, 40, 100, 20, 2);
  auto s1 = inkSpan(with, 100, 20), s2 = inkSpan(without, 100, 20);
  // With the prefix the '&' is not drawn, so the ink is narrower.
  EXPECT_LT(s1.second - s1.first, s2.second - s2.first);
}

TEST_F(StaticTest, EtchedLinesUseShadowAndHighlight) {
  HWND line = make("STATIC", "", SS_ETCHEDHORZ, 10, 10, 100, 2, 1);
  EXPECT_EQ(bvTestWindowPixel(line, 50, 0), px(GetSysColor(COLOR_3DSHADOW)));
  EXPECT_EQ(bvTestWindowPixel(line, 50, 1), px(GetSysColor(COLOR_3DHILIGHT)));
  HWND frame = make("STATIC", "", SS_ETCHEDFRAME, 10, 30, 50, 50, 2);
  EXPECT_EQ(bvTestWindowPixel(frame, 0, 20), px(GetSysColor(COLOR_3DSHADOW)));
  EXPECT_EQ(bvTestWindowPixel(frame, 1, 20), px(GetSysColor(COLOR_3DHILIGHT)));
  // The frame is 50 wide, so its right edge is columns 48 and 49. Row 20 is well away from the top
  // and bottom edges.
  EXPECT_EQ(bvTestWindowPixel(frame, 48, 20), px(GetSysColor(COLOR_3DSHADOW)));
  EXPECT_EQ(bvTestWindowPixel(frame, 49, 20), px(GetSysColor(COLOR_3DHILIGHT)));
  HWND vert = make("STATIC", "", SS_ETCHEDVERT, 100, 30, 2, 50, 3);
  EXPECT_EQ(bvTestWindowPixel(vert, 0, 20), px(GetSysColor(COLOR_3DSHADOW)));
  EXPECT_EQ(bvTestWindowPixel(vert, 1, 20), px(GetSysColor(COLOR_3DHILIGHT)));
}

// At namespace scope so that the handler below can return it without capturing anything.
HBRUSH g_blue = nullptr;

TEST_F(StaticTest, BackgroundAndTextColourComeFromTheParent) {
  g_blue = CreateSolidBrush(RGB(0, 0, 255));
  rec.answer[WM_CTLCOLORSTATIC] = [](HWND, WPARAM wp, LPARAM) -> LRESULT {
    SetTextColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 0));
    return reinterpret_cast<LRESULT>(g_blue);
  };
  HWND h = make("STATIC", "Yellow", 0, 10, 10, 100, 20, 1);
  // Pixels read back as 0xRRGGBB, whereas the COLORREF for the same blue is 0xFF0000. Column 95
  // lies to the right of the short text, so it shows only the brush.
  EXPECT_EQ(bvTestWindowPixel(h, 95, 5), 0x0000FFu);
  EXPECT_GT(countPixels(h, 0xFFFF00u), 10);
  // The control goes first, so that no window still paints with the brush when it is deleted.
  DestroyWindow(h);
  DeleteObject(g_blue);
}

TEST_F(StaticTest, ClicksPassThroughUnlessNotify) {
  HWND plain = make("STATIC", "x", 0, 10, 10, 100, 20, 1);
  HWND notify = make("STATIC", "y", SS_NOTIFY, 10, 40, 100, 20, 2);
  // Without SS_NOTIFY the control is transparent to hit testing, so the point belongs to the
  // parent beneath it.
  EXPECT_EQ(WindowFromPoint(centre(plain)), parent);
  EXPECT_EQ(WindowFromPoint(centre(notify)), notify);
  click(notify);
  EXPECT_EQ(codes(2), std::vector<int>{STN_CLICKED});
  EXPECT_EQ(SendMessageA(plain, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

} // namespace
