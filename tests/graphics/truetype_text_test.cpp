// TrueType text drawn on memory RGB canvases, probed pixel by pixel: the
// text box of every alignment, the glyphs against FreeType's own rendering
// laid along the baseline, transparency, write modes, clipping, and the
// orientation that this text ignores.
#include <gtest/gtest.h>

#include <set>

#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"
#include "graphics/simulation/simulation.h"
#include "memrgb_canvas.h"
#include "truetype_fonts.h"

namespace {

// Two distinct colours let pixelsOf tell glyph pixels from box pixels. Canvas left unpainted must
// read as neither, or the set comparisons below would pick up stray pixels.
constexpr long kInk = 0x000000, kBack = 0x3366CC;

class TtText : public MemRgbCanvas {
protected:
  TtFontDir fonts;
  // The fonts are linked before open because creating the canvas is what loads the default font;
  // the other order would leave the glyph table without one.
  void SetUp() override {
    fonts.linkAll();
    open(120, 80);
    rzForeground(kInk);
    rzBackground(kBack);
  }
  const RzTtGlyphTable* table() const { return canvas->record->sim->glyphs; }
  int lineH() const { return table()->lineHeight; }
  int asc() const { return table()->ascent; }
  // The box corner the alignment gives, on a canvas whose rows grow upward.
  void corner(int alignment, int x, int y, int w, int* x0, int* y0) const {
    struct Row {
      int x0, y0;
    };
    // Indexed by the alignment number, so the order of the rows matters. Rows grow upward, so y0
    // is the bottom row of the box, and halves are integer divisions. With w = 30 and a line
    // height of 19, alignment 8 at (60, 40) gives (60 - 15, 40 - 9) = (45, 31).
    const Row rows[12] = {{x - w / 2, y - lineH()},
                          {x - w / 2, y},
                          {x - w, y - lineH() / 2},
                          {x, y - lineH() / 2},
                          {x - w, y - lineH()},
                          {x, y - lineH()},
                          {x - w, y},
                          {x, y},
                          {x - w / 2, y - lineH() / 2},
                          {x, y - (lineH() - asc())},
                          {x - w / 2, y - (lineH() - asc())},
                          {x - w, y - (lineH() - asc())}};
    *x0 = rows[alignment].x0;
    *y0 = rows[alignment].y0;
  }
  // Ink expected from FreeType: each glyph of text at its pen position on
  // the baseline row baseY, pen starting at x0.
  std::set<std::pair<int, int>> expectedInk(const char* text, int x0, int baseY) {
    FtJudge judge(dejavu("DejaVuSansMono.ttf"), 12, 96);
    EXPECT_TRUE(judge.ok());
    // A set, so a pixel inked by two neighbouring glyphs counts once, as it does on the canvas.
    std::set<std::pair<int, int>> ink;
    int pen = x0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
      EXPECT_TRUE(judge.render(*p));
      // Inked positions are relative to the pen and the baseline, with y upward, so descenders
      // have negative y and fall below baseY.
      for (auto [x, y] : judge.inked())
        ink.insert({pen + x, baseY + y});
      pen += judge.advance();
    }
    return ink;
  }
  // The match is exact: a pixel of a colour mixed from ink and background would be in neither set,
  // and the comparison with FreeType's ink would fail.
  std::set<std::pair<int, int>> pixelsOf(long colour) const {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        if (at(x, y) == colour) s.insert({x, y});
    return s;
  }
};

TEST_F(TtText, CanvasCreationLoadsTheDefaultFont) {
  ASSERT_EQ(table()->notLoaded, 0);
  FtJudge judge(dejavu("DejaVuSansMono.ttf"), 12, 96);
  // An equal advance ties the loaded face, size and resolution to the judge's settings, on which
  // expectedInk relies.
  ASSERT_TRUE(judge.ok() && judge.render('M'));
  EXPECT_EQ(table()->glyphs[(unsigned char)'M'].advance, judge.advance());
}

TEST_F(TtText, OpaqueBoxOfEveryAlignment) {
  const char* text = "Hgq";
  int w = 0, h = 0;
  rzTextSize(text, &w, &h);
  ASSERT_EQ(h, lineH());
  ASSERT_GT(w, 0);
  rzBackOpacity(RZ_OPAQUE);
  for (int a = 0; a < 12; a++) {
    // Without the reset, the boxes of earlier alignments would still count as painted.
    reset();
    rzTextAlignment(a);
    rzText(60, 40, text);
    int x0, y0;
    corner(a, 60, 40, w, &x0, &y0);
    // Every pixel of the w x H box is painted, in ink or background, and
    // nothing outside it.
    int n = 0;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) {
        const bool inBox = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
        EXPECT_EQ(painted(x, y), inBox) << "alignment " << a << " at " << x << "," << y;
        n += painted(x, y);
      }
    // The count also proves that the box fits the canvas. A box cut by the edge would pass the
    // pixel checks above but give fewer than w * h pixels.
    EXPECT_EQ(n, w * h) << "alignment " << a;
    // The rows below the baseline number line height minus ascent. With a height of 19, an ascent
    // of 15 and y0 = 21, the baseline is row 25.
    const auto ink = expectedInk(text, x0, y0 + lineH() - asc());
    EXPECT_EQ(pixelsOf(kInk), ink) << "alignment " << a;
  }
}

TEST_F(TtText, TransparentTextLeavesTheCanvasBetweenGlyphs) {
  rzBackOpacity(RZ_TRANSPARENT);
  rzTextAlignment(RZ_ALIGN_BASELINE_LEFT);
  rzText(10, 20, "A B");
  EXPECT_TRUE(pixelsOf(kBack).empty());
  EXPECT_EQ(pixelsOf(kInk), expectedInk("A B", 10, 20));
  // Baseline left: the box's bottom row is 20 - (H - A); descenders of 'g'
  // reach below the baseline into it.
  reset();
  rzText(10, 20, "g");
  // Starting at H makes the first check below fail if no ink was drawn at all.
  int lowest = H;
  for (auto [x, y] : pixelsOf(kInk))
    lowest = std::min(lowest, y);
  EXPECT_LT(lowest, 20);
  EXPECT_GE(lowest, 20 - (lineH() - asc()));
}

TEST_F(TtText, OrientationIsIgnored) {
  rzBackOpacity(RZ_OPAQUE);
  rzTextAlignment(RZ_ALIGN_CENTRE);
  rzText(60, 40, "Rot");
  // The unturned text is the reference; each angle is drawn at the same anchor and alignment, so
  // any turn or shift changes the set.
  const auto flat = pixelsOf(kInk);
  for (double degrees : {90.0, 45.0, 180.0, 270.0}) {
    reset();
    rzTextOrientation(degrees);
    rzText(60, 40, "Rot");
    EXPECT_EQ(pixelsOf(kInk), flat) << degrees;
  }
}

TEST_F(TtText, TextSizeAddsAdvancesAndSpaces) {
  const RzTtGlyph* g = table()->glyphs;
  int w = 0, h = 0;
  rzTextSize("AB", &w, &h);
  EXPECT_EQ(w, g[(unsigned char)'A'].advance + g[(unsigned char)'B'].advance);
  // A space has no bitmap to draw but still moves the pen, so its advance has to be counted apart
  // from its valid flag.
  EXPECT_EQ(g[(unsigned char)' '].valid, 0);
  EXPECT_GT(g[(unsigned char)' '].advance, 0);
  rzTextSize("A B", &w, nullptr);
  EXPECT_EQ(w, g[(unsigned char)'A'].advance + g[(unsigned char)' '].advance +
                   g[(unsigned char)'B'].advance);
  rzTextSize("A\nB", &w, &h); // a newline is just another code
  EXPECT_EQ(w, g[(unsigned char)'A'].advance + g[(unsigned char)'\n'].advance +
                   g[(unsigned char)'B'].advance);
  EXPECT_EQ(h, lineH());
}

TEST_F(TtText, XorTextTwiceRestoresTheCanvas) {
  // A varying pattern shows that the text combines with what each pixel held. White ink turns a
  // red of 0x35 into 0xCA, and the second pass turns it back.
  for (int i = 0; i < W * H; i++)
    red[i] = (unsigned char)(i * 7), green[i] = (unsigned char)i;
  const auto before = red;
  const auto beforeGreen = green;
  rzForeground(0xFFFFFF);
  rzWriteMode(RZ_WRITE_XOR);
  for (int opacity : {0, 1}) {
    rzBackOpacity(opacity);
    rzText(5, 30, "xor it");
    // Guards against a pass in which neither call drew anything.
    EXPECT_NE(red, before);
    rzText(5, 30, "xor it");
    EXPECT_EQ(red, before) << opacity;
    EXPECT_EQ(green, beforeGreen) << opacity;
  }
  rzWriteMode(RZ_WRITE_REPLACE);
}

TEST_F(TtText, ClipRectangleCutsGlyphsAndBox) {
  rzBackOpacity(RZ_OPAQUE);
  rzText(20, 30, "clipped text");
  const auto whole = grid();
  reset();
  // The limits are xmin, xmax, ymin, ymax, and the edge pixels themselves are kept.
  rzClipArea(30, 60, 25, 36);
  rzClip(RZ_CLIP_AREA);
  rzText(20, 30, "clipped text");
  const std::string cut = grid();
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const bool inside = x >= 30 && x <= 60 && y >= 25 && y <= 36;
      // The grid lists the top row first and ends each row with a line break, hence H - 1 - y and
      // W + 1. Pixel (30, 25) on the 120 x 80 canvas is at 54 * 121 + 30 = 6564.
      const char want = inside ? whole[(size_t)(H - 1 - y) * (W + 1) + x] : '.';
      ASSERT_EQ(cut[(size_t)(H - 1 - y) * (W + 1) + x], want) << x << "," << y;
    }
  EXPECT_NE(cut.find('#'), std::string::npos);
}

TEST_F(TtText, ClipPolygonCutsGlyphsAndBox) {
  rzBackOpacity(RZ_OPAQUE);
  rzText(20, 30, "polygon");
  const auto whole = grid();
  reset();
  int tri[] = {20, 25, 80, 25, 20, 50};
  rzBegin(RZ_POLY_CLIP);
  for (int i = 0; i < 3; i++)
    rzVertex(tri[2 * i], tri[2 * i + 1]);
  rzEnd();
  rzClip(RZ_CLIP_POLYGON);
  rzText(20, 30, "polygon");
  const std::string cut = grid();
  int kept = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const char c = cut[(size_t)(H - 1 - y) * (W + 1) + x];
      // Pixels on the polygon's outline count as inside, so the boundary test is needed beside the
      // interior one.
      const bool allowed = rzsimPointInClipPoly(x, y) || rzsimOnClipBoundary(x, y);
      ASSERT_EQ(c, allowed ? whole[(size_t)(H - 1 - y) * (W + 1) + x] : '.') << x << "," << y;
      kept += c != '.';
    }
  EXPECT_GT(kept, 0);
  rzClip(RZ_CLIP_OFF);
}

TEST_F(TtText, TextFarOffTheCanvasDrawsNothing) {
  rzBackOpacity(RZ_OPAQUE);
  // At the int limits, adding the text's width or height to the anchor would overflow if done in
  // int. No reset is needed between positions, as each must leave the canvas empty.
  for (auto [x, y] :
       {std::pair{INT_MAX, 10}, {INT_MIN, 10}, {10, INT_MAX}, {10, INT_MIN}, {-100000, -100000}}) {
    rzText(x, y, "far away");
    EXPECT_EQ(count(), 0) << x << "," << y;
  }
  std::string lengthy(20000, 'W');
  // Both ends lie outside the canvas: at an advance of 10 the text would run from -50000 to
  // 149999. The opaque box then fills the full width for one line height.
  rzText(-50000, 40, lengthy.c_str()); // runs across the whole canvas
  EXPECT_EQ(count(), W * lineH());
}

} // namespace
