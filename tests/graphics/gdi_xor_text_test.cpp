// Text in the xor write mode of the GDI driver lands where the same text
// lands in copy mode, at every alignment and orientation.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/rz.h"
#include "support/gdi_canvas.h"

namespace {
constexpr int W = 200, H = 200;

struct Ink {
  int xmin = W, xmax = -1, ymin = H, ymax = -1;
  std::vector<bool> on = std::vector<bool>((size_t)W * H);
  int count = 0;
};

// The text at the canvas's centre on white; xor with a white foreground
// turns white to black where copy mode with black paints.
Ink draw(int alignment, double degrees, bool xorMode, bool opaque) {
  RzCanvas* c = rzCreateCanvasf(gditest::context(), "%dx%d", W, H);
  Ink ink;
  if (!c) return ink;
  rzActivate(c);
  rzBackground(0xFFFFFF);
  rzClear();
  rzFont(RZ_TYPEFACE_SANS, RZ_FONT_PLAIN, 14);
  rzTextOrientation(degrees);
  rzTextAlignment(alignment);
  rzBackOpacity(opaque ? 0 : 1);
  rzBackground(opaque ? 0x000000 : 0xFFFFFF); // xor of black keeps the canvas
  if (xorMode) {
    rzWriteMode(RZ_WRITE_XOR);
    rzForeground(0xFFFFFF);
    if (opaque) rzBackground(0xFFFFFF); // white xor white: black cell
  } else {
    rzForeground(0x000000);
    if (opaque) rzBackground(0x000000);
  }
  rzText(W / 2, H / 2, "Xor pqM 42");
  const std::vector<long> px = gditest::pixels(W, H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      if (px[(size_t)y * W + x] == 0xFFFFFF) continue;
      ink.on[(size_t)y * W + x] = true;
      ink.count++;
      ink.xmin = std::min(ink.xmin, x);
      ink.xmax = std::max(ink.xmax, x);
      ink.ymin = std::min(ink.ymin, y);
      ink.ymax = std::max(ink.ymax, y);
    }
  rzActivate(nullptr);
  rzKillCanvas(c);
  return ink;
}

TEST(GdiXorText, LandsWhereCopyModeTextLands) {
  for (double degrees : {0.0, 30.0, 90.0, 200.0})
    for (int alignment = 0; alignment <= 11; alignment++)
      for (bool opaque : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "alignment " << alignment << ", " << degrees
                                          << " degrees" << (opaque ? ", opaque" : ""));
        const Ink copy = draw(alignment, degrees, false, opaque);
        const Ink xored = draw(alignment, degrees, true, opaque);
        ASSERT_GT(copy.count, 50);
        EXPECT_NEAR(xored.xmin, copy.xmin, 1);
        EXPECT_NEAR(xored.xmax, copy.xmax, 1);
        EXPECT_NEAR(xored.ymin, copy.ymin, 1);
        EXPECT_NEAR(xored.ymax, copy.ymax, 1);
        int both = 0;
        for (size_t i = 0; i < copy.on.size(); i++)
          both += copy.on[i] && xored.on[i];
        EXPECT_GE(both, copy.count * 9 / 10);
        EXPECT_GE(both, xored.count * 9 / 10);
      }
}

// Drawing the same xor text twice gives the canvas back.
TEST(GdiXorText, TwiceRestoresTheCanvas) {
  RzCanvas* c = rzCreateCanvasf(gditest::context(), "%dx%d", W, H);
  ASSERT_NE(c, nullptr);
  rzActivate(c);
  rzBackground(0xFFFFFF);
  rzClear();
  rzForeground(0x3060C0);
  rzBox(20, 120, 40, 160);
  const std::vector<long> before = gditest::pixels(W, H);
  rzWriteMode(RZ_WRITE_XOR);
  rzTextOrientation(30);
  rzTextAlignment(RZ_ALIGN_TOP_LEFT);
  rzText(W / 2, H / 2, "twice");
  EXPECT_NE(gditest::pixels(W, H), before);
  rzText(W / 2, H / 2, "twice");
  EXPECT_EQ(gditest::pixels(W, H), before);
  rzActivate(nullptr);
  rzKillCanvas(c);
}

} // namespace
