// Clipping done by the library: points, segments, boxes and text against the
// clip rectangle of the current simulation's canvas, and segments against
// the simulation's clip polygon. All coordinates are device pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"
#include "graphics/text/text_anchor.h"

namespace {
RzCanvasRecord* canvas() {
  RzSimulation* s = rzsimCurrent();
  return s ? s->canvas : nullptr;
}
int roundHalfUp(double v) {
  double f = floor(v + 0.5);
  if (f > INT32_MAX) return INT32_MAX;
  if (f < INT32_MIN) return INT32_MIN;
  return (int)f;
}
// True when (x, y) lies on an edge of the simulation's clip polygon: such
// points bound the pieces of a clipped segment and are drawn with them.
bool onClipBoundary(const RzSimulation* s, int x, int y) {
  for (int i = 0; i + 1 < s->clipCount; i++) {
    const long long ax = s->clipX[i], ay = s->clipY[i], bx = s->clipX[i + 1], by = s->clipY[i + 1];
    if (x < std::min(ax, bx) || x > std::max(ax, bx) || y < std::min(ay, by) ||
        y > std::max(ay, by))
      continue;
    // Each product can reach 2^64: compare in 128 bits.
    if ((__int128)(bx - ax) * (y - ay) - (__int128)(by - ay) * (x - ax) == 0) return true;
  }
  return false;
}
// What the library has cut already is drawn with clipping off, on the record
// and in the driver, and the clip mode given back after it.
int clipOff(RzCanvasRecord* r) {
  const int mode = r->clipMode;
  r->clipMode = r->table.clip(0);
  return mode;
}
void clipBack(RzCanvasRecord* r, int mode) {
  r->clipMode = r->table.clip(mode);
}
} // namespace

int rzsimOnClipBoundary(int x, int y) {
  RzSimulation* s = rzsimCurrent();
  return s && s->clipCount >= 4 && onClipBoundary(s, x, y) ? 1 : 0;
}

int rzsimPointInClipRect(int x, int y) {
  RzCanvasRecord* r = canvas();
  if (!r) return 0;
  return x >= r->clipXmin && x <= r->clipXmax && y >= r->clipYmin && y <= r->clipYmax;
}

int rzsimPointInClipPoly(int x, int y) {
  RzSimulation* s = rzsimCurrent();
  if (!s || s->clipCount < 4) return 0;
  // Even-odd rule with a ray running left from the point; vertices and
  // edges lying on the ray's row count by the sides of their neighbours.
  const int m = s->clipCount - 1; // distinct points; the last repeats the first
  auto px = [&](int i) { return (long long)s->clipX[((i % m) + m) % m]; };
  auto py = [&](int i) { return (long long)s->clipY[((i % m) + m) % m]; };
  auto sign = [](long long v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
  auto above = [&](long long yy) { return yy >= y; };
  int crossings = 0;
  for (int i = 0; i < m; i++) {
    const long long xi = px(i), yi = py(i), xj = px(i + 1), yj = py(i + 1);
    const int a = sign(y - yi), b = sign(y - yj);
    if (a != 0 && b != 0) {
      if (a == b) continue;
      const double cx = xi + (double)(xj - xi) * (double)(y - yi) / (double)(yj - yi);
      if (floor(cx + 0.5) < x) crossings++;
    } else if (a == 0 && b != 0) {
      const bool previousAlong = py(i - 1) == y;
      if (!previousAlong && xi < x && above(py(i - 1)) != above(yj)) crossings++;
    } else if (a == 0 && b == 0) {
      const bool differ = above(py(i - 1)) != above(py(i + 2));
      const long long lo = xi < xj ? xi : xj, hi = xi < xj ? xj : xi;
      if (hi < x) {
        if (differ) crossings++;
      } else if (lo < x && x < hi) {
        if (!differ) crossings++;
      }
    }
  }
  return crossings % 2 == 1 ? 1 : 0;
}

int rzsimClipLineRect(int* x1, int* y1, int* x2, int* y2) {
  RzCanvasRecord* r = canvas();
  if (!r) return 0;
  const double xmin = r->clipXmin, xmax = r->clipXmax, ymin = r->clipYmin, ymax = r->clipYmax;
  const double ax = *x1, ay = *y1, dx = (double)*x2 - *x1, dy = (double)*y2 - *y1;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - xmin, xmax - ax, ay - ymin, ymax - ay};
  for (int k = 0; k < 4; k++) {
    if (p[k] == 0) {
      if (q[k] < 0) return 0;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      if (t > t1) return 0;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return 0;
      if (t < t1) t1 = t;
    }
  }
  const int bx = *x2, by = *y2;
  if (t0 > 0) {
    *x1 = roundHalfUp(ax + t0 * dx);
    *y1 = roundHalfUp(ay + t0 * dy);
  }
  if (t1 < 1) {
    *x2 = roundHalfUp(ax + t1 * dx);
    *y2 = roundHalfUp(ay + t1 * dy);
  } else {
    *x2 = bx;
    *y2 = by;
  }
  return 1;
}

namespace {
// A box cut to the bounds x0..x1 by y0..y1 in place: 0, the box left as it
// was, when it lies wholly outside; a box touching an edge keeps that one
// column or row. The one rule of both box cuts below.
int cutBoxTo(int* xmin, int* xmax, int* ymin, int* ymax, int x0, int x1, int y0, int y1) {
  if (*xmin > x1 || *xmax < x0 || *ymin > y1 || *ymax < y0) return 0;
  *xmin = std::max(*xmin, x0);
  *xmax = std::min(*xmax, x1);
  *ymin = std::max(*ymin, y0);
  *ymax = std::min(*ymax, y1);
  return 1;
}
} // namespace

int rzsimClipBoxRect(int* xmin, int* xmax, int* ymin, int* ymax) {
  const RzCanvasRecord* r = canvas();
  return r && cutBoxTo(xmin, xmax, ymin, ymax, r->clipXmin, r->clipXmax, r->clipYmin, r->clipYmax);
}

// The same cut, with the corners put in order first and the canvas's own
// bounds after the clip rectangle's; an upside-down or inverted clip
// rectangle leaves nothing.
int rzsimCutBox(const RzCanvasRecord* r, int* xmin, int* xmax, int* ymin, int* ymax) {
  if (*ymin > *ymax) return 0;
  if (*xmin > *xmax) std::swap(*xmin, *xmax);
  if (r->clipMode == 1 &&
      !cutBoxTo(xmin, xmax, ymin, ymax, r->clipXmin, r->clipXmax, r->clipYmin, r->clipYmax))
    return 0;
  return cutBoxTo(xmin, xmax, ymin, ymax, 0, r->width - 1, 0, r->height - 1) && *xmin <= *xmax &&
         *ymin <= *ymax;
}

void rzsimClipLinePoly(int x1, int y1, int x2, int y2) {
  RzSimulation* s = rzsimCurrent();
  RzCanvasRecord* r = canvas();
  if (!s || !r || s->clipCount < 4) return; // no clip polygon: nothing visible
  if (y1 == y2) {
    // A row: the runs of pixels the even-odd test puts inside, over the
    // canvas columns only, so a span's pieces are exactly its inside pixels.
    if (x1 > x2) std::swap(x1, x2);
    const int lo = std::max(x1, 0), hi = std::min(x2, r->width - 1);
    if (lo > hi) return;
    const long long* runs = nullptr;
    int count = 0;
    long long few[16];
    long long* own = few;
    if (rzsimClipRowRuns(y1, &runs, &count) &&
        (count <= 8 || (own = (long long*)malloc((size_t)count * 2 * sizeof(long long))))) {
      // The row's sorted crossings give its inside runs at once; copied, as
      // drawing a piece may ask for another row.
      if (count) memcpy(own, runs, (size_t)count * 2 * sizeof(long long));
      const int clipMode = clipOff(r);
      for (int k = 0; k < count; k++) {
        const long long a = std::max<long long>(own[2 * k], lo);
        const long long b = std::min<long long>(own[2 * k + 1], hi);
        if (a > b) continue;
        if (s->filling)
          rzsimFillSpan((int)a, y1, (int)b, y1);
        else
          r->table.line((int)a, y1, (int)b, y1);
      }
      if (own != few) free(own);
      clipBack(r, clipMode);
      return;
    }
    auto inside = [&](int x) { return rzsimPointInClipPoly(x, y1) || onClipBoundary(s, x, y1); };
    const int clipMode = clipOff(r);
    for (int x = lo; x <= hi;) {
      if (!inside(x)) {
        x++;
        continue;
      }
      int end = x;
      while (end < hi && inside(end + 1))
        end++;
      if (s->filling)
        rzsimFillSpan(x, y1, end, y1);
      else
        r->table.line(x, y1, end, y1);
      x = end + 1;
    }
    clipBack(r, clipMode);
    return;
  }
  // Cut parameters along the segment, then each piece whose middle lies
  // inside the polygon is drawn. Plain buffers: nothing here may throw.
  double* cuts = (double*)malloc(((size_t)s->clipCount + 2) * sizeof(double));
  if (!cuts) return;
  const int clipMode = clipOff(r);
  int count = 0;
  cuts[count++] = 0.0;
  cuts[count++] = 1.0;
  const double dx = (double)x2 - x1, dy = (double)y2 - y1;
  for (int i = 0; i + 1 < s->clipCount; i++) {
    const double ex = (double)s->clipX[i + 1] - s->clipX[i];
    const double ey = (double)s->clipY[i + 1] - s->clipY[i];
    const double den = dx * ey - dy * ex;
    if (den == 0) continue;
    const double wx = (double)s->clipX[i] - x1, wy = (double)s->clipY[i] - y1;
    const double t = (wx * ey - wy * ex) / den, u = (wx * dy - wy * dx) / den;
    if (t > 0 && t < 1 && u >= 0 && u <= 1) cuts[count++] = t;
  }
  std::sort(cuts, cuts + count);
  for (int k = 0; k + 1 < count; k++) {
    const double tm = (cuts[k] + cuts[k + 1]) / 2;
    if (!rzsimPointInClipPoly(roundHalfUp(x1 + tm * dx), roundHalfUp(y1 + tm * dy))) continue;
    const int ax = roundHalfUp(x1 + cuts[k] * dx), ay = roundHalfUp(y1 + cuts[k] * dy);
    const int bx = roundHalfUp(x1 + cuts[k + 1] * dx), by = roundHalfUp(y1 + cuts[k + 1] * dy);
    if (s->filling)
      rzsimFillSpan(std::min(ax, bx), ay, std::max(ax, bx), by);
    else
      r->table.line(ax, ay, bx, by);
  }
  free(cuts);
  clipBack(r, clipMode);
}

int rzsimClipText(int x, int y, const char* text) {
  RzCanvasRecord* r = canvas();
  if (!r || !text) return 0;
  const int alignment = r->textAlignment;
  int width = 0, height = 0, ascent = 0, descent = 0, fh = 0;
  r->table.textSize(text, &width, &height);
  r->table.fontDim(nullptr, &fh, &ascent, &descent);
  // In 64 bits: positions near the int limits plus text sizes must not wrap.
  const long long X = x, Y = y, w = width - 1LL, h = height - 1LL, cx = X - w / 2, cy = Y - h / 2;
  long long d = (long long)fh - ascent;
  if (r->invertY) d = -d;
  long long x0 = X, y0 = Y;
  const RzAnchor anchor = rzTextAnchor(alignment);
  switch (anchor.x) {
  case RzAnchorX::left: x0 = X; break;
  case RzAnchorX::centre: x0 = cx; break;
  case RzAnchorX::right: x0 = X - w; break;
  }
  switch (anchor.y) {
  case RzAnchorY::top: y0 = Y - h; break;
  case RzAnchorY::bottom: y0 = Y; break;
  case RzAnchorY::middle: y0 = cy; break;
  // Left on the baseline takes the font's descent; the centred and right
  // ones the height above the ascent, turned with the rows.
  case RzAnchorY::baseline: y0 = Y - (alignment == 10 || alignment == 11 ? d : descent); break;
  }
  const long long x1 = x0 + w, y1 = y0 + h;
  if (x1 < r->clipXmin || x0 > r->clipXmax || y0 < r->clipYmin || y1 > r->clipYmax) return 0;
  if (x0 >= r->clipXmin && x1 <= r->clipXmax) return 1;
  // Cut at the sides, character by character: keep the characters that
  // lie wholly inside and draw them from their own start column.
  const size_t length = strlen(text);
  long long* start = (long long*)malloc((length + 1) * sizeof(long long));
  char* prefix = (char*)malloc(length + 1);
  if (!start || !prefix) {
    free(start);
    free(prefix);
    return 0;
  }
  for (size_t i = 0; i <= length; i++) {
    int pw = 0;
    memcpy(prefix, text, i);
    prefix[i] = '\0';
    r->table.textSize(prefix, &pw, nullptr);
    start[i] = x0 + pw;
  }
  size_t first = 0;
  while (first < length && start[first] < r->clipXmin)
    first++;
  size_t last = first;
  while (last < length && start[last + 1] - 1 <= r->clipXmax)
    last++;
  if (last > first) {
    const int previousClip = clipOff(r);
    memcpy(prefix, text + first, last - first);
    prefix[last - first] = '\0';
    r->table.textAlignment(7);
    r->table.text((int)start[first], (int)y0, prefix);
    r->table.textAlignment(alignment);
    clipBack(r, previousClip);
  }
  free(start);
  free(prefix);
  return 0;
}
