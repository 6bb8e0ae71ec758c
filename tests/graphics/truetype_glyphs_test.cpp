// Glyph tables against FreeType called directly on the same font file and
// size: every code's advance and inked pixels, and the line metrics.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <iterator>

#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"
#include "graphics/simulation/simulation.h"
#include "truetype_fonts.h"

namespace {

struct Case {
  int typeface, style, points;
  const char* file;
};

class TtGlyphs : public ::testing::TestWithParam<Case> {
protected:
  TtFontDir fonts;
  RzCanvas* canvas = nullptr;
  void SetUp() override {
    struct stat st;
    // Links can be created to files that do not exist, so without this check a missing font
    // package would surface later as confusing load failures.
    ASSERT_EQ(stat(dejavu("DejaVuSans.ttf").c_str(), &st), 0) << "fonts-dejavu-core is needed";
    // The links must be in place before the canvas is created, since that already selects a font.
    fonts.linkAll();
    canvas = rzCreateCanvas(rzContextImageRGB(), (void*)"64x64 (nil) (nil) (nil)");
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(rzActivate(canvas), 0);
  }
  void TearDown() override {
    if (canvas) rzKillCanvas(canvas);
    rzActivate(nullptr);
  }
  const RzTtGlyphTable* table() const { return canvas->record->sim->glyphs; }
};

TEST_P(TtGlyphs, EveryCodeMatchesFreeType) {
  const Case& c = GetParam();
  rzFont(c.typeface, c.style, c.points);
  ASSERT_EQ(table()->notLoaded, 0);
  // 3.78 pixels per millimetre is 96 dots per inch.
  FtJudge judge(dejavu(c.file), c.points, 96);
  ASSERT_TRUE(judge.ok());
  int inkedGlyphs = 0, differing = 0;
  for (int code = 0; code < 256; code++) {
    ASSERT_TRUE(judge.render(code)) << code;
    EXPECT_EQ(table()->glyphs[code].advance, judge.advance()) << "code " << code;
    // Both lists are sorted and use the same coordinates, right of the pen and above the baseline.
    // The comparison and the set difference below rely on that order.
    const auto want = judge.inked();
    const auto got = inked(table(), code);
    inkedGlyphs += !want.empty();
    if (got == want) continue;
    // FreeType's own renderer rounds the box where the table's is
    // grid-fitted outward, so a dropout pixel on the box's edge may land
    // one row or column apart. Anything else is a fault.
    differing++;
    std::vector<std::pair<int, int>> diff;
    std::set_symmetric_difference(got.begin(), got.end(), want.begin(), want.end(),
                                  std::back_inserter(diff));
    // One pixel that moved counts twice, once where it is missing and once where it is extra, so
    // two entries allow a single displaced pixel.
    EXPECT_LE(diff.size(), 2u) << "code " << code;
    const RzTtGlyph& g = table()->glyphs[code];
    const int base = table()->lineHeight - table()->ascent;
    for (auto [x, y] : diff) {
      // Turns the judge's coordinates back into a column and row of the table's bitmap, undoing
      // what inked() does. With a line height of 19 and an ascent of 15, base is 4, so a baseline
      // pixel of a glyph with vertical offset 4 is in row 0.
      const int col = x - g.xBearing, row = y + base - g.verticalOffset;
      // The comparisons also accept positions outside the box, because the judge's pixel may lie
      // just beyond the table's bitmap.
      const bool edge = col <= 0 || row <= 0 || row >= g.rows - 1 || col >= g.width - 1;
      EXPECT_TRUE(edge) << "code " << code << " pixel " << x << "," << y;
    }
  }
  EXPECT_LE(differing, 2);
  EXPECT_GT(inkedGlyphs, 180); // the judge did draw most of Latin-1
}

TEST_P(TtGlyphs, LineMetricsComeFromTheHorizontalHeader) {
  const Case& c = GetParam();
  rzFont(c.typeface, c.style, c.points);
  FtJudge judge(dejavu(c.file), c.points, 96);
  ASSERT_TRUE(judge.ok());
  const TT_HoriHeader* hh = judge.hhea();
  ASSERT_NE(hh, nullptr);
  const double U = judge.face()->units_per_EM;
  const int px = judge.face()->size->metrics.x_ppem, py = judge.face()->size->metrics.y_ppem;
  const RzTtGlyphTable* t = table();
  EXPECT_EQ(t->ascent, (int)(hh->Ascender * py / U + 0.5));
  // The cast cuts toward zero, so for a negative descender adding 0.5 does not round to nearest:
  // -3.77 becomes -3.27 and then -3.
  EXPECT_EQ(t->descent, (int)(hh->Descender * py / U + 0.5));
  // Computed from the unrounded header values and truncated, so it need not equal the rounded
  // ascent minus the rounded descent.
  EXPECT_EQ(t->lineHeight, (int)((long)(hh->Ascender - hh->Descender + hh->Line_Gap) * py /
                                 judge.face()->units_per_EM));
  int widest = (int)((long)hh->advance_Width_Max * px / judge.face()->units_per_EM);
  for (const RzTtGlyph& g : t->glyphs) {
    // Bitmap widths are padded to a multiple of four, so a glyph's box can be wider than its ink
    // and can push the maximum width above the header's value.
    EXPECT_EQ(g.width % 4, 0);
    if (g.valid) widest = std::max(widest, g.width);
  }
  EXPECT_EQ(t->maxWidth, widest);
  int w = 0, h = 0, a = 0, d = 0;
  rzFontDim(&w, &h, &a, &d);
  EXPECT_EQ(w, t->maxWidth);
  EXPECT_EQ(h, t->lineHeight);
  EXPECT_EQ(a, t->ascent);
  // The table keeps the descent negative, below the baseline, while rzFontDim reports it as a
  // positive depth.
  EXPECT_EQ(d, -t->descent);
  EXPECT_GT(d, 0);
}

// The file in each case must be the one ttLinks() gives for that typeface and style; 2 and 3, for
// example, lead through timesbi.ttf to the bold italic serif.
INSTANTIATE_TEST_SUITE_P(DejaVu, TtGlyphs,
                         ::testing::Values(Case{0, 0, 12, "DejaVuSansMono.ttf"},
                                           Case{3, 0, 12, "DejaVuSans.ttf"},
                                           Case{2, 0, 9, "DejaVuSerif.ttf"},
                                           Case{1, 1, 20, "DejaVuSansMono-Bold.ttf"},
                                           Case{2, 3, 16, "DejaVuSerif-BoldItalic.ttf"},
                                           Case{3, 2, 7, "DejaVuSans-Oblique.ttf"}));

TEST(TtExpand, BitsBecomeBytesMostSignificantFirst) {
  // Two rows of 12 pixels: raster rows of two bytes, bottom row first.
  const unsigned char raster[4] = {0xA5, 0xF0, 0x01, 0x80};
  RzTtGlyph g{};
  // Twelve pixels need two raster bytes, and the low four bits of the second are padding that must
  // not reach the output. 0xA5 0xF0 thus gives 1010 0101 1111.
  g.width = 12;
  g.rows = 2;
  unsigned char out[24];
  // Filled with a value that is neither 0 nor 1, so a byte the expansion fails to write shows up
  // in the comparison.
  memset(out, 7, sizeof out);
  rzsimTtExpandBitmap(&g, out, raster);
  const unsigned char want[24] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1,
                                  0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0};
  EXPECT_EQ(0, memcmp(out, want, sizeof want));
}

} // namespace
