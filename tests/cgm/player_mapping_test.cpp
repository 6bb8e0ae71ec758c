// The player's fit of the VDC extent, the mapping to canvas pixels and the
// attribute conversions, checked on a recording canvas.
#include <cmath>
#include <limits>

#include "player_fixture.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

using PlayerMapping = PlayerOnRecording;

// The smaller of the two scales wins: 400/100 = 4 across, 200/100 = 2 up, so 2 pixels a unit. The
// window then needs 400/2 = 200 units of width, laid about the centre 50, which gives -50..150.
// VDC x 0 therefore lands on pixel (0 + 50) * 2 = 100.
TEST_F(PlayerMapping, FitWidensTheExtentAboutItsCentre) {
  start(400, 200, 0, 400, 0, 200);
  // The same square given from three different corners; the window must come out sorted and
  // identical each time.
  struct Case {
    CgmPoint a, b;
  } cases[] = {{{0, 0}, {100, 100}}, {{100, 100}, {0, 0}}, {{100, 0}, {0, 100}}};
  for (const Case& c : cases) {
    ASSERT_EQ(cgmSetVdcExtent(c.a, c.b), 0);
    const CgmPlayer& p = cgmPlayer;
    EXPECT_DOUBLE_EQ(p.vdcWindow.xmin, -50);
    EXPECT_DOUBLE_EQ(p.vdcWindow.xmax, 150);
    EXPECT_DOUBLE_EQ(p.vdcWindow.ymin, 0);
    EXPECT_DOUBLE_EQ(p.vdcWindow.ymax, 100);
    EXPECT_DOUBLE_EQ(p.scaleX, 2.0);
    EXPECT_DOUBLE_EQ(p.scaleY, 2.0);
    EXPECT_EQ(cgmVdcToCanvasX(0), 100);
    EXPECT_EQ(cgmVdcToCanvasY(0), 0);
    EXPECT_EQ(cgmVdcToCanvasX(100), 300);
    EXPECT_EQ(cgmVdcToCanvasY(100), 200);
    EXPECT_DOUBLE_EQ(cgmCanvasToVdcX(100), 0);
    EXPECT_DOUBLE_EQ(cgmCanvasToVdcY(200), 100);
    EXPECT_EQ(cgmVdcLengthToPixels(10), 20);
    EXPECT_DOUBLE_EQ(p.pxPerMmX, 4.0);
    // The visible box is the viewport in VDC.
    EXPECT_DOUBLE_EQ(p.visibleBox.xmin, -50);
    EXPECT_DOUBLE_EQ(p.visibleBox.xmax, 150);
  }
  // Clip area set to the window, clipping turned off.
  int xmin = -1, xmax = -1, ymin = -1, ymax = -1;
  rzGetClipArea(&xmin, &xmax, &ymin, &ymax);
  EXPECT_EQ(xmin, 0);
  EXPECT_EQ(xmax, 400);
  EXPECT_EQ(ymin, 0);
  EXPECT_EQ(ymax, 200);
  EXPECT_EQ(rzClip(-1), 0);
}

// Here the width decides: 100/10 = 10 pixels a unit, so 300 pixels of height need 30 units about
// the centre 5, which is -10..20. VDC y 0 is 10 units above the window's bottom, or pixel 100.
TEST_F(PlayerMapping, TallViewportHeightensTheExtent) {
  start(100, 300, 0, 100, 0, 300);
  ASSERT_EQ(cgmSetVdcExtent({0, 0}, {10, 10}), 0);
  EXPECT_DOUBLE_EQ(cgmPlayer.vdcWindow.ymin, -10);
  EXPECT_DOUBLE_EQ(cgmPlayer.vdcWindow.ymax, 20);
  EXPECT_EQ(cgmVdcToCanvasY(0), 100);
}

// The viewport starts at (10, 20) rather than at zero so that a lost offset shows. With 2 pixels a
// unit, x 0 is 50 units right of the window's edge: 10 + 50 * 2 = 110; y 10 gives 20 + 10 * 2 =
// 40.
TEST_F(PlayerMapping, MetricMappingPutsTheWindowCornerOnTheViewportCorner) {
  start(400, 200, 10, 410, 20, 220);
  ASSERT_EQ(cgmSetVdcExtent({0, 0}, {100, 100}), 0);
  cgmPlayer.mappingMode = 1;
  cgmPlayer.metricFactor = 0.5; // half a millimetre a unit, 2 pixels at 4 px/mm
  EXPECT_EQ(cgmVdcToCanvasX(-50), 10);
  EXPECT_EQ(cgmVdcToCanvasX(0), 110);
  EXPECT_EQ(cgmVdcToCanvasY(10), 40);
  EXPECT_DOUBLE_EQ(cgmCanvasToVdcX(110), 0);
}

// A refused extent returns 1 and must leave the earlier window and scale in force. The last case
// has finite corners, but their difference, 3.4e308, overflows to infinity, so checking the
// corners alone is not enough.
TEST_F(PlayerMapping, DegenerateExtentsAndViewportsAreRefused) {
  start(400, 200, 0, 400, 0, 200);
  ASSERT_EQ(cgmSetVdcExtent({0, 0}, {100, 100}), 0);
  const CgmBox before = cgmPlayer.vdcWindow;
  struct Case {
    const char* what;
    CgmPoint a, b;
  } cases[] = {
      {"zero width", {5, 0}, {5, 100}},
      {"zero height", {0, 7}, {100, 7}},
      {"NaN corner", {kNaN, 0}, {100, 100}},
      {"infinite corner", {0, 0}, {kInf, 100}},
      {"overflowing width", {-1.7e308, 0}, {1.7e308, 100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cgmSetVdcExtent(c.a, c.b), 1) << c.what;
    EXPECT_DOUBLE_EQ(cgmPlayer.vdcWindow.xmin, before.xmin) << c.what;
    EXPECT_DOUBLE_EQ(cgmPlayer.scaleX, 2.0) << c.what;
  }
  // The box is filled in the order xmin, xmax, ymin, ymax, so both y values are 50.
  cgmPlayer.viewport = {0, 400, 50, 50};
  EXPECT_EQ(cgmSetVdcExtent({0, 0}, {100, 100}), 1) << "zero viewport height";
}

// Pixels are held within +-2^30, which leaves room in a 32-bit int for later sums, and NaN maps to
// 0.
TEST_F(PlayerMapping, MappedPixelsStayInsideTheLimit) {
  startPixels();
  const int32_t limit = 1 << 30;
  EXPECT_EQ(cgmVdcToCanvasX(1e300), limit);
  EXPECT_EQ(cgmVdcToCanvasX(-1e300), -limit);
  EXPECT_EQ(cgmVdcToCanvasY(kNaN), 0);
  EXPECT_EQ(cgmVdcLengthToPixels(1e300), limit);
  // A viewport far out still gives a bounded pixel.
  cgmPlayer.viewport.xmin = 2147483000;
  // The offset of 1e9 is below the limit by itself, but added to the viewport's 2147483000 it
  // passes the range of a 32-bit int, so the bound has to hold for the sum.
  EXPECT_EQ(cgmVdcToCanvasX(1e9), limit);
}

// Mode 1 takes the width as pixels, so 2.5 rounds to 3; mode 0 takes VDC units, so 3 units give 6
// pixels. Both stay within 1..1000, and a negative or NaN width becomes 1.
TEST_F(PlayerMapping, LineWidthsByWidthMode) {
  start(400, 200, 0, 400, 0, 200);
  ASSERT_EQ(cgmSetVdcExtent({0, 0}, {100, 100}), 0); // 2 pixels a unit
  struct Case {
    int16_t mode;
    double width;
    int pixels;
  } cases[] = {{1, 0.4, 1},     {1, 2.5, 3}, {1, -3, 1},  {1, kNaN, 1},
               {1, 1e12, 1000}, {0, 3, 6},   {0, 0.1, 1}, {0, 1e20, 1000}};
  for (const Case& c : cases) {
    cgmPlayer.lineWidthMode = c.mode;
    // No case expects 77, so a width that was never set on the canvas fails the check.
    rzLineWidth(77);
    cgmApplyLineWidth(c.width);
    EXPECT_EQ(rzLineWidth(-1), c.pixels) << c.mode << " " << c.width;
  }
}

// In mode 0 the size is in VDC units: 4 units at 2 pixels each give 8. Unlike a line width, a
// marker size may reach 0, which is also the result for a negative size; the upper bound is again
// 1000.
TEST_F(PlayerMapping, MarkerSizesAndTypes) {
  start(400, 200, 0, 400, 0, 200);
  ASSERT_EQ(cgmSetVdcExtent({0, 0}, {100, 100}), 0);
  struct Size {
    int16_t mode;
    double size;
    int pixels;
  } sizes[] = {{1, 1.0, 0}, {1, 7.0, 3}, {1, -5, 0}, {1, 1e30, 1000}, {0, 4, 8}};
  for (const Size& c : sizes) {
    cgmPlayer.markerSizeMode = c.mode;
    rzMarkSize(55);
    cgmApplyMarkerSize(c.size);
    EXPECT_EQ(rzMarkSize(-1), c.pixels) << c.mode << " " << c.size;
  }
  // dot, plus, asterisk, circle, cross; others leave the mark as it is.
  struct Type {
    int32_t cgm;
    int canvas;
  } types[] = {{1, 1}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {0, 6}, {6, 6}, {-7, 6}};
  for (const Type& t : types) {
    // The mark is set to 6 first, a value none of the five known types maps to, so an unknown type
    // shows by leaving it there.
    rzMarkType(6);
    cgmMarkerTypeToCanvas(t.cgm);
    EXPECT_EQ(rzMarkType(-1), t.canvas) << t.cgm;
  }
}

// Types 1 to 5 map to canvas styles 0 to 4; types 0 and 6 lie just outside and leave the style set
// before the call.
TEST_F(PlayerMapping, LineTypes) {
  startPixels();
  const int expected[] = {4, 0, 1, 2, 3, 4, 4}; // types 0..6 from style 4
  for (int type = 0; type <= 6; type++) {
    rzLineStyle(RZ_LINE_DASH_DOT_DOT);
    cgmLineTypeToCanvas(type);
    EXPECT_EQ(rzLineStyle(-1), expected[type]) << type;
  }
}

TEST_F(PlayerMapping, CharacterHeightGivesPoints) {
  // 10 VDC units -> 20 pixels; 20 / 4 px/mm / 0.353 mm a point = 14.16.
  start(200, 200, 0, 200, 0, 200, 4.0);
  ASSERT_EQ(cgmSetVdcExtent({0, 0}, {100, 100}), 0);
  cgmAttributes.typeface = 2;
  cgmAttributes.fontStyle = 1;
  // Setting the height also sends the typeface and style held in the attributes to the canvas, so
  // they are filled in first.
  EXPECT_EQ(cgmSetCharHeight(10), 0);
  int typeface = -1, style = -1, size = -1;
  rzGetFont(&typeface, &style, &size);
  EXPECT_EQ(typeface, 2);
  EXPECT_EQ(style, 1);
  EXPECT_EQ(size, 14);
  // The point size is capped at 1000, however large the height.
  cgmApplyFont(0, 0, 1e200);
  rzGetFont(&typeface, &style, &size);
  EXPECT_EQ(size, 1000);
}

TEST_F(PlayerMapping, FontsChosenByName) {
  startPixels();
  for (const char* name : {"TIMES_ROMAN_BOLDITALIC", "Helvetica", "COURIER_ITALIC", "X_BOLD"})
    cgmAddFontName(name);
  // Indices count from 1 in the order the names were added. The style adds 1 for bold and 2 for
  // italic, so BOLDITALIC is 3. An unknown family such as X falls back to typeface 0 but keeps its
  // bold; an index outside the list gives typeface 0, plain.
  struct Case {
    int32_t index;
    int32_t typeface, style;
  } cases[] = {{1, 2, 3}, {2, 0, 0}, {3, 1, 2}, {4, 0, 1}, {5, 0, 0}, {0, 0, 0}, {-7, 0, 0}};
  for (const Case& c : cases) {
    cgmAttributes.fontIndex = c.index;
    cgmSelectFont();
    EXPECT_EQ(cgmAttributes.typeface, c.typeface) << c.index;
    EXPECT_EQ(cgmAttributes.fontStyle, c.style) << c.index;
    int typeface = -1, style = -1, size = -1;
    rzGetFont(&typeface, &style, &size);
    EXPECT_EQ(typeface, c.typeface) << c.index;
    EXPECT_EQ(style, c.style) << c.index;
  }
  EXPECT_EQ(cgmAttributes.fontList->count, 4);
}

TEST_F(PlayerMapping, TextAlignmentTable) {
  startPixels();
  // Rows: horizontal 0..4; columns: vertical 0..6; -1 leaves the alignment.
  const int table[5][7] = {{8, 0, 0, 8, 1, 1, -1},
                           {3, 5, 5, 3, 7, 7, -1},
                           {8, 0, 0, 8, 1, 1, -1},
                           {2, 4, 4, 2, 6, 6, -1},
                           {-1, -1, -1, -1, -1, -1, -1}};
  for (int h = 0; h < 5; h++) {
    for (int v = 0; v < 7; v++) {
      // This alignment has the value 11, which is nowhere in the table, so it tells "left as it
      // was" from "set". The call returns 0 in both cases.
      rzTextAlignment(RZ_ALIGN_BASELINE_RIGHT);
      EXPECT_EQ(cgmSetTextAlign(h, v), 0);
      const int want = table[h][v] < 0 ? 11 : table[h][v];
      EXPECT_EQ(rzTextAlignment(-1), want) << h << "," << v;
    }
  }
  rzTextAlignment(RZ_ALIGN_BASELINE_RIGHT);
  cgmSetTextAlign(9, 1);
  EXPECT_EQ(rzTextAlignment(-1), 11);
}

TEST_F(PlayerMapping, ColoursByModeAndExtent) {
  startPixels();
  CgmPlayer& p = cgmPlayer;
  // In mode 1 each component is scaled by its own maximum to 0..255 and clamped; with a maximum of
  // 0, 0 stays 0 and the positive values here give 255. The 32-bit case would overflow if
  // multiplied by 255 in an int. In mode 0 only the first component counts, as a table index, and
  // an index outside the table reads entry 1, black.
  struct Case {
    const char* what;
    int16_t mode;
    CgmColour max, colour;
    long rgb;
  } cases[] = {
      {"16-bit direct", 1, {65535, 65535, 65535}, {65535, 0, 0}, 0xFF0000},
      {"default extent", 1, {255, 255, 255}, {255, 0, 0}, 0xFF0000},
      {"half", 1, {255, 255, 255}, {128, 64, 0}, 0x804000},
      {"zero maximum", 1, {0, 0, 0}, {1, 0, 5}, 0xFF00FF},
      {"beyond the extent", 1, {255, 255, 255}, {70000, -3, 255}, 0xFF00FF},
      {"32-bit components", 1, {2147483647, 1, 1}, {2147483647, 1, 0}, 0xFFFF00},
      {"index 0", 0, {255, 255, 255}, {0, 9, 9}, 0xFFFFFF},
      {"index 1", 0, {255, 255, 255}, {1, 9, 9}, 0x000000},
      {"index past the table", 0, {255, 255, 255}, {64, 0, 0}, 0x000000},
      {"negative index", 0, {255, 255, 255}, {-1, 0, 0}, 0x000000},
  };
  for (const Case& c : cases) {
    p.colourMode = c.mode;
    p.colourValueMax = c.max;
    EXPECT_EQ(cgmColorToRgb(c.colour), c.rgb) << c.what;
  }
  p.colourMode = 0;
  p.colourValueMax = {255, 255, 255};
  ASSERT_EQ(cgmSetColourTableEntry(5, {10, 20, 30}), 0);
  EXPECT_EQ(cgmColorToRgb({5, 0, 0}), 0x0A141E);
  const CgmColour cells[2] = {{5, 0, 0}, {0, 0, 0}};
  // The caller owns the returned array and releases it with free; an empty grid gives null instead
  // of an array.
  long* rgb = cgmColorsToRgb(2, 1, cells);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb[0], 0x0A141E);
  EXPECT_EQ(rgb[1], 0xFFFFFF);
  std::free(rgb);
  EXPECT_EQ(cgmColorsToRgb(0, 1, cells), nullptr);
}

TEST_F(PlayerMapping, ColourTableStaysBounded) {
  startPixels();
  CgmPlayer& p = cgmPlayer;
  EXPECT_EQ(p.maxColourIndex, 63);
  ASSERT_EQ(cgmSetColourTableEntry(63, {1, 2, 3}), 0);
  // The index must be checked before it is narrowed: the low 32 bits of INT64_MIN are 0, which
  // would pass as a valid entry.
  struct Write {
    int64_t index;
    int result;
  } writes[] = {{-1, 1}, {64, 1}, {INT64_MIN, 1}, {4294967295LL, 1}, {0, 0}};
  for (const Write& w : writes)
    EXPECT_EQ(cgmSetColourTableEntry(w.index, {7, 7, 7}), w.result);
  // Growing keeps old entries, new ones are black, 0 and 1 are reset.
  ASSERT_EQ(cgmSetMaxColourIndex(100), 0);
  EXPECT_EQ(p.maxColourIndex, 100);
  EXPECT_EQ(cgmColourTableEntry(63).g, 2);
  EXPECT_EQ(cgmColourTableEntry(100).r, 0);
  // The last write above put 7, 7, 7 into entry 0, so 255 here shows that resizing resets it.
  EXPECT_EQ(cgmColourTableEntry(0).r, 255);
  // A file cannot demand more than 65536 entries, nor fewer than 2.
  ASSERT_EQ(cgmSetMaxColourIndex(4294967295LL), 0);
  EXPECT_EQ(p.maxColourIndex, 65535);
  ASSERT_EQ(cgmSetColourTableEntry(65535, {9, 9, 9}), 0);
  ASSERT_EQ(cgmSetMaxColourIndex(0), 0);
  EXPECT_EQ(p.maxColourIndex, 1);
  // A maximum of 0 is raised to 1, but a negative one is refused and the table keeps its size.
  EXPECT_EQ(cgmSetMaxColourIndex(-5), 1);
  EXPECT_EQ(p.maxColourIndex, 1);
  EXPECT_EQ(cgmColourTableEntry(1).r, 0);
  EXPECT_EQ(cgmColourTableEntry(2).r, 0) << "outside the table reads entry 1";
}

// 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, and the product of the two negative counts
// is positive, so neither the wrapped product nor its sign can stand in for checking each count.
// No play state is needed here.
TEST_F(PlayerMapping, CellCountsAreCheckedIn64Bits) {
  struct Case {
    int64_t nx, ny, count;
  } cases[] = {{3, 2, 6},
               {1, 1, 1},
               {0, 5, -1},
               {5, -1, -1},
               {65536, 65536, -1},
               {1 << 24, 1, 1 << 24},
               {INT32_MAX, INT32_MAX, -1},
               {-2147483648LL, -1, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(cgmCellCount(c.nx, c.ny), c.count) << c.nx << "x" << c.ny;
}

TEST_F(PlayerMapping, InteriorStylesHatchesAndPatterns) {
  startPixels();
  CgmAttributes& a = cgmAttributes;
  // A result of 2 means that nothing was sent to the canvas, as the empty call logs confirm; 0
  // means that a fill style was set.
  EXPECT_EQ(cgmApplyInteriorStyle(0), 2);
  EXPECT_EQ(cgmApplyInteriorStyle(4), 2);
  EXPECT_EQ(cgmApplyInteriorStyle(9), 2);
  EXPECT_TRUE(calls("interiorStyle").empty() && calls("hatch").empty());
  EXPECT_EQ(cgmApplyInteriorStyle(1), 0);
  EXPECT_EQ(rzInteriorStyle(-1), 0);
  struct Hatch {
    int32_t stored;
    int canvasHatch; // -1: solid instead
  } hatches[] = {{1, 0}, {6, 5}, {0, -1}, {7, -1}, {-100, -1}};
  for (const Hatch& h : hatches) {
    // Starting from hollow makes the fallback visible: solid has to be set, not merely left over.
    rzInteriorStyle(RZ_INTERIOR_HOLLOW);
    a.hatchIndex = h.stored;
    EXPECT_EQ(cgmApplyInteriorStyle(3), 0);
    if (h.canvasHatch < 0) {
      EXPECT_EQ(rzInteriorStyle(-1), 0) << h.stored;
    } else {
      EXPECT_EQ(rzInteriorStyle(-1), 1) << h.stored;
      EXPECT_EQ(rzHatch(-1), h.canvasHatch) << h.stored;
    }
  }
  // Indices 3 and 4 change places when stored, and 5 is kept. The stored value less one is the
  // canvas hatch, so index 3 is stored as 4 and drawn as hatch 3.
  cgmSetHatchIndex(3);
  EXPECT_EQ(a.hatchIndex, 4);
  cgmSetHatchIndex(4);
  EXPECT_EQ(a.hatchIndex, 3);
  cgmSetHatchIndex(5);
  EXPECT_EQ(a.hatchIndex, 5);

  // No pattern of that index: solid.
  rzInteriorStyle(RZ_INTERIOR_HOLLOW);
  a.patternIndex = 2;
  EXPECT_EQ(cgmApplyInteriorStyle(2), 0);
  EXPECT_EQ(rzInteriorStyle(-1), 0);
  // A second definition of an index replaces the first.
  for (int32_t nx : {2, 3}) {
    // The pattern and its colours are separate heap blocks handed over to cgmAddPattern; the test
    // neither uses nor frees them afterwards. The widths 2 and 3 tell the first definition from
    // its replacement.
    CgmPattern* p = (CgmPattern*)std::malloc(sizeof(CgmPattern));
    p->index = 2;
    p->nx = nx;
    p->ny = 1;
    p->colours = (CgmColour*)std::calloc((size_t)nx, sizeof(CgmColour));
    p->colours[0] = {1, 0, 0};
    cgmAddPattern(p);
  }
  ASSERT_NE(a.patternTable, nullptr);
  EXPECT_EQ(a.patternTable->count, 1);
  rec.clear();
  EXPECT_EQ(cgmApplyInteriorStyle(2), 0);
  EXPECT_EQ(calls("pattern"), std::vector<std::string>{"pattern(3,1)"});
  int w = 0, h = 0;
  long* cells = rzGetPattern(&w, &h);
  ASSERT_NE(cells, nullptr);
  // The cells are colour indices: the first is 1, black, and the second was zeroed by calloc, so
  // it is 0, white.
  EXPECT_EQ(cells[0], 0x000000);
  EXPECT_EQ(cells[1], 0xFFFFFF);
}

TEST_F(PlayerMapping, BackgroundTransparencyAndClip) {
  start(400, 200, 0, 400, 0, 200);
  ASSERT_EQ(cgmSetVdcExtent({0, 0}, {100, 100}), 0);
  // The red value 0x1FF is wider than a byte and must come out as FF without spilling into the
  // bits above it.
  cgmSetBackColor(0x1FF, 0x10, 0x20);
  EXPECT_EQ(rzBackground(-1), 0xFF1020);
  cgmSetTransparency(0);
  EXPECT_EQ(rzBackOpacity(-1), 0);
  cgmSetTransparency(1);
  EXPECT_EQ(rzBackOpacity(-1), 1);
  // The corners are given in reverse and must be sorted. With the window starting at x -50 and 2
  // pixels a unit, 0..100 becomes 100..300 across and 0..200 up.
  cgmSetClipRect({100, 100}, {0, 0});
  int xmin, xmax, ymin, ymax;
  rzGetClipArea(&xmin, &xmax, &ymin, &ymax);
  EXPECT_EQ(xmin, 100);
  EXPECT_EQ(xmax, 300);
  EXPECT_EQ(ymin, 0);
  EXPECT_EQ(ymax, 200);
  cgmSetClipIndicator(1);
  EXPECT_EQ(rzClip(-1), 1);
  cgmSetClipIndicator(0);
  EXPECT_EQ(rzClip(-1), 0);
}

TEST_F(PlayerMapping, PointBoxes) {
  const CgmPoint pts[3] = {{5, 5}, {-2, 3}, {1, -4}};
  double xmin, ymin, xmax, ymax;
  // The results come as xmin, ymin, xmax, ymax, not in the xmin, xmax, ymin, ymax order of
  // rzGetClipArea; all four are doubles, so a mix-up would compile.
  cgmPointsBox(pts, 3, &xmin, &ymin, &xmax, &ymax);
  EXPECT_EQ(xmin, -2);
  EXPECT_EQ(xmax, 5);
  EXPECT_EQ(ymin, -4);
  EXPECT_EQ(ymax, 5);
  cgmIncrPointsBox(pts, 3, &xmin, &ymin, &xmax, &ymax); // 5,5 3,8 4,4
  EXPECT_EQ(xmin, 3);
  EXPECT_EQ(xmax, 5);
  EXPECT_EQ(ymin, 4);
  EXPECT_EQ(ymax, 8);
}

} // namespace
