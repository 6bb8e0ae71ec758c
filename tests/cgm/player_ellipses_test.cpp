// Elliptical arcs, closed arcs and ellipses drawn on a memory RGB canvas,
// judged by a rasterisation of the tests' own: the curve centre + cos t d1 +
// sin t d2 of the two conjugate diameters, walked from the start vector's
// parameter to the end vector's in increasing t (from d1 towards d2, so the
// diameters' order gives the direction), found by solving for the vectors
// in the diameters' basis. Ink must lie within a pixel of that curve (or,
// filled, of that region's edge) and the curve must be inked within a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cgm/player/player_internal.h"
#include "cgm/player/player_state.h"
#include "graphics/rz.h"

namespace {

constexpr int W = 200, H = 200;
constexpr double kTwoPi = 6.283185307179586;

struct Vec {
  double x, y;
};

// The judge's curve: dense points of the arc from the start vector to the
// end vector, and the polygon of the closed forms.
struct Judge {
  Vec c, d1, d2;
  // The parameter t of the curve's point in the direction of v.
  double paramOf(Vec v) const {
    const double det = d1.x * d2.y - d1.y * d2.x;
    const double alpha = (v.x * d2.y - v.y * d2.x) / det, beta = (d1.x * v.y - d1.y * v.x) / det;
    return std::atan2(beta, alpha);
  }
  Vec at(double t) const {
    return {c.x + std::cos(t) * d1.x + std::sin(t) * d2.x,
            c.y + std::cos(t) * d1.y + std::sin(t) * d2.y};
  }
  std::vector<Vec> arc(Vec start, Vec end, int n = 4000) const {
    const double t1 = paramOf(start);
    double span = std::fmod(paramOf(end) - t1 + 2 * kTwoPi, kTwoPi);
    if (span < 1e-12) span = kTwoPi;
    std::vector<Vec> out;
    for (int i = 0; i <= n; ++i)
      out.push_back(at(t1 + span * i / n));
    return out;
  }
};

struct Canvas {
  std::vector<unsigned char> r = std::vector<unsigned char>(W * H, 255), g = r, b = r;
  RzCanvas* canvas = nullptr;
  Canvas() {
    char data[200];
    std::snprintf(data, sizeof data, "%dx%d %p %p %p", W, H, (void*)r.data(), (void*)g.data(),
                  (void*)b.data());
    canvas = rzCreateCanvas(rzContextImageRGB(), data);
    EXPECT_NE(canvas, nullptr);
    rzActivate(canvas);
    EXPECT_EQ(cgmPlayerStart(0, W, 0, H, 1), 0);
    // One VDC unit a pixel.
    EXPECT_EQ(cgmSetVdcExtent({0, 0}, {W, H}), 0);
  }
  ~Canvas() {
    cgmPlayerStop();
    rzKillCanvas(canvas);
    rzActivate(nullptr);
  }
  // Canvas y grows upwards, as the planes' rows do.
  bool ink(int x, int y) const {
    return x >= 0 && y >= 0 && x < W && y < H && r[std::size_t(y * W + x)] < 128;
  }
};

int px(double v) {
  return int(std::floor(v + 0.5));
}

// A grid of the pixels within one pixel of the points.
std::vector<char> near(const std::vector<Vec>& pts) {
  std::vector<char> grid(W * H, 0);
  for (Vec p : pts)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = px(p.x) + dx, y = px(p.y) + dy;
        if (x >= 0 && y >= 0 && x < W && y < H) grid[std::size_t(y * W + x)] = 1;
      }
  return grid;
}

// Open curves: every inked pixel within a pixel of the curve, every point
// of the curve inked within a pixel.
void expectCurve(const Canvas& cv, const std::vector<Vec>& curve, const std::string& what) {
  const std::vector<char> band = near(curve);
  int inked = 0, stray = 0, missed = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (cv.ink(x, y)) {
        inked++;
        if (!band[std::size_t(y * W + x)]) stray++;
      }
  for (Vec p : curve) {
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
      for (int dx = -1; dx <= 1 && !found; ++dx)
        found = cv.ink(px(p.x) + dx, px(p.y) + dy);
    if (!found) missed++;
  }
  EXPECT_GT(inked, 20) << what;
  EXPECT_EQ(stray, 0) << what << ": ink away from the curve";
  EXPECT_EQ(missed, 0) << what << ": curve points without ink";
}

// The even-odd rule over a row: the crossings of the polygon's edges with
// the row, sorted, so that a pixel is inside when an odd number of them lie
// to its right. The same test a point-in-polygon walk makes, a row at a time.
std::vector<double> rowCrossings(const std::vector<Vec>& poly, double y) {
  std::vector<double> xs;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > y) != (poly[j].y > y))
      xs.push_back((poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x);
  std::sort(xs.begin(), xs.end());
  return xs;
}

bool insideRow(const std::vector<double>& xs, double x) {
  const auto right = xs.end() - std::upper_bound(xs.begin(), xs.end(), x);
  return right % 2 == 1;
}

// Distance from (x, y) to the closed polygon's edge.
double edgeDistance(const std::vector<Vec>& poly, double x, double y) {
  double best = 1e300;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const double ex = poly[i].x - poly[j].x, ey = poly[i].y - poly[j].y;
    const double len2 = ex * ex + ey * ey;
    double u = len2 > 0 ? ((x - poly[j].x) * ex + (y - poly[j].y) * ey) / len2 : 0.0;
    u = u < 0 ? 0 : u > 1 ? 1 : u;
    best = std::fmin(best, std::hypot(x - poly[j].x - u * ex, y - poly[j].y - u * ey));
  }
  return best;
}

// Filled regions: a pixel may differ from the judge's region only within a
// pixel of the region's edge.
void expectRegion(const Canvas& cv, const std::vector<Vec>& poly, const std::string& what) {
  int inside = 0, wrong = 0;
  for (int y = 0; y < H; ++y) {
    const std::vector<double> xs = rowCrossings(poly, y);
    for (int x = 0; x < W; ++x) {
      const bool in = insideRow(xs, x);
      inside += in;
      if (cv.ink(x, y) != in && edgeDistance(poly, x, y) > 1.5) wrong++;
    }
  }
  EXPECT_GT(inside, 60) << what;
  EXPECT_EQ(wrong, 0) << what << ": pixels on the wrong side, away from the edge";
}

struct ArcCase {
  const char* what;
  Vec d1, d2, start, end;
};

const ArcCase kArcs[] = {
    {"perpendicular, counter-clockwise, a quarter", {60, 0}, {0, 30}, {1, 0}, {0, 1}},
    {"perpendicular, clockwise: three quarters", {60, 0}, {0, -30}, {1, 0}, {0, 1}},
    {"perpendicular, clockwise, a quarter", {60, 0}, {0, -30}, {0, 1}, {1, 0}},
    {"first diameter vertical, clockwise", {0, 50}, {40, 0}, {-1, 1}, {1, -0.2}},
    {"first diameter shorter, counter-clockwise", {0, 30}, {-60, 0}, {1, 1}, {-1, -0.5}},
    {"skewed, counter-clockwise", {60, 0}, {30, 40}, {1, -1}, {-1, 0.3}},
    {"skewed, clockwise", {50, 20}, {-10, -45}, {0, 1}, {1, 0.1}},
    {"skewed, clockwise across the first diameter", {50, 20}, {-10, -45}, {1, -1}, {0.2, 1}},
    {"skewed, diameters of equal length", {50, 0}, {30, 40}, {-1, 0.5}, {0.5, -1}},
    {"rotated, clockwise, nearly a whole turn", {42, 42}, {20, -20}, {1, 0.9}, {1, 1.1}},
    {"rotated, clockwise, a short arc", {42, 42}, {20, -20}, {1, 1.3}, {1, 0.4}},
};

TEST(PlayerEllipses, OpenArcsFollowTheDiametersInBothDirections) {
  for (const ArcCase& k : kArcs) {
    Canvas cv;
    const Judge j{{100, 100}, k.d1, k.d2};
    cgmDrawEllipArc({100, 100}, {100 + k.d1.x, 100 + k.d1.y}, {100 + k.d2.x, 100 + k.d2.y},
                    k.start.x, k.start.y, k.end.x, k.end.y);
    expectCurve(cv, j.arc(k.start, k.end), k.what);
  }
}

TEST(PlayerEllipses, PiesAndChordsFillTheRegionTheDiametersGive) {
  for (const ArcCase& k : kArcs) {
    for (int16_t close : {int16_t(0), int16_t(1)}) {
      const std::string what = std::string(k.what) + (close == 0 ? ", pie" : ", chord");
      Canvas cv;
      cgmAttributes.interiorStyle = 1;
      const Judge j{{100, 100}, k.d1, k.d2};
      cgmDrawEllipArcClose({100, 100}, {100 + k.d1.x, 100 + k.d1.y}, {100 + k.d2.x, 100 + k.d2.y},
                           k.start.x, k.start.y, k.end.x, k.end.y, close);
      std::vector<Vec> poly = j.arc(k.start, k.end);
      if (close == 0) poly.insert(poly.begin(), Vec{100, 100});
      expectRegion(cv, poly, what);
    }
  }
}

TEST(PlayerEllipses, EllipsesAreTheCurveTheDiametersSpan) {
  for (const ArcCase& k : kArcs) {
    const Judge j{{100, 100}, k.d1, k.d2};
    const std::vector<Vec> whole = j.arc({1, 0}, {1, 0});
    {
      Canvas cv; // hollow: the outline in the fill colour
      cgmDrawEllipse({100, 100}, {100 + k.d1.x, 100 + k.d1.y}, {100 + k.d2.x, 100 + k.d2.y});
      expectCurve(cv, whole, std::string(k.what) + ", ellipse outline");
    }
    Canvas cv;
    cgmAttributes.interiorStyle = 1;
    cgmDrawEllipse({100, 100}, {100 + k.d1.x, 100 + k.d1.y}, {100 + k.d2.x, 100 + k.d2.y});
    expectRegion(cv, whole, std::string(k.what) + ", filled ellipse");
  }
}

TEST(PlayerEllipses, DiametersAlongOneLineSpanNoEllipse) {
  Canvas cv;
  cgmAttributes.interiorStyle = 1;
  cgmDrawEllipse({100, 100}, {160, 100}, {130, 100});
  cgmDrawEllipArc({100, 100}, {160, 130}, {40, 70}, 1, 0, 0, 1);
  cgmDrawEllipArcClose({100, 100}, {100, 160}, {100, 70}, 1, 0, 0, 1, 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      ASSERT_FALSE(cv.ink(x, y)) << x << "," << y;
}

} // namespace
