// Simulated elliptic arcs and sectors. The outline is the one the midpoint
// ellipse walk produces (integer decisions at half-pixel midpoints), taken
// in closed form column by column and row by row so that only the columns
// and rows that can show are visited: an ellipse of any size costs no more
// than the visible part of the canvas.
#include <algorithm>
#include <cmath>

#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"

namespace {
using i128 = __int128;

double normalise(double angle) {
  const double q = angle / 360.0;
  if (q < 0)
    angle += (std::trunc(q) + 1) * 360.0;
  else
    angle -= std::trunc(q) * 360.0;
  return angle;
}

// The angular range as two boundary rays; ranges wider than half a turn are
// tested through their complement and the answer inverted.
struct Range {
  double d1x, d1y, d2x, d2y;
  bool inverted;
  bool belongs(double px, double py) const {
    const double c1 = d1x * py - d1y * px, c2 = d2x * py - d2y * px;
    const bool inside = c1 > 0 && c2 < 0;
    return inside != inverted || (c1 == 0 && c2 == 0);
  }
};

Range makeRange(const RzCanvasRecord* r, long long a, long long b, double a1, double a2) {
  a1 = normalise(a1);
  a2 = normalise(a2);
  const double e = normalise(a2 - a1);
  Range g{};
  g.inverted = e > 180 || a1 == a2;
  if (g.inverted) std::swap(a1, a2);
  const double k = 57.296;
  if (r->invertY) {
    g.d1x = a * cos(a2 / k);
    g.d1y = -b * sin(a2 / k);
    g.d2x = a * cos(a1 / k);
    g.d2y = -b * sin(a1 / k);
  } else {
    g.d1x = a * cos(a1 / k);
    g.d1y = b * sin(a1 / k);
    g.d2x = a * cos(a2 / k);
    g.d2y = b * sin(a2 / k);
  }
  return g;
}

// The walk along one quadrant with radius A on the stepping axis u and B on
// the other axis v (A <= B): G is four times the implicit function at
// doubled coordinates, so half-pixel midpoints stay integral.
struct Walk {
  long long A, B;
  i128 G(long long U, long long V) const {
    return (i128)B * B * U * U + (i128)A * A * V * V - (i128)4 * A * A * B * B;
  }
  // First region: the row the walk holds at column u.
  long long g(long long u) const {
    if (u == 0) return B; // the walk's start
    const double t = A > 0 ? 1.0 - (double)u * u / ((double)A * A) : 0.0;
    long long v = (long long)std::ceil(B * std::sqrt(std::max(0.0, t)) - 0.5);
    v = std::min(std::max(v, 0LL), B);
    while (v > 0 && G(2 * u, 2 * v - 1) >= 0)
      v--;
    while (v < B && G(2 * u, 2 * v + 1) < 0)
      v++;
    return v;
  }
  // Second region: the column the curve reaches at row v.
  long long h(long long v) const {
    const double t = B > 0 ? 1.0 - (double)v * v / ((double)B * B) : 0.0;
    long long u = (long long)std::floor(A * std::sqrt(std::max(0.0, t)) + 0.5);
    u = std::min(std::max(u, 0LL), A);
    while (u > 0 && G(2 * u - 1, 2 * v) > 0)
      u--;
    while (u < A && G(2 * u + 1, 2 * v) <= 0)
      u++;
    return u;
  }
  bool firstRegion(long long u) const {
    return (i128)2 * B * B * (u + 1) < (i128)A * A * (2 * g(u) - 1);
  }
  long long uEnd, vEnd;
  void split() {
    long long lo = 0, hi = A; // first column where the first region stops
    while (lo < hi) {
      const long long mid = lo + (hi - lo) / 2;
      if (firstRegion(mid))
        lo = mid + 1;
      else
        hi = mid;
    }
    uEnd = lo;
    vEnd = g(uEnd);
  }
  long long second(long long v) const { return std::max(uEnd, h(v)); }
};

// Offsets k >= first and <= last for which centre + k or centre - k lies
// in lo..hi, as at most two disjoint intervals.
int visibleOffsets(long long centre, long long lo, long long hi, long long first, long long last,
                   long long out[4]) {
  long long iv[2][2] = {{lo - centre, hi - centre}, {centre - hi, centre - lo}};
  int n = 0;
  for (auto& p : iv) {
    const long long s = std::max(p[0], first), e = std::min(p[1], last);
    if (s <= e) {
      out[2 * n] = s;
      out[2 * n + 1] = e;
      n++;
    }
  }
  if (n == 2) {
    if (out[2] < out[0]) {
      std::swap(out[0], out[2]);
      std::swap(out[1], out[3]);
    }
    if (out[2] <= out[1] + 1) {
      out[1] = std::max(out[1], out[3]);
      n = 1;
    }
  }
  return n;
}

struct Target {
  RzCanvasRecord* r;
  long long xc, yc;
  long long cx0, cx1, cy0, cy1; // columns and rows that can show
  bool polyHeld;
};

Target target(RzCanvasRecord* r, int xc, int yc) {
  Target t{r, xc, yc, 0, r->width - 1LL, 0, r->height - 1LL, false};
  if (r->clipMode == 1) {
    t.cx0 = std::max<long long>(t.cx0, r->clipXmin);
    t.cx1 = std::min<long long>(t.cx1, r->clipXmax);
    t.cy0 = std::max<long long>(t.cy0, r->clipYmin);
    t.cy1 = std::min<long long>(t.cy1, r->clipYmax);
  }
  t.polyHeld = (r->simFlags & RZ_SIM_CLIPPOLY) || r->table.poly == rzsimPoly;
  return t;
}

void plot(const Target& t, long long x, long long y, long colour) {
  if (x < t.cx0 || x > t.cx1 || y < t.cy0 || y > t.cy1) return;
  const int ix = (int)x, iy = (int)y;
  if (t.r->clipMode == 1 && !rzsimPointInClipRect(ix, iy)) return;
  // A clip polygon the device holds is applied by the device's pixel.
  if (t.r->clipMode == 2 && t.polyHeld && !rzsimClipAllows(ix, iy)) return;
  t.r->table.pixel(ix, iy, colour);
}

// Calls f(dx, dy) for every point of the outline, each exactly once, in
// offsets from the centre; only points on visible columns or rows.
template <class F> void outline(const Target& t, long long a, long long b, F f) {
  const bool mirrored = a >= b;
  Walk w{mirrored ? b : a, mirrored ? a : b, 0, 0};
  w.split();
  // Stepping axis of each region in canvas terms.
  const long long uc = mirrored ? t.yc : t.xc, vc = mirrored ? t.xc : t.yc;
  const long long ulo = mirrored ? t.cy0 : t.cx0, uhi = mirrored ? t.cy1 : t.cx1;
  const long long vlo = mirrored ? t.cx0 : t.cy0, vhi = mirrored ? t.cx1 : t.cy1;
  auto emit = [&](long long u, long long v) {
    const long long x = mirrored ? v : u, y = mirrored ? u : v;
    if (x == 0 && y == 0) {
      f(0, 0);
    } else if (x == 0) {
      f(0, y);
      f(0, -y);
    } else if (y == 0) {
      f(x, 0);
      f(-x, 0);
    } else {
      f(x, y);
      f(-x, y);
      f(x, -y);
      f(-x, -y);
    }
  };
  emit(0, w.B);
  long long iv[4];
  int n = visibleOffsets(uc, ulo, uhi, 1, w.uEnd, iv);
  for (int k = 0; k < n; k++)
    for (long long u = iv[2 * k]; u <= iv[2 * k + 1]; u++)
      emit(u, w.g(u));
  n = visibleOffsets(vc, vlo, vhi, 0, w.vEnd - 1, iv);
  for (int k = n - 1; k >= 0; k--)
    for (long long v = iv[2 * k + 1]; v >= iv[2 * k]; v--)
      emit(w.second(v), v);
}

// Half-width of the outline on row offset y (0 <= y <= b).
struct RowExtent {
  bool mirrored;
  Walk w;
  long long a, b;
  long long at(long long y) const {
    if (!mirrored) { // u = x, v = y
      if (y == w.B) {
        long long lo = 0, hi = w.uEnd; // widest column still on the top row
        while (lo < hi) {
          const long long mid = hi - (hi - lo) / 2;
          if (w.g(mid) >= y)
            lo = mid;
          else
            hi = mid - 1;
        }
        return lo;
      }
      if (y > w.vEnd) {
        long long lo = 1, hi = w.uEnd;
        while (lo < hi) {
          const long long mid = hi - (hi - lo) / 2;
          if (w.g(mid) >= y)
            lo = mid;
          else
            hi = mid - 1;
        }
        return lo;
      }
      if (y == w.vEnd) return w.uEnd;
      return w.second(y);
    }
    // u = y, v = x
    if (y == 0) return a;
    if (y <= w.uEnd) return w.g(y);
    long long lo = 0, hi = w.vEnd - 1, best = 0; // widest column whose row reaches y
    while (lo <= hi) {
      const long long mid = lo + (hi - lo) / 2;
      if (w.second(mid) >= y) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return best;
  }
};

// Columns px (offsets) of -e..e on row offset py inside the range, as at
// most two runs.
int rowRuns(const Range& g, long long py, long long e, long long out[4]) {
  // c1 = d1x*py - d1y*px > 0 and c2 = d2x*py - d2y*px < 0, linear in px.
  double lo = -1e300, hi = 1e300;
  auto bound = [&](double dx, double dy, bool positive) {
    const double c = dx * (double)py; // c - dy*px  (> 0 or < 0)
    if (dy == 0) {
      if (positive ? !(c > 0) : !(c < 0)) {
        lo = 1;
        hi = 0;
      }
      return;
    }
    const double t = c / dy;                 // c - dy*px = 0 at px = t
    const bool below = positive == (dy > 0); // the inequality holds for px < t
    if (below)
      hi = std::min(hi, std::ceil(t) - 1);
    else
      lo = std::max(lo, std::floor(t) + 1);
  };
  bound(g.d1x, g.d1y, true);
  bound(g.d2x, g.d2y, false);
  const double L = std::max(lo, (double)-e), H = std::min(hi, (double)e);
  int n = 0;
  if (!g.inverted) {
    if (L <= H) {
      out[0] = (long long)L;
      out[1] = (long long)H;
      n = 1;
    }
  } else if (L > H) {
    out[0] = -e;
    out[1] = e;
    n = 1;
  } else {
    if ((long long)L > -e) {
      out[2 * n] = -e;
      out[2 * n + 1] = (long long)L - 1;
      n++;
    }
    if ((long long)H < e) {
      out[2 * n] = (long long)H + 1;
      out[2 * n + 1] = e;
      n++;
    }
  }
  return n;
}
} // namespace

void rzsimArc(int xc, int yc, int w, int h, double angle1, double angle2) {
  RzSimulation* sim = rzsimCurrent();
  if (!sim || !sim->canvas) return;
  RzCanvasRecord* r = sim->canvas;
  const long long a = std::max(0, w / 2), b = std::max(0, h / 2);
  const Range g = makeRange(r, a, b, angle1, angle2);
  const long colour = r->foreground;
  const Target t = target(r, xc, yc);
  if (t.cx0 > t.cx1 || t.cy0 > t.cy1) return;
  outline(t, a, b, [&](long long dx, long long dy) {
    if (g.belongs((double)dx, (double)dy)) plot(t, t.xc + dx, t.yc + dy, colour);
  });
}

void rzsimSector(int xc, int yc, int w, int h, double angle1, double angle2) {
  RzSimulation* sim = rzsimCurrent();
  if (!sim || !sim->canvas) return;
  RzCanvasRecord* r = sim->canvas;
  const long long a = std::max(0, w / 2), b = std::max(0, h / 2);
  const Range g = makeRange(r, a, b, angle1, angle2);
  const long colour = r->foreground;
  rzsimPenBegin(sim);
  const Target t = target(r, xc, yc);
  const bool mirrored = a >= b;
  RowExtent ext{mirrored, Walk{mirrored ? b : a, mirrored ? a : b, 0, 0}, a, b};
  ext.w.split();
  auto span = [&](long long y, long long x1, long long x2) {
    if (x1 > x2) return;
    rzsimClippedSpan((int)(t.xc + x1), (int)(t.yc + y), (int)(t.xc + x2));
  };
  // Each row once, so xor modes paint every pixel of the sector once; the
  // centre column of the two apex rows goes through the pixel slot.
  auto fillRow = [&](long long dy) {
    const long long e = ext.at(dy < 0 ? -dy : dy);
    long long runs[4];
    int n = 0;
    if (dy == 0) {
      // The centre row: the centre, and each side whose direction belongs
      // to the range (a boundary ray along the row counts for its side).
      const double eps = 1e-6;
      runs[2 * n] = 0;
      runs[2 * n + 1] = 0;
      n++;
      if (e > 0 && (g.belongs(-1, eps) || g.belongs(-1, -eps))) runs[0] = -e;
      if (e > 0 && (g.belongs(1, eps) || g.belongs(1, -eps))) runs[1] = e;
    } else {
      n = rowRuns(g, dy, e, runs);
    }
    const bool apex = (dy == b || dy == -b) && dy != 0;
    for (int k = 0; k < n; k++) {
      if (apex && runs[2 * k] <= 0 && 0 <= runs[2 * k + 1]) {
        span(dy, runs[2 * k], -1);
        span(dy, 1, runs[2 * k + 1]);
      } else {
        span(dy, runs[2 * k], runs[2 * k + 1]);
      }
    }
    if (apex && g.belongs(0, (double)dy)) plot(t, t.xc, t.yc + dy, colour);
  };
  if (t.cx0 <= t.cx1 && t.cy0 <= t.cy1) {
    long long iv[4];
    const int n = visibleOffsets(t.yc, t.cy0, t.cy1, 1, b, iv);
    for (int k = 0; k < n; k++)
      for (long long y = iv[2 * k + 1]; y >= iv[2 * k]; y--) {
        if (t.yc + y >= t.cy0 && t.yc + y <= t.cy1) fillRow(y);
        if (t.yc - y >= t.cy0 && t.yc - y <= t.cy1) fillRow(-y);
      }
    if (t.yc >= t.cy0 && t.yc <= t.cy1) fillRow(0);
  }
  rzsimPenEnd(sim);
}
