// The simulation entry points the core relies on: the thin line walk with
// its style pattern, library clipping of segments and boxes, the clip
// polygon, spans and marks, and bounded work for lines far off the canvas.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/simulation/simulation.h"
#include "recording_canvas.h"

using Log = std::vector<std::string>;
using Points = std::vector<std::pair<int, int>>;

namespace {
Points pixels(const RzRecorder& rec, long colour = -1) {
  Points out;
  for (const std::string& e : rec.calls("pixel")) {
    int x, y;
    long c;
    if (sscanf(e.c_str(), "pixel(%d,%d,%lx)", &x, &y, &c) == 3 && (colour < 0 || c == colour))
      out.emplace_back(x, y);
  }
  return out;
}
} // namespace

class SimCanvas : public RecordingCanvas {
protected:
  void SetUp() override { rec.config.width = 64, rec.config.height = 48; }
};

TEST_F(SimCanvas, ThinLinesVisitTheBresenhamPoints) {
  open();
  rzSimulate(RZ_SIM_LINE);
  rec.clear();
  rzLine(0, 0, 4, 2);
  EXPECT_EQ(pixels(rec), Points({{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
  rec.clear();
  rzLine(0, 0, 2, 4);
  EXPECT_EQ(pixels(rec), Points({{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}));
  rec.clear();
  rzLine(4, 2, 0, 0);
  EXPECT_EQ(pixels(rec).size(), 5u);
}

TEST_F(SimCanvas, DashedLinesFollowTheStylePattern) {
  open();
  rzSimulate(RZ_SIM_LINE);
  rzLineStyle(RZ_LINE_DASHED);
  rzBackground(0x00FF00);
  rec.clear();
  rzLine(0, 0, 20, 0);
  Points dashes;
  for (int x : {0, 6, 7, 8, 14, 15, 16})
    dashes.emplace_back(x, 0);
  EXPECT_EQ(pixels(rec), dashes);
  rzBackOpacity(RZ_OPAQUE);
  rec.clear();
  rzLine(0, 0, 20, 0);
  EXPECT_EQ(pixels(rec, 0x00FF00).size(), 21u - 7u); // the gaps in the background
}

TEST_F(SimCanvas, LinesFarOffTheCanvasTakeBoundedWork) {
  open();
  rzSimulate(RZ_SIM_LINE);
  rzLineStyle(RZ_LINE_DASHED);
  rec.clear();
  // Two billion steps long; only the columns of the canvas are walked, and
  // the style phase there is the one of the whole line.
  rzLine(-2000000000, 0, 2000000000, 0);
  const Points drawn = pixels(rec);
  ASSERT_FALSE(drawn.empty());
  EXPECT_LE(drawn.size(), 64u);
  for (const auto& p : drawn) {
    const long long i = (long long)p.first + 2000000000LL;
    EXPECT_TRUE((0x0707 >> ((16 - i % 16) % 16)) & 1) << p.first;
  }
  rec.clear();
  rzLine(-5, 1000, 5, 900000); // wholly above the canvas
  EXPECT_TRUE(pixels(rec).empty());
}

TEST_F(SimCanvas, ClipRectangleOfSegmentsAndBoxes) {
  open();
  rzClipArea(0, 99, 0, 99);
  rzSimulate(RZ_SIM_CLIPAREA);
  rzClip(RZ_CLIP_AREA);
  struct Case {
    int x1, y1, x2, y2;
    bool kept;
    std::vector<int> result;
  };
  record()->clipXmax = 99;
  record()->clipYmax = 99;
  const Case cases[] = {
      {-10, 50, 200, 50, true, {0, 50, 99, 50}},  {-10, -10, -5, 200, false, {}},
      {10, 10, 20, 20, true, {10, 10, 20, 20}},   {50, -50, 50, 150, true, {50, 0, 50, 99}},
      {-50, -50, 150, 150, true, {0, 0, 99, 99}},
  };
  for (const Case& c : cases) {
    int a = c.x1, b = c.y1, d = c.x2, e = c.y2;
    EXPECT_EQ(rzsimClipLineRect(&a, &b, &d, &e), c.kept ? 1 : 0);
    if (c.kept) {
      EXPECT_EQ(std::vector<int>({a, b, d, e}), c.result);
    }
  }
  record()->clipXmax = 100;
  int x0 = 100, x1 = 150, y0 = 0, y1 = 10;
  EXPECT_EQ(rzsimClipBoxRect(&x0, &x1, &y0, &y1), 1);
  EXPECT_EQ(std::vector<int>({x0, x1, y0, y1}), std::vector<int>({100, 100, 0, 10}));
  x0 = 101;
  x1 = 150;
  EXPECT_EQ(rzsimClipBoxRect(&x0, &x1, &y0, &y1), 0);
}

TEST_F(SimCanvas, ClipPolygonStoredClosedAndTested) {
  open();
  int square[10] = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
  rzsimPoly(3, square, 4);
  EXPECT_EQ(record()->sim->clipCount, 5);
  EXPECT_EQ(rzsimPointInClipPoly(5, 5), 1);
  EXPECT_EQ(rzsimPointInClipPoly(15, 5), 0);
  EXPECT_EQ(rzsimPointInClipPoly(5, 15), 0);
}

TEST_F(SimCanvas, FillSpansAgainstTheClipPolygon) {
  open();
  rzBegin(RZ_POLY_CLIP);
  rzVertex(0, 0);
  rzVertex(10, 0);
  rzVertex(10, 10);
  rzVertex(0, 10);
  rzEnd();
  rzSimulate(RZ_SIM_CLIPPOLY);
  rzClip(RZ_CLIP_POLYGON);
  rec.clear();
  rzBox(-5, 20, 5, 5);
  EXPECT_EQ(rec.calls("line"), Log({"line(0,5,10,5)"}));
}

TEST_F(SimCanvas, HatchedSpansOnATransparentCanvas) {
  open();
  rzSimulate(RZ_SIM_BOX);
  rzHatch(RZ_HATCH_VERTICAL);
  rec.clear();
  rzBox(0, 20, 2, 2);
  // Vertical hatch: x mod 8 = 3, each a single pixel through the pixel slot.
  EXPECT_EQ(pixels(rec), Points({{3, 2}, {11, 2}, {19, 2}}));
}

TEST_F(SimCanvas, MarksThroughTheCanvasSlots) {
  rec.config.keepDefault.set(3); // the library's mark
  open();
  rzHatch(RZ_HATCH_VERTICAL);
  rzMarkType(4);
  rec.clear();
  rzMark(50, 20);
  EXPECT_EQ(rec.log, Log({"interiorStyle(0)", "box(45,55,15,25)", "interiorStyle(1)"}));
  EXPECT_EQ(rzInteriorStyle(-1), 1);
  rzMarkType(1);
  rzLineWidth(3);
  rec.clear();
  rzMark(10, 10);
  EXPECT_EQ(rec.log, Log({"lineWidth(1)", "line(5,5,15,15)", "line(5,15,15,5)", "line(5,10,15,10)",
                          "line(10,5,10,15)", "lineWidth(3)"}));
  rzMarkType(5);
  rec.clear();
  rzMark(10, 10);
  EXPECT_EQ(rec.calls("poly"), Log({"poly(0,4:5,10 10,15 15,10 10,5)"}));
}

TEST_F(SimCanvas, WideSimulatedLinesAreFilledBands) {
  open();
  rzSimulate(RZ_SIM_LINE);
  rzLineWidth(2);
  rec.clear();
  rzLine(0, 10, 20, 10);
  // Spans go through the simulated line again, so they arrive as pixels.
  std::set<int> rows, columns;
  for (const auto& p : pixels(rec)) {
    rows.insert(p.second);
    columns.insert(p.first);
  }
  EXPECT_EQ(rows, std::set<int>({9, 10, 11}));
  EXPECT_EQ(*columns.begin(), 0);
  EXPECT_EQ(*columns.rbegin(), 20);
  EXPECT_EQ(rzLineWidth(-1), 2);
}

// Off the polygon's boundary the rule is the plain even-odd one; compare with
// an exact rational test over small random polygons.
TEST_F(SimCanvas, PointInClipPolygonAgreesWithEvenOddOffTheBoundary) {
  open();
  unsigned seed = 99;
  auto next = [&seed](int m) {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 16) % m);
  };
  for (int round = 0; round < 200; round++) {
    const int n = 3 + next(6);
    std::vector<int> pts(2 * n + 2);
    for (int i = 0; i < n; i++) {
      pts[2 * i] = next(21);
      pts[2 * i + 1] = next(21);
    }
    rzsimPoly(3, pts.data(), n);
    for (int y = -1; y <= 21; y++)
      for (int x = -1; x <= 21; x++) {
        // Exact even-odd with half-open rows; skip points on an edge.
        bool onEdge = false, inside = false;
        for (int i = 0; i < n; i++) {
          const long long x1 = pts[2 * i], y1 = pts[2 * i + 1];
          const long long x2 = pts[2 * ((i + 1) % n)], y2 = pts[2 * ((i + 1) % n) + 1];
          const long long cross = (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1);
          if (cross == 0 && std::min(x1, x2) <= x && x <= std::max(x1, x2) &&
              std::min(y1, y2) <= y && y <= std::max(y1, y2))
            onEdge = true;
          if ((y1 > y) != (y2 > y)) {
            // x of the crossing compared with x exactly: x1 + (y-y1)(x2-x1)/(y2-y1) < x
            const long long num = (y - y1) * (x2 - x1), den = y2 - y1;
            const bool left = den > 0 ? x1 * den + num < x * den : x1 * den + num > x * den;
            if (left) inside = !inside;
          }
        }
        if (onEdge) continue;
        // Crossings that round onto the point's own column are boundary cases too.
        bool nearEdge = false;
        for (int i = 0; i < n; i++) {
          const double x1 = pts[2 * i], y1 = pts[2 * i + 1];
          const double x2 = pts[2 * ((i + 1) % n)], y2 = pts[2 * ((i + 1) % n) + 1];
          if (y1 != y2 && std::min(y1, y2) <= y && y <= std::max(y1, y2)) {
            const double cx = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
            if (std::fabs(cx - x) <= 0.5) nearEdge = true;
          }
        }
        if (nearEdge) continue;
        ASSERT_EQ(rzsimPointInClipPoly(x, y), inside ? 1 : 0)
            << "round " << round << " point " << x << "," << y;
      }
  }
}

TEST_F(SimCanvas, PointInClipPolygonOnVerticesAndFlatEdges) {
  open();
  // A polygon with a flat bottom edge on row 0 and a vertex touching row 5.
  int pts[12] = {0, 0, 10, 0, 10, 10, 5, 5, 0, 10, 0, 0};
  rzsimPoly(3, pts, 5);
  struct Case {
    int x, y, inside;
  };
  const Case cases[] = {{5, 1, 1},  {5, 8, 0}, {1, 8, 1}, {9, 8, 1}, {12, 5, 0},
                        {-1, 5, 0}, {3, 5, 1}, {7, 5, 1}, {5, 0, 1}, {12, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(rzsimPointInClipPoly(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(RecordingCanvas, TextCutAtTheClipRectangle) {
  rec.config.width = 200;
  rec.config.height = 100;
  open();
  rzClipArea(50, 150, 0, 40);
  rzSimulate(RZ_SIM_CLIPAREA);
  rzClip(RZ_CLIP_AREA);
  rzTextAlignment(RZ_ALIGN_BOTTOM_LEFT);
  rec.clear();
  // 7 pixels a character: "ab" starts left of 50, "c" at 54.
  rzText(40, 10, "abcdef");
  EXPECT_EQ(rec.calls("text"), Log({"text(54,10,\"cdef\")"}));
  EXPECT_EQ(rzTextAlignment(-1), 7);
  rec.clear();
  rzText(60, 10, "abc"); // wholly inside: drawn as given
  EXPECT_EQ(rec.calls("text"), Log({"text(60,10,\"abc\")"}));
  rec.clear();
  rzText(60, 28, "abc"); // rows 28..41 reach one row above the clip
  EXPECT_TRUE(rec.calls("text").empty());
  rec.clear();
  rzText(140, 10, "abcdef"); // cut at the right: 140, 147 fit; 154 does not
  EXPECT_EQ(rec.calls("text"), Log({"text(140,10,\"a\")"}));
}

TEST_F(SimCanvas, SimulatedFillsUnderTheDevicesClipPolygon) {
  open();
  rzBegin(RZ_POLY_CLIP); // the device keeps this polygon; the library has none
  rzVertex(0, 0);
  rzVertex(10, 0);
  rzVertex(10, 10);
  rzEnd();
  rzSimulate(RZ_SIM_BOX);
  rzClip(RZ_CLIP_POLYGON);
  rec.clear();
  rzBox(2, 6, 3, 4);
  // The spans reach the driver, which clips them; the clip stays on.
  EXPECT_EQ(rec.log, Log({"line(2,3,6,3)", "line(2,4,6,4)"}));
  EXPECT_EQ(rzClip(-1), 2);
}
