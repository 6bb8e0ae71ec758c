// The player's straight-edged primitives called directly on a recording
// canvas, one VDC unit a pixel: what each sets and draws, box rejection,
// polygon-set edge flags and the eight cell-array placements.
#include <limits>

#include "player_fixture.h"

namespace {

using PlayerPrimitives = PlayerOnRecording;
using Calls = std::vector<std::string>;

TEST_F(PlayerPrimitives, PolylinesAndTheirIncrementalForms) {
  startPixels();
  CgmPoint line[3] = {{10, 10}, {50, 20}, {90, 10}};
  cgmDrawPolyline(3, line);
  EXPECT_EQ(drawing(), Calls{"poly(1,3:10,10 50,20 90,10)"});
  // No attribute was set, so these are the defaults the polyline put on the canvas: black and a
  // style of 0.
  EXPECT_EQ(rzForeground(-1), 0x000000);
  EXPECT_EQ(rzLineStyle(-1), 0);

  rec.clear();
  // The first point is absolute and the others are steps from the one before: 10,10, then 15,15,
  // then 20,10.
  CgmPoint incr[3] = {{10, 10}, {5, 5}, {5, -5}};
  cgmDrawIncrPolyline(3, incr);
  EXPECT_EQ(drawing(), Calls{"poly(1,3:10,10 15,15 20,10)"});

  rec.clear();
  CgmPoint one[1] = {{10, 10}};
  cgmDrawPolyline(1, one);
  EXPECT_TRUE(drawing().empty()) << "one point is no polyline";
}

TEST_F(PlayerPrimitives, DisjointPolylines) {
  startPixels();
  // Points are taken in pairs, so the fifth has no partner and is dropped, and the result is still
  // 0. A single point makes no pair at all and gives 1.
  CgmPoint five[5] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}, {50, 50}};
  EXPECT_EQ(cgmDrawDisjtPolyline(5, five), 0);
  EXPECT_EQ(drawing(), (Calls{"line(0,0,10,0)", "line(0,10,10,10)"}));
  rec.clear();
  CgmPoint single[1] = {{5, 5}};
  EXPECT_EQ(cgmDrawDisjtPolyline(1, single), 1);
  EXPECT_TRUE(drawing().empty());
  rec.clear();
  // Every point is relative to the one before it, across pairs.
  CgmPoint incr[4] = {{0, 0}, {10, 0}, {0, 10}, {10, 0}};
  // The third point adds 0,10 to the end of the first line, not to its start, so the second line
  // begins at 10,10.
  cgmDrawIncrDisjtPolyline(4, incr);
  EXPECT_EQ(drawing(), (Calls{"line(0,0,10,0)", "line(10,10,20,10)"}));
}

TEST_F(PlayerPrimitives, MarkersTakeTypeSizeAndColour) {
  startPixels();
  CgmAttributes& a = cgmAttributes;
  cgmSetColourTableEntry(3, {255, 0, 0});
  // For an indexed colour the first component holds the table index, so this is entry 3, set to
  // red above.
  a.markerColour = {3, 0, 0};
  a.markerType = 2;
  a.markerSize = 9.0; // scaled: 4 pixels
  CgmPoint pts[2] = {{20, 30}, {40, 50}};
  cgmDrawPolymarker(2, pts);
  EXPECT_EQ(drawing(), (Calls{"mark(20,30)", "mark(40,50)"}));
  // Marker types are translated, not passed through: type 2 of the metafile is mark type 0 on the
  // canvas.
  EXPECT_EQ(rzMarkType(-1), 0);
  EXPECT_EQ(rzMarkSize(-1), 4);
  EXPECT_EQ(rzForeground(-1), 0xFF0000);
  rec.clear();
  CgmPoint incr[2] = {{20, 30}, {1, 1}};
  cgmDrawIncrPolymarker(2, incr);
  EXPECT_EQ(drawing(), (Calls{"mark(20,30)", "mark(21,31)"}));
}

TEST_F(PlayerPrimitives, TextIsDrawnOutsideTheVisibleBoxToo) {
  startPixels();
  cgmAttributes.textColour = {0, 0, 0}; // index 0: white
  cgmDrawText(0, "far", {150, 190});
  // A polyline this far out would be rejected, as BoxRejection shows. The position of a text does
  // not tell how far its glyphs reach, so text is passed on regardless.
  cgmDrawText(1, "out", {-500, -500});
  const Calls texts = calls("text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "text(150,190,\"far\")");
  EXPECT_EQ(rzForeground(-1), 0xFFFFFF);
}

TEST_F(PlayerPrimitives, BoxRejection) {
  startPixels();
  // What counts is the box around the points, borders included, against the visible box. The
  // crossing line has both ends outside and is still drawn, x = 200 touches and 201 misses. NaN or
  // infinity in one coordinate is enough to reject the whole line.
  struct Case {
    const char* what;
    CgmPoint a, b;
    bool drawn;
  } cases[] = {
      {"inside", {10, 10}, {20, 20}, true},
      {"touching the right edge", {200, 10}, {260, 20}, true},
      {"touching the bottom edge", {10, -40}, {20, 0}, true},
      {"right of it", {201, 10}, {260, 20}, false},
      {"below it", {10, -40}, {20, -0.5}, false},
      {"crossing it", {-1000, 100}, {1000, 100}, true},
      {"NaN", {std::numeric_limits<double>::quiet_NaN(), 1}, {2, 2}, false},
      {"infinite", {1, 1}, {std::numeric_limits<double>::infinity(), 2}, false},
  };
  for (const Case& c : cases) {
    rec.clear();
    CgmPoint pts[2] = {c.a, c.b};
    cgmDrawPolyline(2, pts);
    EXPECT_EQ(drawing().size(), c.drawn ? 1u : 0u) << c.what;
  }
}

TEST_F(PlayerPrimitives, PolygonFillAndEdgePasses) {
  startPixels();
  CgmAttributes& a = cgmAttributes;
  const CgmPoint square[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  CgmPoint pts[4];
  // Refills the points before a call, so that none depends on what an earlier one left in the
  // array.
  auto copy = [&] { std::copy(square, square + 4, pts); };

  a.interiorStyle = 0; // hollow, edges invisible: nothing
  copy();
  cgmDrawPolygon(4, pts);
  EXPECT_TRUE(drawing().empty());
  copy();
  // Read as steps, the same numbers give another shape, so the checks look at the number of points
  // and the kind: poly(2 is a closed outline, poly(0 a fill and poly(1 an open line.
  cgmDrawIncrPolygon(4, pts); // incremental: an outline in the fill colour
  EXPECT_EQ(drawing().size(), 1u);
  EXPECT_EQ(polyCount(drawing()[0]), 4);
  EXPECT_EQ(drawing()[0].substr(0, 7), "poly(2,");

  rec.clear();
  a.interiorStyle = 4; // empty rectangle: its outline in the fill colour
  a.lineWidth = 2;
  // Leaves a wrong width on the canvas on purpose: the outline must set its own 2 before drawing,
  // or 9 would remain.
  rzLineWidth(9); // and the line width, not what was left on the canvas
  cgmDrawRect({10, 10}, {50, 40});
  EXPECT_EQ(drawing(), Calls{"poly(2,4:10,10 50,10 50,40 10,40)"});
  EXPECT_EQ(rzLineWidth(-1), 2);
  a.lineWidth = 1;

  rec.clear();
  a.interiorStyle = 1;
  a.edgeVisibility = 1;
  cgmSetColourTableEntry(2, {0, 255, 0});
  cgmSetColourTableEntry(3, {0, 0, 255});
  a.fillColour = {2, 0, 0};
  a.edgeColour = {3, 0, 0};
  a.edgeWidth = 3;
  copy();
  cgmDrawPolygon(4, pts);
  EXPECT_EQ(drawing(),
            (Calls{"poly(0,4:10,10 50,10 50,50 10,50)", "poly(2,4:10,10 50,10 50,50 10,50)"}));
  // The outline comes after the fill, in the edge colour and width.
  const Calls& log = rec.log;
  // The later searches start at the fill instead of the start of the log, so a colour or width set
  // before the fill would not satisfy them.
  const auto fill = std::find(log.begin(), log.end(), "poly(0,4:10,10 50,10 50,50 10,50)");
  ASSERT_NE(fill, log.end());
  EXPECT_NE(std::find(fill, log.end(), "foreground(0000ff)"), log.end());
  EXPECT_NE(std::find(fill, log.end(), "lineWidth(3)"), log.end());
  EXPECT_EQ(rzForeground(-1), 0x0000FF);
}

TEST_F(PlayerPrimitives, PolygonSetWithAHole) {
  startPixels();
  CgmAttributes& a = cgmAttributes;
  a.interiorStyle = 1;
  a.edgeVisibility = 1;
  CgmPoint pts[8] = {{10, 10}, {90, 10}, {90, 90}, {10, 90},
                     {30, 30}, {70, 30}, {70, 70}, {30, 70}};
  // A 3 is a visible edge (1) that also ends a contour (2), so the eight points form two squares.
  const int16_t flags[8] = {1, 1, 1, 3, 1, 1, 1, 3};
  cgmDrawPolygonSet(1, 8, pts, flags);
  const Calls d = drawing();
  ASSERT_EQ(d.size(), 3u);
  // The fill is one path in which both squares return to their first point, 5 + 5 = 10 points. Its
  // closing edge from 30,30 to 10,10 runs back over the joining one and encloses nothing.
  EXPECT_EQ(d[0], "poly(0,10:10,10 90,10 90,90 10,90 10,10 30,30 70,30 70,70 30,70 30,30)");
  // The edges are drawn contour by contour, so the line that joins the two squares in the fill
  // does not appear.
  EXPECT_EQ(d[1], "poly(2,4:10,10 90,10 90,90 10,90)");
  EXPECT_EQ(d[2], "poly(2,4:30,30 70,30 70,70 30,70)");
}

TEST_F(PlayerPrimitives, PolygonSetEdgeFlags) {
  startPixels();
  CgmAttributes& a = cgmAttributes;
  a.interiorStyle = 0;
  a.edgeVisibility = 1;
  struct Case {
    const char* what;
    // A flag belongs to the edge from its point to the next, and for the last point to the closing
    // edge. With {1, 0, 3} the edge from 80,10 to 10,80 is hidden, and the two visible ones are
    // joined across the start: 10,80 10,10 80,10. A closed outline appears when no edge is hidden.
    int16_t flags[3];
    Calls edges;
  } cases[] = {
      {"second edge hidden", {1, 0, 3}, {"poly(1,3:10,80 10,10 80,10)"}},
      {"all visible", {1, 1, 3}, {"poly(2,3:10,10 80,10 10,80)"}},
      {"closing edge hidden", {1, 1, 2}, {"poly(1,3:10,10 80,10 10,80)"}},
      {"only the middle edge", {0, 1, 2}, {"poly(1,2:80,10 10,80)"}},
      {"none", {0, 0, 2}, {}},
      {"last point closes like its flag", {1, 1, 1}, {"poly(2,3:10,10 80,10 10,80)"}},
  };
  for (const Case& c : cases) {
    rec.clear();
    CgmPoint pts[3] = {{10, 10}, {80, 10}, {10, 80}};
    cgmDrawPolygonSet(1, 3, pts, c.flags);
    EXPECT_EQ(drawing(), c.edges) << c.what;
  }
  rec.clear();
  CgmPoint incr[3] = {{10, 10}, {70, 0}, {-70, 70}};
  const int16_t flags[3] = {1, 1, 3};
  // A first argument of 0 makes the points steps from the one before: 10,10, then 80,10, then
  // 10,80. The flags work as before.
  cgmDrawPolygonSet(0, 3, incr, flags);
  EXPECT_EQ(drawing(), Calls{"poly(2,3:10,10 80,10 10,80)"});
}

// Cells A B in row 0 and C D in row 1, red values 1 to 4; the image read
// bottom row first.
TEST_F(PlayerPrimitives, CellArrayPlacements) {
  startPixels();
  const CgmColour cells[4] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  struct Case {
    const char* what;
    // P is the corner where cell A lies, R the end of the first row and Q the corner opposite P.
    // With R left and Q above, A sits at the bottom right, so the bottom row reads B A and the one
    // above D C, giving BADC.
    CgmPoint p, r, q;
    int iw, ih;
    const char* image;
  } cases[] = {
      {"R right, Q above", {0, 0}, {100, 0}, {100, 50}, 2, 2, "ABCD"},
      {"R left, Q above", {100, 0}, {0, 0}, {0, 50}, 2, 2, "BADC"},
      {"R right, Q below", {0, 50}, {100, 50}, {100, 0}, 2, 2, "CDAB"},
      {"R left, Q below", {100, 50}, {0, 50}, {0, 0}, 2, 2, "DCBA"},
      {"R above, Q right", {0, 0}, {0, 50}, {100, 50}, 2, 2, "ACBD"},
      {"R above, Q left", {100, 0}, {100, 50}, {0, 50}, 2, 2, "CADB"},
      {"R below, Q right", {0, 50}, {0, 0}, {100, 0}, 2, 2, "BDAC"},
      {"R below, Q left", {100, 50}, {100, 0}, {0, 0}, 2, 2, "DBCA"},
  };
  for (const Case& c : cases) {
    rec.clear();
    // The call takes P, Q, R, while the table lists P, R, Q.
    cgmDrawCellArray(c.p, c.q, c.r, 2, 2, 8, cells);
    // The corner pixels count on both sides, so 0 to 100 is 101 pixels wide and 0 to 50 is 51
    // high. The rectangle is the same in the eight placements; just the order of the cells
    // differs.
    EXPECT_EQ(calls("putImageRectRGB"), Calls{"putImageRectRGB(2,2,0,0,101,51,0,1,0,1)"}) << c.what;
    std::string image;
    for (unsigned char v : rec.lastImage.r)
      image += (char)('A' + v - 1);
    EXPECT_EQ(image, c.image) << c.what;
  }
}

TEST_F(PlayerPrimitives, CellArrayOfOneRowAndRefusedSizes) {
  startPixels();
  const CgmColour cells[2] = {{255, 0, 0}, {0, 0, 255}};
  cgmDrawCellArray({0, 0}, {100, 50}, {100, 0}, 2, 1, 8, cells);
  EXPECT_EQ(calls("putImageRectRGB"), Calls{"putImageRectRGB(2,1,0,0,101,51,0,1,0,0)"});
  EXPECT_EQ(rec.lastImage.r, (std::vector<unsigned char>{255, 0}));
  EXPECT_EQ(rec.lastImage.b, (std::vector<unsigned char>{0, 255}));
  // Direct colours are scaled by the colour value extent.
  rec.clear();
  // Components are scaled to 8 bits and truncated: 1023 * 255 / 1023 = 255, and 511 * 255 / 1023 =
  // 127.4 becomes 127.
  cgmPlayer.colourValueMax = {1023, 1023, 1023};
  const CgmColour wide[1] = {{1023, 511, 0}};
  cgmDrawCellArray({0, 0}, {10, 10}, {10, 0}, 1, 1, 16, wide);
  EXPECT_EQ(rec.lastImage.r, std::vector<unsigned char>{255});
  EXPECT_EQ(rec.lastImage.g, std::vector<unsigned char>{127});
  // Besides zero and negative counts, the products must be checked in more than 32 bits: 65536 *
  // 65536 is 2^32, which would wrap to 0. The refusal has to come before the cells are read, as
  // the array passed holds two.
  struct Refused {
    int32_t nx, ny;
  } refused[] = {{0, 1}, {1, -1}, {65536, 65536}, {INT32_MAX, 2}};
  for (const Refused& r : refused) {
    rec.clear();
    cgmDrawCellArray({0, 0}, {10, 10}, {10, 0}, r.nx, r.ny, 8, cells);
    EXPECT_TRUE(drawing().empty()) << r.nx << "x" << r.ny;
  }
  rec.clear();
  cgmDrawCellArray({300, 300}, {310, 310}, {310, 300}, 1, 1, 8, cells);
  EXPECT_TRUE(drawing().empty()) << "outside the visible box";
}

TEST_F(PlayerPrimitives, GeneralisedPrimitivesOtherThanTracesDrawNothing) {
  startPixels();
  const CgmPoint pts[4] = {{0, 0}, {0, 10}, {1, 0}, {10, 0}};
  // Unsupported ids, positive or negative, are passed over without drawing, even with points and a
  // data string supplied.
  for (int32_t id : {0, 7, -1, -3, -6})
    cgmDrawGdp(id, pts, 4, "1 2 3");
  EXPECT_TRUE(drawing().empty());
}

} // namespace
