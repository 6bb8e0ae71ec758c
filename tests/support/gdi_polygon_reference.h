// A plain reference for polygon fills and 1-pixel lines, worked out in
// exact integers pixel by pixel, shared by the polygon tests and the
// polygon fuzz target: a pixel is inside when its centre is (its own point
// under a 1-pixel outline), an edge through it counts for the pixel on its
// right and a vertex row for the edge below it.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/gdi.h"

namespace gdiref {

inline long long ceilDiv(__int128 n, long long d) { // d > 0
  __int128 q = n / d;
  if (q * d < n) ++q;
  return static_cast<long long>(q);
}

// A crossing of row y: the first pixel whose centre is at or right of it,
// and +1 for an edge going down, -1 going up.
struct Crossing {
  long long pixel;
  int dir;
};

// atPoints: under a 1-pixel outline a pixel is inside when its own point
// is, the crossing taken on row y itself.
inline std::vector<Crossing> crossings(const std::vector<POINT>& pts, int y,
                                       bool atPoints = false) {
  std::vector<Crossing> out;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    POINT a = pts[i], b = pts[(i + 1) % pts.size()];
    int dir = 1;
    if (a.y == b.y) continue;
    if (a.y > b.y) {
      std::swap(a, b);
      dir = -1;
    }
    // Rows whose centre y + 1/2 lies in [a.y, b.y).
    if (y < a.y || y >= b.y) continue;
    const long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
    if (atPoints) {
      // X on row y, times dy.
      const __int128 n = static_cast<__int128>(a.x) * dy + static_cast<__int128>(y - a.y) * dx;
      out.push_back(Crossing{ceilDiv(n, dy), dir});
      continue;
    }
    // X - 1/2 at the row centre, times 2 * dy.
    const __int128 n =
        static_cast<__int128>(2LL * a.x - 1) * dy + static_cast<__int128>(2LL * (y - a.y) + 1) * dx;
    out.push_back(Crossing{ceilDiv(n, 2 * dy), dir});
  }
  return out;
}

// Whether pixel (x, y) is filled: the crossings at or left of its centre.
inline bool inside(const std::vector<Crossing>& row, int x, bool winding) {
  int count = 0;
  for (const Crossing& c : row)
    if (c.pixel <= x) count += winding ? c.dir : 1;
  return winding ? count != 0 : count % 2 != 0;
}

// The pixels a 1-pixel line from a to b paints, the last point left out:
// along the major axis one a step, the minor coordinate the exact one
// rounded half down.
// Only the steps whose major coordinate falls inside a w x h bitmap are
// listed.
inline std::vector<POINT> linePixels(POINT a, POINT b, int w, int h) {
  std::vector<POINT> out;
  const long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
  const long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xmajor = adx >= ady;
  const long long major = xmajor ? adx : ady, delta = xmajor ? dy : dx;
  const long long a0 = xmajor ? a.x : a.y, m0 = xmajor ? a.y : a.x;
  const int step = (xmajor ? dx : dy) < 0 ? -1 : 1;
  const long long size = xmajor ? w : h;
  const long long from = std::max(0LL, step > 0 ? -a0 : a0 - size + 1);
  const long long to = std::min(major, step > 0 ? size - a0 : a0 + 1);
  for (long long i = from; i < to; ++i) {
    const long long m =
        ceilDiv(2 * (static_cast<__int128>(m0) * major + static_cast<__int128>(i) * delta) - major,
                2 * major);
    const long long p = a0 + i * step;
    out.push_back(xmajor ? POINT{static_cast<LONG>(p), static_cast<LONG>(m)}
                         : POINT{static_cast<LONG>(m), static_cast<LONG>(p)});
  }
  return out;
}

} // namespace gdiref
