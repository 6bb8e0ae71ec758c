// Simulated polygons: polylines through the line slot, even-odd scan-line
// fills through clipped spans, and the simulation's own clip polygon.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"

namespace {
struct Edge {
  int ymax, ymin;
  float x, dxdy;
};
// Process-wide and only grown, so fills never allocate per row.
Edge* edges = nullptr;
int* crossings = nullptr;
int bufferSize = 0;

// floor(x + 0.5), kept inside the int range. Truncation stepped down for
// negative fractions is floor, and much cheaper than the library call in a
// loop run twice per row of every fill.
int column(float x) {
  const double v = (double)x + 0.5;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  const int t = (int)v;
  return v < t ? t - 1 : t;
}

bool reserve(int n) {
  if (n + 1 <= bufferSize) return true;
  Edge* e = (Edge*)realloc(edges, ((size_t)n + 1) * sizeof(Edge));
  if (!e) return false;
  edges = e;
  int* c = (int*)realloc(crossings, ((size_t)n + 1) * sizeof(int));
  if (!c) return false;
  crossings = c;
  bufferSize = n + 1;
  return true;
}

void polyline(RzCanvasRecord* r, const int* xs, const int* ys, int count) {
  for (int i = 0; i + 1 < count; i++) {
    int x1 = xs[i], y1 = ys[i], x2 = xs[i + 1], y2 = ys[i + 1];
    if (r->clipMode == 1 && r->table.line == rzsimLine) {
      r->table.line(x1, y1, x2, y2); // clips exactly by itself
    } else if (r->clipMode == 1) {
      if (rzsimClipLineRect(&x1, &y1, &x2, &y2)) r->table.line(x1, y1, x2, y2);
    } else if (r->clipMode == 2) {
      rzsimClipLinePoly(x1, y1, x2, y2);
    } else {
      r->table.line(x1, y1, x2, y2);
    }
  }
}

void storeClipPolygon(RzSimulation* sim, const int* xs, const int* ys, int n) {
  rzsimDropClipRows(sim);
  free(sim->clipX);
  free(sim->clipY);
  free(sim->workA);
  free(sim->workB);
  sim->clipX = sim->clipY = sim->workA = sim->workB = nullptr;
  sim->clipCount = 0;
  const size_t closed = (size_t)n + 1, work = 2 * (size_t)closed + 2;
  sim->clipX = (int*)malloc(closed * sizeof(int));
  sim->clipY = (int*)malloc(closed * sizeof(int));
  sim->workA = (int*)malloc(work * sizeof(int));
  sim->workB = (int*)malloc(work * sizeof(int));
  if (!sim->clipX || !sim->clipY || !sim->workA || !sim->workB) return;
  memcpy(sim->clipX, xs, closed * sizeof(int));
  memcpy(sim->clipY, ys, closed * sizeof(int));
  sim->clipCount = (int)closed;
}
} // namespace

void rzsimFillPolygon(int n, const int* xs, const int* ys) {
  RzSimulation* sim = rzsimCurrent();
  if (!sim || !sim->canvas || n < 3 || !reserve(n)) return;
  RzCanvasRecord* r = sim->canvas;
  rzsimPenBegin(sim);
  int count = 0, top = ys[0], bottom = ys[0];
  for (int i = 0; i < n; i++) {
    const int j = (i + 1) % n;
    const int xa = xs[i], ya = ys[i], xb = xs[j], yb = ys[j];
    if (ya == yb) continue;
    Edge& e = edges[count++];
    e.ymax = std::max(ya, yb);
    e.ymin = std::min(ya, yb);
    e.x = (float)(ya > yb ? xa : xb);
    e.dxdy = (float)(((double)xb - xa) / ((double)yb - ya));
    top = std::max(top, e.ymax);
    bottom = std::min(bottom, e.ymin);
  }
  if (bottom < 0) bottom = 0;
  // Rows above the canvas are walked only to advance the edges; skip them
  // in one step instead of one row at a time.
  const int H = r->height;
  for (int j = top; j >= bottom; j--) {
    if (j > H) {
      for (int k = 0; k < count; k++) {
        Edge& e = edges[k];
        long long steps = (long long)std::min(e.ymax - 1, j) - std::max(e.ymin, H + 1) + 1;
        if (steps > 0) e.x -= e.dxdy * (float)steps;
      }
      j = H + 1;
      continue;
    }
    int c = 0;
    for (int k = 0; k < count; k++) {
      Edge& e = edges[k];
      if (e.ymin <= j && j < e.ymax) {
        e.x -= e.dxdy;
        crossings[c++] = column(e.x);
      } else if (j == top && e.ymax == top) {
        crossings[c++] = column(e.x);
      }
    }
    if (c == 2) { // the common row of a convex shape
      if (crossings[1] < crossings[0]) std::swap(crossings[0], crossings[1]);
    } else {
      std::sort(crossings, crossings + c);
    }
    // Unclipped, a clipped span would only switch clipping off and on
    // again around each span: go straight to the fill.
    const bool unclipped = r->clipMode == 0;
    for (int k = 0; k + 1 < c; k += 2) {
      if ((long long)crossings[k + 1] < crossings[k] + 1LL) continue;
      if (unclipped)
        rzsimFillSpan(crossings[k], j, crossings[k + 1], j);
      else
        rzsimClippedSpan(crossings[k], j, crossings[k + 1]);
    }
  }
  rzsimPenEnd(sim);
}

void rzsimPoly(int mode, int* points, int n) {
  RzSimulation* sim = rzsimCurrent();
  if (!sim || !sim->canvas || !points || n <= 0) return;
  RzCanvasRecord* r = sim->canvas;
  int* xs = (int*)malloc(((size_t)n + 1) * sizeof(int));
  int* ys = (int*)malloc(((size_t)n + 1) * sizeof(int));
  if (xs && ys) {
    for (int i = 0; i < n; i++) {
      xs[i] = points[2 * i];
      ys[i] = points[2 * i + 1];
    }
    xs[n] = xs[0];
    ys[n] = ys[0];
    switch (mode) {
    case 0: rzsimFillPolygon(n, xs, ys); break;
    case 1: polyline(r, xs, ys, n); break;
    case 2: polyline(r, xs, ys, n + 1); break;
    case 3: storeClipPolygon(sim, xs, ys, n); break;
    default: break;
    }
  }
  free(xs);
  free(ys);
}
