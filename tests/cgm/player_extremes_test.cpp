// Extreme values from a metafile reaching the player's drawing functions on
// a real memory RGB canvas: coordinates, sizes and widths far beyond the
// canvas must draw quickly, stay inside the planes and leave the canvas in
// a sane state. One row per kind of value.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

#include "cgm/player/player_internal.h"
#include "cgm/player/trace_state.h"
#include "graphics/rz.h"

namespace {

// The viewport and the VDC extent are both set to these sizes, so one VDC unit is one pixel and
// (32, 24) is the middle of the canvas.
constexpr int W = 64, H = 48;
const double kBig = 1e300;

struct Row {
  const char* what;
  std::function<void()> draw;
  bool paints; // ink reaches the canvas, or none does
};

TEST(PlayerExtremes, HugeValuesDrawQuicklyInsideThePlanes) {
  // The canvas gets the addresses of these planes as text, so the vectors must not be reallocated
  // and must outlive it; between rows they are refilled in place.
  std::vector<unsigned char> r(W * H), g(W * H), b(W * H);
  char data[200];
  std::snprintf(data, sizeof data, "%dx%d %p %p %p", W, H, (void*)r.data(), (void*)g.data(),
                (void*)b.data());
  RzCanvas* canvas = rzCreateCanvas(rzContextImageRGB(), data);
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(rzActivate(canvas), 0);
  ASSERT_EQ(cgmPlayerStart(0, W, 0, H, 1), 0);
  ASSERT_EQ(cgmSetVdcExtent({0, 0}, {W, H}), 0);
  CgmAttributes& a = cgmAttributes;
  const CgmColour cell[1] = {{0, 0, 0}};
  // The rows share one canvas and one set of attributes and run in this order, so a value left
  // behind by a row reaches the rows after it.
  const Row rows[] = {
      {"polyline across +-1e300",
       [] {
         CgmPoint p[2] = {{-kBig, -kBig}, {kBig, kBig}};
         cgmDrawPolyline(2, p);
       },
       true},
      {"incremental polyline overflowing to infinity",
       [] {
         // Increments add up: x goes 0, 1.7e308, then 3.4e308, which is above the largest double
         // (about 1.8e308) and becomes infinity. The row expects no ink at all, not even from the
         // finite first segment along y = 0.
         CgmPoint p[3] = {{0, 0}, {1.7e308, 0}, {1.7e308, 0}};
         cgmDrawIncrPolyline(3, p);
       },
       false},
      {"filled polygon of huge corners",
       [&] {
         a.interiorStyle = 1;
         CgmPoint p[3] = {{-kBig, -kBig}, {kBig, -kBig}, {0, kBig}};
         cgmDrawPolygon(3, p);
       },
       true},
      {"circle of radius 1e300",
       [&] {
         a.interiorStyle = 1;
         cgmDrawCircle({32, 24}, kBig);
       },
       true},
      {"ellipse of huge diameters",
       [&] {
         a.interiorStyle = 1;
         // The squares of these distances from the centre are near 1e300 and still finite; in the
         // next row 1e300 squared is infinite, and no ink is expected.
         cgmDrawEllipse({32, 24}, {1e150, 24}, {32, 1e150});
       },
       true},
      {"ellipse whose axis lengths overflow",
       [&] {
         a.interiorStyle = 1;
         cgmDrawEllipse({32, 24}, {kBig, 24}, {32, kBig});
       },
       false},
      {"arc through huge points: its segments miss the canvas",
       [] {
         cgmDrawArc3Pt({-kBig, 0}, {0, kBig}, {kBig, 0});
       },
       false},
      {"cell array over +-1e300",
       [cell] {
         cgmDrawCellArray({-kBig, -kBig}, {kBig, kBig}, {kBig, -kBig}, 1, 1, 8, cell);
       },
       true},
      {"line width 1e30 VDC",
       [&] {
         cgmPlayer.lineWidthMode = 0;
         a.lineWidth = 1e30;
         CgmPoint p[2] = {{0, 24}, {64, 24}};
         cgmDrawPolyline(2, p);
         // Put back to a width of 1 in the other mode, or the rows below would inherit a line of
         // 1e30 units.
         cgmPlayer.lineWidthMode = 1;
         a.lineWidth = 1;
       },
       true},
      {"marker size 1e30 VDC",
       [&] {
         cgmPlayer.markerSizeMode = 0;
         a.markerSize = 1e30;
         a.markerType = 4;
         CgmPoint p[1] = {{32, 24}};
         cgmDrawPolymarker(1, p);
       },
       true},
      {"text of height 1e30 far away",
       [&] {
         a.charHeight = 1e30;
         cgmDrawText(0, "x", {kBig, kBig});
       },
       false},
      {"trace axis at 1e300",
       [] {
         const CgmPoint h[4] = {{kBig, 0}, {0, 1}, {1, 0}, {1, 0}};
         cgmTraceHeader(h, 4, "1 1 1 0 1 -1 17 6 3 -1 1 0 0 0 0");
         cgmTraceSamples("1 1 1 1 1 1");
       },
       false},
  };
  for (const Row& row : rows) {
    // White planes and a black foreground give each row a fresh start, so the ink counted below is
    // its own.
    std::fill(r.begin(), r.end(), 255);
    std::fill(g.begin(), g.end(), 255);
    std::fill(b.begin(), b.end(), 255);
    rzForeground(0);
    const auto t0 = std::chrono::steady_clock::now();
    row.draw();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(seconds, 5.0) << row.what << ": no loop over the values' range";
    int ink = 0;
    for (int i = 0; i < W * H; i++)
      ink += r[i] != 255 || g[i] != 255 || b[i] != 255;
    if (row.paints)
      EXPECT_GT(ink, 0) << row.what;
    else
      EXPECT_EQ(ink, 0) << row.what;
  }
  // The player is stopped while its canvas is still active, and the canvas goes before the planes
  // it draws into.
  cgmPlayerStop();
  rzKillCanvas(canvas);
  rzActivate(nullptr);
  cgmTraceReset();
}

} // namespace
