// The controls library: open and close, the shadow colours, the frames and
// etched lines drawn on memory planes, the background colour's look-up
// chain and the focus rectangle on a window canvas.
#include <cstring>
#include <vector>

#include "graphics/drivers/imagergb.h"
#include "tests/controls/ctl_lib_fixture.h"
#include "toolkit/vok_class.h"

namespace {
using ctl_test::ControlsTest;

// The three expected shades are packed as 0xRRGGBB, the form in which vokdrawShadowColors hands
// them back.
struct ShadowCase {
  int r, g, b;
  long light, mid, dark;
};

// In the row 100 50 0 the light shade adds 255 - 100 = 155 to each channel, giving 255 205 155,
// and the middle shade is half the background. In the row 192 the middle and dark shades are 64
// and 128 lower. The row 0 0 255 expects white as its light shade.
TEST(ControlsShadowColors, TableOfBackgrounds) {
  const ShadowCase cases[] = {
      {192, 192, 192, 0xFFFFFF, 0x808080, 0x404040},
      {128, 128, 128, 0xFFFFFF, 0x404040, 0x000000},
      {0, 0, 255, 0xFFFFFF, 0x0000BF, 0x00007F},
      {100, 50, 0, 0xFFCD9B, 0x321900, 0x000000},
      {255, 255, 255, 0xFFFFFF, 0xBFBFBF, 0x7F7F7F},
      {0, 0, 0, 0xFFFFFF, 0x000000, 0x000000}, // 255 - 0 >= 64: every channel equals m
  };
  for (const ShadowCase& c : cases) {
    // No colour here is -1, so an output that is left unwritten fails the comparison.
    long light = -1, mid = -1, dark = -1;
    vokdrawShadowColors(rzEncodeColor(c.r, c.g, c.b), &light, &mid, &dark);
    EXPECT_EQ(light, c.light) << c.r << " " << c.g << " " << c.b;
    EXPECT_EQ(mid, c.mid) << c.r << " " << c.g << " " << c.b;
    EXPECT_EQ(dark, c.dark) << c.r << " " << c.g << " " << c.b;
  }
}

// A text that does not parse and a null pointer both give the same middle grey, so callers get a
// usable colour either way.
TEST(ControlsRgbToColor, ParsesColourTextsAndFallsBackToGrey) {
  EXPECT_EQ(vokdrawRgbToColor("255 0 128"), 0xFF0080);
  EXPECT_EQ(vokdrawRgbToColor("not a colour"), 0x808080);
  EXPECT_EQ(vokdrawRgbToColor(nullptr), 0x808080);
}

// A memory canvas of 8 x 7 with the planes read back as letters.
struct Planes {
  static constexpr int W = 8, H = 7;
  std::vector<unsigned char> r, g, b;
  RzCanvas* canvas = nullptr;
  // All planes start at 0, which rows() prints as a dot, so untouched pixels stand out. The canvas
  // works on the vectors' own storage, so they must not be resized while it lives.
  Planes() : r(W * H, 0), g(W * H, 0), b(W * H, 0) {
    canvas = rzCreateCanvasf(rzContextImageRGB(), "%dx%d %p %p %p", W, H, (void*)r.data(),
                             (void*)g.data(), (void*)b.data());
    // Runs even when creation failed; each test therefore asserts the canvas before it draws.
    rzActivate(canvas);
  }
  ~Planes() {
    // Deactivated first, so that no killed canvas stays active. The vectors are freed only after
    // this body, when the canvas no longer needs them.
    rzActivate(nullptr);
    rzKillCanvas(canvas);
  }
  // Rows from the top; L, M, D for the three colours 1, 2, 3 (red plane).
  std::string rows() const {
    std::string s;
    // Row 0 of the planes is the bottom one, so counting down makes the text read like the
    // picture.
    for (int y = H - 1; y >= 0; y--) {
      for (int x = 0; x < W; x++) {
        unsigned char v = r[y * W + x];
        s += v == 1 ? 'L' : v == 2 ? 'M' : v == 3 ? 'D' : v == 0 ? '.' : '?';
      }
      s += '\n';
    }
    return s;
  }
};

// The three colours differ only in the red byte, with the values 1, 2 and 3, so reading the red
// plane is enough to tell them apart.
constexpr long L = 0x010000, M = 0x020000, D = 0x030000;

TEST(ControlsFrames, SunkenFrameOwnsItsEdgesAsDrawn) {
  Planes p;
  ASSERT_NE(p.canvas, nullptr);
  // The corners are inclusive: columns 1 to 6 and rows 1 to 5. The picture fixes who owns the
  // shared pixels: the light edge takes the whole right column and bottom row, and the inner dark
  // line stops before it.
  vokdrawSunkenFrame(1, 1, 6, 5, L, M, D);
  EXPECT_EQ(p.rows(), "........\n"
                      ".MMMMML.\n"
                      ".MDDD.L.\n"
                      ".MD...L.\n"
                      ".M....L.\n"
                      ".LLLLLL.\n"
                      "........\n");
  // Passing -1 asks for the current foreground without changing it.
  EXPECT_EQ(rzForeground(-1), L); // the last colour stays
}

TEST(ControlsFrames, RaisedFrameOwnsItsEdgesAsDrawn) {
  Planes p;
  ASSERT_NE(p.canvas, nullptr);
  // Here the dark edge owns the right column and the bottom row with their corners, and the middle
  // shade lies just inside them. The middle shade is also the colour left in the foreground.
  vokdrawRaisedFrame(1, 1, 6, 5, L, M, D);
  EXPECT_EQ(p.rows(), "........\n"
                      ".LLLLLD.\n"
                      ".L...MD.\n"
                      ".L...MD.\n"
                      ".LMMMMD.\n"
                      ".DDDDDD.\n"
                      "........\n");
  EXPECT_EQ(rzForeground(-1), M);
}

TEST(ControlsFrames, EtchedLinesPutTheDarkSideFirst) {
  Planes p;
  ASSERT_NE(p.canvas, nullptr);
  // The given coordinate holds the light line and the dark one lies a pixel before it: row 2 is
  // light with row 3 above it dark, and column 6 is light with column 5 to its left dark.
  vokdrawEtchedHLine(1, 4, 2, L, D);
  vokdrawEtchedVLine(6, 1, 5, L, D);
  EXPECT_EQ(p.rows(), "........\n"
                      ".....DL.\n"
                      ".....DL.\n"
                      ".DDDDDL.\n"
                      ".LLLLDL.\n"
                      ".....DL.\n"
                      "........\n");
}

TEST(ControlsFrames, FocusRectangleDoesNothingWithoutADeviceContext) {
  Planes p;
  ASSERT_NE(p.canvas, nullptr);
  // The active canvas draws to memory and has no window behind it, so the planes must stay blank.
  vokdrawFocusRect(nullptr, 0, 0, 7, 6);
  std::string empty;
  for (int i = 0; i < Planes::H; i++)
    empty += "........\n";
  EXPECT_EQ(p.rows(), empty);
  rzActivate(nullptr);
  vokdrawFocusRect(nullptr, 0, 0, 7, 6); // no active canvas: nothing
}

// The fixture has already opened the controls, so the call below is the second open. Opens are not
// counted: a single close removes the images although there were two opens.
TEST_F(ControlsTest, OpenTwiceRegistersOnceAndCloseTwiceIsHarmless) {
  EXPECT_NE(vokClassFind("val"), nullptr);
  EXPECT_NE(vokClassFind("gauge"), nullptr);
  EXPECT_NE(vokClassFind("dial"), nullptr);
  VokElement* up = VokFindByName("vokspin_up_img");
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(VokControlsOpen(), 0);
  // Comparing the pointers, and not just testing for null, proves that the first image was kept.
  EXPECT_EQ(VokFindByName("vokspin_up_img"), up); // not made again
  EXPECT_EQ(VokControlsClose(), 0);
  EXPECT_EQ(VokFindByName("vokspin_up_img"), nullptr);
  EXPECT_EQ(VokControlsClose(), 0);
  // Open again after close: the images come back, the classes stay.
  EXPECT_EQ(VokControlsOpen(), 0);
  EXPECT_NE(VokFindByName("vokspin_up_img"), nullptr);
  EXPECT_NE(VokFindByName("vokspin_down_img"), nullptr);
}

TEST_F(ControlsTest, BackgroundLookUpChain) {
  VokElement* canvas = VokCreateCanvas(nullptr);
  VokElement* box = VokCreateHbox(canvas, nullptr);
  VokElement* d = VokCreateDialog(box);
  // Clears the dialog's own colour, so that each step below has exactly one place that can supply
  // the answer.
  VokSetAttribute(d, "BGCOLOR", nullptr);
  // Own value first.
  VokSetAttribute(canvas, "BGCOLOR", "1 2 3");
  EXPECT_STREQ(vokdrawBgColor(canvas), "1 2 3");
  // Then inherited.
  VokSetAttribute(canvas, "BGCOLOR", nullptr);
  VokSetAttribute(box, "BGCOLOR", "4 5 6");
  EXPECT_STREQ(vokdrawBgColor(canvas), "4 5 6");
  VokSetAttribute(box, "BGCOLOR", nullptr);
  VokSetAttribute(d, "BGCOLOR", "7 8 9");
  EXPECT_STREQ(vokdrawBgColor(canvas), "7 8 9");
  // An element outside any tree falls back on grey.
  VokElement* alone = VokCreateCanvas(nullptr);
  EXPECT_STREQ(vokdrawBgColor(alone), "128 128 128");
  VokDestroy(alone);
  // The fixture destroys only its own dialog member, which this test never sets, so the local
  // dialog has to be destroyed here.
  VokDestroy(d);
}

TEST_F(ControlsTest, FocusRectangleTwiceRestoresEveryPixel) {
  VokElement* c = VokCreateCanvas(nullptr);
  VokSetAttribute(c, "RASTERSIZE", "30x20");
  // The control has to be on a shown dialog first, because its window supplies the surface that is
  // drawn on and read back.
  show(c);
  RzCanvas* rc = rzCreateCanvas(rzContextVokCanvas(), c);
  ASSERT_NE(rc, nullptr);
  rzActivate(rc);
  // A uniform background makes any pixel changed by the rectangle easy to tell from the rest.
  rzBackground(0xC0C0C0);
  rzClear();
  std::vector<std::uint32_t> before, once, twice;
  int w, h;
  // This call also fills in w and h, which the rectangle below needs for its far corner.
  ASSERT_TRUE(bvTestWindowPixels(window(c), true, &before, &w, &h));
  vokdrawFocusRect(c, 0, 0, w - 1, h - 1);
  ASSERT_TRUE(bvTestWindowPixels(window(c), true, &once, &w, &h));
  EXPECT_NE(once, before);
  // The frame lies on the border: the corner changed, the centre did not.
  EXPECT_NE(once[0], before[0]);
  // The pixels are stored row by row, so row h / 2 begins at (h / 2) * w.
  EXPECT_EQ(once[(h / 2) * w + w / 2], before[(h / 2) * w + w / 2]);
  // The same rectangle drawn a second time has to undo the first, which is how a focus mark can be
  // removed without a redraw. Both calls need identical corners.
  vokdrawFocusRect(c, 0, 0, w - 1, h - 1);
  ASSERT_TRUE(bvTestWindowPixels(window(c), true, &twice, &w, &h));
  EXPECT_EQ(twice, before);
  // The canvas is released before the fixture's TearDown destroys the dialog that holds its
  // element.
  rzActivate(nullptr);
  rzKillCanvas(rc);
}

} // namespace
