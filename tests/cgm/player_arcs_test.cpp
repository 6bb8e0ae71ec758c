// Circles, arcs and ellipses of the player on a recording canvas: vertex
// counts, where arcs start and end, pies and chords, and the degenerate
// cases (collinear points, zero diameters).
#include <cmath>

#include "player_fixture.h"

namespace {

using PlayerArcs = PlayerOnRecording;
using Calls = std::vector<std::string>;

// Ends in canvas pixels. In the case tables below, first is compared by x1, y1 and last by x2, y2;
// the zeros in the other halves are fillers.
struct Line {
  int x1, y1, x2, y2;
};

// Line pieces in order; a piece whose ends meet on one pixel is drawn as
// that pixel.
std::vector<Line> linesOf(const Calls& calls) {
  std::vector<Line> out;
  for (const std::string& c : calls) {
    Line l;
    long colour;
    // sscanf must fill all four numbers to count as a line; poly calls match neither pattern and
    // are left out, so fills do not disturb the piece counts.
    if (std::sscanf(c.c_str(), "line(%d,%d,%d,%d)", &l.x1, &l.y1, &l.x2, &l.y2) == 4) {
      out.push_back(l);
    } else if (std::sscanf(c.c_str(), "pixel(%d,%d,%lx)", &l.x1, &l.y1, &colour) == 3) {
      l.x2 = l.x1, l.y2 = l.y1;
      out.push_back(l);
    }
  }
  return out;
}

// Ten pixels a VDC unit: extent 0..20 on a 200 x 200 viewport.
void tenToOne() {
  // An ASSERT in a helper returns from the helper alone; the calling test records the failure and
  // goes on.
  ASSERT_EQ(cgmSetVdcExtent({0, 0}, {20, 20}), 0);
}

// Vertices 0 to 32 lie 360 / 32 = 11.25 degrees apart, so vertex 8 is at 90 degrees, (100, 150),
// and vertex 32 is back at the start. Vertex 33 repeats that point once more.
TEST_F(PlayerArcs, CircleIsThirtyFourVertices) {
  startPixels();
  cgmDrawCircle({100, 100}, 50); // hollow: its outline in the fill colour
  const Calls d = drawing();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].substr(0, 7), "poly(2,");
  EXPECT_EQ(polyCount(d[0]), 34);
  EXPECT_EQ(polyVertex(d[0], 0), std::make_pair(150, 100));
  EXPECT_EQ(polyVertex(d[0], 8), std::make_pair(100, 150));
  EXPECT_EQ(polyVertex(d[0], 32), std::make_pair(150, 100));
  EXPECT_EQ(polyVertex(d[0], 33), std::make_pair(150, 100));
}

TEST_F(PlayerArcs, CircleInteriorAndEdge) {
  startPixels();
  CgmAttributes& a = cgmAttributes;
  a.interiorStyle = 4;
  cgmDrawCircle({100, 100}, 50);
  EXPECT_TRUE(drawing().empty()) << "empty interior, invisible edge";
  a.edgeVisibility = 1;
  a.edgeType = 2;
  a.edgeWidth = 2;
  cgmDrawCircle({100, 100}, 50);
  // The 34 vertices give 33 pieces; the one from vertex 32 to 33 and the closing chord have both
  // ends on (150, 100), so the count relies on linesOf taking pixels as pieces.
  const std::vector<Line> lines = linesOf(drawing());
  EXPECT_EQ(lines.size(), 34u) << "33 pieces and the chord";
  EXPECT_EQ(rzLineStyle(-1), 1) << "the edge takes the edge type";
  EXPECT_EQ(rzLineWidth(-1), 2);
  rec.clear();
  a.interiorStyle = 1;
  a.edgeVisibility = 0;
  // A negative radius still has to give one filled polygon.
  cgmDrawCircle({100, 100}, -50);
  const Calls d = drawing();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].substr(0, 7), "poly(0,");
  // The recording is not cleared here, so a count still at 1 means this circle added nothing.
  cgmDrawCircle({500, 500}, 50);
  EXPECT_EQ(drawing().size(), 1u) << "a circle outside the visible box";
}

// A half circle takes 180 / 11.25 = 16 pieces. Swapping the end points of the upper half must not
// change the result: it still runs from (150, 100) to (50, 100), in increasing angle. The right
// half starts at 270 degrees and passes through 0 to 90.
TEST_F(PlayerArcs, ThreePointArcs) {
  startPixels();
  struct Case {
    const char* what;
    CgmPoint s, m, e;
    Line first, last;
    bool upper; // else the right half
    size_t pieces;
  } cases[] = {
      {"upper half",
       {150, 100},
       {100, 150},
       {50, 100},
       {150, 100, 0, 0},
       {0, 0, 50, 100},
       true,
       16},
      {"upper half backwards",
       {50, 100},
       {100, 150},
       {150, 100},
       {150, 100, 0, 0},
       {0, 0, 50, 100},
       true,
       16},
      {"right half through 0",
       {100, 50},
       {150, 100},
       {100, 150},
       {100, 50, 0, 0},
       {0, 0, 100, 150},
       false,
       16},
  };
  for (const Case& c : cases) {
    rec.clear();
    cgmDrawArc3Pt(c.s, c.m, c.e);
    const std::vector<Line> lines = linesOf(drawing());
    ASSERT_EQ(lines.size(), c.pieces) << c.what;
    EXPECT_EQ(lines.front().x1, c.first.x1) << c.what;
    EXPECT_EQ(lines.front().y1, c.first.y1) << c.what;
    EXPECT_EQ(lines.back().x2, c.last.x2) << c.what;
    EXPECT_EQ(lines.back().y2, c.last.y2) << c.what;
    // The other half of the circle has the same ends and the same number of pieces, so only the
    // side on which the pieces lie shows that the arc passes through its middle point.
    for (const Line& l : lines) {
      if (c.upper)
        EXPECT_GE(l.y2, 100) << c.what;
      else
        EXPECT_GE(l.x2, 100) << c.what;
    }
  }
}

TEST_F(PlayerArcs, CollinearPointsDrawTheirTwoSegments) {
  startPixels();
  // No circle passes through three points on one line, so the expected drawing goes from the first
  // to the second and on to the third.
  cgmDrawArc3Pt({10, 10}, {20, 20}, {40, 40});
  EXPECT_EQ(drawing(), (Calls{"line(10,10,20,20)", "line(20,20,40,40)"}));
  rec.clear();
  // With three equal points both segments shrink to a point, yet two calls are still expected.
  cgmDrawArc3Pt({10, 10}, {10, 10}, {10, 10});
  EXPECT_EQ(drawing().size(), 2u);
}

TEST_F(PlayerArcs, ClosedThreePointArcs) {
  startPixels();
  cgmAttributes.interiorStyle = 1;
  // Sixteen pieces have 17 points; the pie puts the centre before them, making 18, while the chord
  // further down has the 17 alone.
  cgmDrawArc3PtClose({150, 100}, {100, 150}, {50, 100}, 0); // pie
  Calls d = drawing();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(polyVertex(d[0], 0), std::make_pair(100, 100));
  EXPECT_EQ(polyVertex(d[0], 1), std::make_pair(150, 100));
  EXPECT_EQ(polyCount(d[0]), 18);
  rec.clear();
  cgmDrawArc3PtClose({150, 100}, {100, 150}, {50, 100}, 1); // chord
  d = drawing();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(polyVertex(d[0], 0), std::make_pair(150, 100));
  EXPECT_EQ(polyCount(d[0]), 17);
  rec.clear();
  cgmAttributes.edgeVisibility = 1;
  cgmDrawArc3PtClose({150, 100}, {100, 150}, {50, 100}, 0);
  // The interior is still filled here, but its poly call is not counted by linesOf. The edge
  // starts and ends at the centre, x = 100.
  const std::vector<Line> lines = linesOf(drawing());
  ASSERT_EQ(lines.size(), 18u) << "radius, sixteen pieces, radius";
  EXPECT_EQ(lines.front().x1, 100);
  EXPECT_EQ(lines.back().x2, 100);
}

// The centre (10, 10) lands on pixel (100, 100) and the radius 5 becomes 50 pixels. The vectors
// give directions from the centre. In the second case the arc runs from 270 to 360 degrees, 90 /
// 11.25 = 8 pieces; the complement would need 24.
TEST_F(PlayerArcs, ArcsByCentre) {
  start(200, 200, 0, 200, 0, 200);
  tenToOne();
  struct Case {
    const char* what;
    double sdx, sdy, edx, edy;
    Line first, last;
    size_t pieces;
  } cases[] = {
      {"first quarter", 1, 0, 0, 1, {150, 100, 0, 0}, {0, 0, 100, 150}, 8},
      {"fourth quarter, not the complement", 0, -1, 1, 0, {100, 50, 0, 0}, {0, 0, 150, 100}, 8},
  };
  for (const Case& c : cases) {
    rec.clear();
    cgmDrawArcCtr({10, 10}, c.sdx, c.sdy, c.edx, c.edy, 5);
    const std::vector<Line> lines = linesOf(drawing());
    ASSERT_EQ(lines.size(), c.pieces) << c.what;
    EXPECT_EQ(lines.front().x1, c.first.x1) << c.what;
    EXPECT_EQ(lines.front().y1, c.first.y1) << c.what;
    EXPECT_EQ(lines.back().x2, c.last.x2) << c.what;
    EXPECT_EQ(lines.back().y2, c.last.y2) << c.what;
  }
  // Closed: hollow draws no fill; the edge is a pie.
  rec.clear();
  cgmAttributes.edgeVisibility = 1;
  cgmDrawArcCtrClose({10, 10}, 1, 0, 0, 1, 5, 0);
  // Eight pieces and two radii.
  EXPECT_EQ(linesOf(drawing()).size(), 10u);
  rec.clear();
  cgmAttributes.edgeVisibility = 0;
  cgmAttributes.interiorStyle = 1;
  cgmDrawArcCtrClose({10, 10}, 1, 0, 0, 1, 5, 1);
  const Calls d = drawing();
  ASSERT_EQ(d.size(), 1u);
  // Eight pieces have nine points, and a chord adds no centre.
  EXPECT_EQ(polyCount(d[0]), 9);
}

// An extent of 40 units on 200 pixels makes 5 pixels a unit, so the half-axes are 50 and 25
// pixels. In 64 steps vertex 16 is a quarter turn, (100, 125), and vertex 64 closes the curve on
// vertex 0.
TEST_F(PlayerArcs, EllipseIsSixtyFiveVertices) {
  start(200, 200, 0, 200, 0, 200);
  ASSERT_EQ(cgmSetVdcExtent({-20, -20}, {20, 20}), 0);
  cgmDrawEllipse({0, 0}, {10, 0}, {0, 5});
  const Calls d = drawing();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(polyCount(d[0]), 65);
  EXPECT_EQ(polyVertex(d[0], 0), std::make_pair(150, 100));
  EXPECT_EQ(polyVertex(d[0], 64), polyVertex(d[0], 0));
  EXPECT_EQ(polyVertex(d[0], 16), std::make_pair(100, 125));
}

TEST_F(PlayerArcs, HollowEllipseOutlinesInTheLineWidth) {
  startPixels();
  cgmAttributes.lineWidth = 3;
  // A stale width that differs from the attribute shows whether the outline sets its own width; -1
  // below reads the width back.
  rzLineWidth(7); // left by an earlier primitive
  cgmDrawEllipse({100, 100}, {150, 100}, {100, 120});
  EXPECT_EQ(rzLineWidth(-1), 3);
  ASSERT_EQ(drawing().size(), 1u);
  EXPECT_EQ(drawing()[0].substr(0, 7), "poly(2,");
}

TEST_F(PlayerArcs, EllipticalArcs) {
  start(200, 200, 0, 200, 0, 200);
  ASSERT_EQ(cgmSetVdcExtent({-20, -20}, {20, 20}), 0);
  cgmDrawEllipArc({0, 0}, {10, 0}, {0, 5}, 1, 1, 1, 1);
  EXPECT_EQ(linesOf(drawing()).size(), 64u) << "same vectors: the whole ellipse";
  rec.clear();
  // A quarter takes 64 pieces just as the whole ellipse does: the number of steps is fixed here,
  // whereas circular arcs above take pieces in proportion to their angle.
  cgmDrawEllipArc({0, 0}, {10, 0}, {0, 5}, 1, 0, 0, 1);
  const std::vector<Line> lines = linesOf(drawing());
  ASSERT_EQ(lines.size(), 64u);
  EXPECT_EQ(lines.front().x1, 150);
  EXPECT_EQ(lines.back().x2, 100);
  EXPECT_EQ(lines.back().y2, 125);
  rec.clear();
  cgmAttributes.interiorStyle = 1;
  cgmDrawEllipArcClose({0, 0}, {10, 0}, {0, 5}, 1, 0, 0, 1, 0);
  const Calls d = drawing();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(polyCount(d[0]), 66) << "centre, first point, 64 steps";
  EXPECT_EQ(polyVertex(d[0], 0), std::make_pair(100, 100));
}

TEST_F(PlayerArcs, EllipseBoxUsesTheFirstDiameterAlongX) {
  startPixels();
  // Rotated a quarter turn: the first diameter is vertical, yet the box is
  // +-10 in x and +-5 in y.
  cgmDrawEllipse({-8, 100}, {-8, 110}, {-3, 100});
  EXPECT_EQ(drawing().size(), 1u) << "box -18..2 touches the visible box";
  rec.clear();
  // In y the box takes the second diameter's length, 5, around -7, though it is the first diameter
  // that points along y.
  cgmDrawEllipse({100, -7}, {100, 3}, {105, -7});
  EXPECT_TRUE(drawing().empty()) << "box y -12..-2 lies below it";
}

// In turn: a first diameter of no length, a second of no length, the same for an open arc, and a
// coordinate that is not a number. The recording accumulates, so one check at the end covers the
// four calls.
TEST_F(PlayerArcs, DegenerateEllipsesDrawNothing) {
  startPixels();
  cgmDrawEllipse({50, 50}, {50, 50}, {60, 50});
  cgmDrawEllipse({50, 50}, {60, 50}, {50, 50});
  cgmDrawEllipArc({50, 50}, {60, 50}, {50, 50}, 1, 0, 0, 1);
  cgmDrawEllipse({50, 50}, {NAN, 50}, {50, 60});
  EXPECT_TRUE(drawing().empty());
}

TEST_F(PlayerArcs, AnglesAndCentres) {
  EXPECT_DOUBLE_EQ(cgmVectorAngle(0, 0, 0, 0), 0.0);
  // Components as small as 1e-10 count as zero, so the result is exactly 0 and not the angle of
  // the fourth-quadrant direction.
  EXPECT_DOUBLE_EQ(cgmVectorAngle(0, 0, 1e-10, -1e-10), 0.0);
  // The full turn added to negative angles is 6.2831862, not 2 * M_PI; they differ by about 9e-7,
  // far more than the tolerance of 1e-12, so the constant cannot be swapped for the exact one
  // here.
  EXPECT_NEAR(cgmVectorAngle(0, 0, 0, -1), 6.2831862 - M_PI / 2, 1e-12);
  EXPECT_NEAR(cgmVectorAngle(1, 1, 1, 2), M_PI / 2, 1e-12);
  CgmPoint z;
  ASSERT_TRUE(cgmCircleCentre({1, 0}, {0, 1}, {-1, 0}, &z));
  EXPECT_NEAR(z.x, 0, 1e-12);
  EXPECT_NEAR(z.y, 0, 1e-12);
  EXPECT_FALSE(cgmCircleCentre({0, 0}, {1, 1}, {2, 2}, &z));
  EXPECT_DOUBLE_EQ(cgmEllipseAngle(0, 10, 5), 0.0);
  // The result is atan2(a sin t, b cos t) for half-axes a and b: at 45 degrees with 10 and 5 that
  // is atan2(10, 5), about 1.107.
  EXPECT_NEAR(cgmEllipseAngle(M_PI / 4, 10, 5), std::atan2(10, 5), 1e-12);
  // For 5.0 radians atan2 gives about -1.424; a full turn is added, giving about 4.859, so the
  // result stays in the same turn as its argument.
  EXPECT_NEAR(cgmEllipseAngle(5.0, 10, 5),
              std::atan2(10 * std::sin(5.0), 5 * std::cos(5.0)) + 2 * M_PI, 1e-12);
}

} // namespace
