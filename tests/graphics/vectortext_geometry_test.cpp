// Vector text on the recording context: the polylines handed to the
// driver, sizes, bounds, multi-line placement, the matrix, the driver's own
// vector-text slots, and the world forms beside the integer ones.
#include <string>
#include <vector>

#include "graphics/text/vectortext.h"
#include "graphics/wd.h"
#include "recording_canvas.h"

using Log = std::vector<std::string>;

namespace {
constexpr int kVectorSlots[] = {16, 17, 26, 27, 56, 57, 58, 59, 60, 61, 62, 63};

// The recording canvas without the driver's vector-text slots, so the
// library draws; world polygons are kept unless asked.
class VectorText : public RecordingCanvas {
protected:
  void openDrawing(bool worldPolygons = false) {
    for (int slot : kVectorSlots)
      rec.config.keepDefault.set(slot);
    if (!worldPolygons) rec.config.keepDefault.set(20);
    open();
  }
};
} // namespace

TEST_F(VectorText, GlyphsBecomeOpenPolylines) {
  openDrawing();
  rzVectorText(10, 20, "A!");
  EXPECT_EQ(rec.log, Log({"poly(1,3:26,20 18,41 10,20)", "poly(1,2:13,27 23,27)",
                          "poly(1,2:31,41 31,27)", "poly(1,5:31,22 30,21 31,20 32,21 31,22)"}));
}

TEST_F(VectorText, SizesAndScales) {
  openDrawing();
  EXPECT_EQ(rzVectorCharSize(-1), 28);
  EXPECT_EQ(rzVectorCharSize(56), 28);
  EXPECT_EQ(rzVectorCharSize(-1), 56);
  int w = 0, h = 0;
  rzGetVectorTextSize("A", &w, &h);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 56);
  rzVectorTextSize(80, 14, "AA"); // 40 units wide: twice along, half across
  rzGetVectorTextSize("AA", &w, &h);
  EXPECT_EQ(w, 80);
  EXPECT_EQ(h, 14);
  RzVectorFont* s = vtCurrent();
  EXPECT_DOUBLE_EQ(s->xScale, 2);
  EXPECT_DOUBLE_EQ(s->yScale, 0.5);
  rzVectorTextSize(10, 10, ""); // no width: the scales stay
  EXPECT_DOUBLE_EQ(s->xScale, 2);
  EXPECT_DOUBLE_EQ(s->yScale, 0.5);
  // Accented letters take the width of the glyph they draw.
  rzVectorCharSize(28);
  rzGetVectorTextSize("\xe9", &w, &h);
  EXPECT_EQ(w, vtSimplexGlyphs[130].advance + 1);
}

TEST_F(VectorText, BoundsFollowAlignmentDirectionAndMatrix) {
  openDrawing();
  int r[8];
  rzGetVectorTextBounds("A", 10, 20, r); // baseline left: the box runs from the descender
  EXPECT_EQ(std::vector<int>(r, r + 8), std::vector<int>({10, 13, 30, 13, 30, 41, 10, 41}));
  rzTextAlignment(RZ_ALIGN_TOP_CENTRE);
  rzGetVectorTextBounds("A", 10, 20, r); // centre top
  EXPECT_EQ(std::vector<int>(r, r + 8), std::vector<int>({0, -15, 20, -15, 20, 13, 0, 13}));
  rzTextAlignment(RZ_ALIGN_BASELINE_LEFT);
  rzVectorTextDirection(0, 0, 0, 1);
  rzGetVectorTextBounds("A", 10, 20, r);
  EXPECT_EQ(std::vector<int>(r, r + 8), std::vector<int>({17, 20, 17, 40, -11, 40, -11, 20}));
  rzVectorTextDirection(0, 0, 1, 0);
  const double m[6] = {2, 0, 1, 0, 1, -5};
  rzVectorTextTransform(m);
  rzGetVectorTextBounds("A", 10, 20, r);
  EXPECT_EQ(std::vector<int>(r, r + 8), std::vector<int>({21, 8, 61, 8, 61, 36, 21, 36}));
}

TEST_F(VectorText, MatrixIsReportedInTheOrderItIsApplied) {
  openDrawing();
  double* previous = rzVectorTextTransform(nullptr);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(std::vector<double>(previous, previous + 6), std::vector<double>({1, 0, 0, 0, 1, 0}));
  rzVectorText(10, 20, "l");
  const Log plain = rec.log;
  rec.clear();
  const double shift[6] = {1, 0, 5, 0, 1, -3}; // x' = x + 5, y' = y - 3
  rzVectorTextTransform(shift);
  rzVectorText(10, 20, "l");
  EXPECT_EQ(rec.log, Log({"poly(1,2:15,38 15,17)"}));
  // Setting the reported untransformed matrix draws as without a matrix.
  rzVectorTextTransform(nullptr);
  previous = rzVectorTextTransform(previous);
  EXPECT_EQ(std::vector<double>(previous, previous + 6), std::vector<double>({1, 0, 0, 0, 1, 0}));
  rec.clear();
  rzVectorText(10, 20, "l");
  EXPECT_EQ(rec.log, plain);
  EXPECT_EQ(plain, Log({"poly(1,2:10,41 10,20)"}));
}

TEST_F(VectorText, MultiLinePlacement) {
  openDrawing();
  struct Row {
    int alignment;
    std::vector<int> baselines; // where each line's "l" starts
  };
  // Line step: top 28 + spacing 1 + 7 below = 36.
  const Row table[] = {{5, {12, -24, -60}}, // top: first line hangs from y
                       {7, {119, 83, 47}},  // bottom: started two steps up
                       {8, {66, 30, -6}},   // middle: one step up, then its own -10
                       {9, {76, 40, 4}}};   // baseline: one step up
  for (const Row& row : table) {
    rzTextAlignment(row.alignment);
    rec.clear();
    rzMultiLineVectorText(50, 40, "l\nl\nl");
    const Log lines = rec.calls("poly");
    ASSERT_EQ(lines.size(), 3u) << row.alignment;
    for (int i = 0; i < 3; i++) {
      char expected[64];
      const int x = row.alignment == 8 ? 48 : 50;
      snprintf(expected, sizeof expected, "poly(1,2:%d,%d %d,%d)", x, row.baselines[i] + 21, x,
               row.baselines[i]);
      EXPECT_EQ(lines[i], expected) << row.alignment << " line " << i;
    }
  }
  rzTextAlignment(RZ_ALIGN_BASELINE_LEFT);
  rec.clear();
  rzMultiLineVectorText(0, 0, std::string(500, 'l').c_str());
  EXPECT_TRUE(rec.log.empty());
  rzMultiLineVectorText(0, 0, std::string(499, 'l').c_str());
  EXPECT_EQ(rec.calls("poly").size(), 499u);
}

TEST_F(VectorText, WorldFormsHandWorldPointsToWorldPolygons) {
  openDrawing(true);
  wdWindow(0, 50, 0, 40);
  wdViewport(0, 100, 0, 80);
  rec.clear();
  EXPECT_DOUBLE_EQ(wdVectorCharSize(-1), 28);
  wdVectorCharSize(7); // a quarter of the font units
  wdVectorText(1.5, 2, "A");
  EXPECT_EQ(rec.log, Log({"worldMode(1)", "worldPoly(1,3:5.5,2 3.5,7.25 1.5,2)",
                          "worldPoly(1,2:2.25,3.75 4.75,3.75)"}));
  double w = 0, h = 0;
  wdGetVectorTextSize("AA", &w, &h);
  EXPECT_DOUBLE_EQ(w, 10);
  EXPECT_DOUBLE_EQ(h, 7);
  double b[8];
  wdGetVectorTextBounds("A", 1, 2, b);
  EXPECT_EQ(std::vector<double>(b, b + 8),
            std::vector<double>({1, 0.25, 6, 0.25, 6, 7.25, 1, 7.25}));
  wdVectorTextSize(10, 14, "A");
  EXPECT_DOUBLE_EQ(vtCurrent()->xScale, 0.5);
  EXPECT_DOUBLE_EQ(vtCurrent()->yScale, 0.5);
}

TEST_F(VectorText, WorldFormWithoutWorldPolygonsMatchesTheIntegerForm) {
  openDrawing();
  wdWindow(0, 50, 0, 40);
  wdViewport(0, 100, 0, 80);
  rec.clear();
  rzVectorCharSize(28);
  rzVectorText(20, 30, "Mi\xe7");
  const Log integer = rec.log;
  rec.clear();
  wdVectorCharSize(14);
  wdVectorText(10, 15, "Mi\xe7");
  EXPECT_EQ(rec.log, integer);
  EXPECT_GT(integer.size(), 6u);
}

TEST_F(VectorText, DriverSlotsTakeOverAndSimulationDropsThem) {
  open(); // the recorder offers every vector-text slot
  rzVectorText(3, 4, "A");
  rzMultiLineVectorText(3, 4, "A\nB");
  EXPECT_EQ(rzVectorCharSize(56), 28);
  EXPECT_EQ(rzVectorCharSize(-1), 56); // the state follows too
  rzVectorTextDirection(0, 0, 0, 5);
  EXPECT_EQ(rzVectorFont("some.font"), nullptr); // the driver's answer
  wdVectorText(1, 2, "A");
  EXPECT_EQ(rec.log,
            Log({"vectorText(3,4,\"A\")", "multiLineVectorText(3,4,\"A\nB\")", "vectorCharSize(56)",
                 "vectorTextDirection(0,0,0,5)", "vectorFont(\"some.font\")", "worldMode(1)",
                 "worldVectorText(1,2,\"A\")"}));
  rzSimulate(RZ_SIM_VECTORTEXT);
  rec.clear();
  rzVectorText(3, 4, "l");
  // Upwards at twice the size: the top of the l lies 42 pixels to the left.
  EXPECT_EQ(rec.log, Log({"worldMode(0)", "poly(1,2:-39,4 3,4)"}));
}
