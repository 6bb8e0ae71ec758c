// Helpers shared by the core's modules: mapping API coordinates to device
// coordinates and the clip decisions every primitive takes.
#pragma once

#include <climits>

#include "graphics/rz_driver.h"

// World plumbing of the core: defaults of a new record and the record the
// world layer works on.
void wdInitCanvas(RzCanvasRecord* record);
void wdSetCurrent(RzCanvasRecord* record);

namespace rzcore {

// Sums that may leave the int range saturate instead of overflowing.
inline int addSat(long long a, long long b) {
  long long v = a + b;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return (int)v;
}

// The common rule of the integer attributes: -1 only reads, an unchanged
// value is not passed on, the record keeps what the driver's slot returns.
inline int setInt(int* field, int value, int (*slot)(int)) {
  const int previous = *field;
  if (value == -1 || value == previous) return previous;
  *field = slot ? slot(value) : value;
  return previous;
}

// Origin added, then y turned over on canvases whose rows grow downwards.
inline void mapPoint(const RzCanvasRecord* r, int* x, int* y) {
  if (r->originInUse) {
    *x = addSat(*x, r->originX);
    *y = addSat(*y, r->originY);
  }
  if (r->invertY) *y = addSat((long long)r->height - 1, -(long long)*y);
}

// The y pair of a rectangle swaps under the flip so the minimum stays first.
inline void mapRect(const RzCanvasRecord* r, int* xmin, int* xmax, int* ymin, int* ymax) {
  if (r->originInUse) {
    *xmin = addSat(*xmin, r->originX);
    *xmax = addSat(*xmax, r->originX);
    *ymin = addSat(*ymin, r->originY);
    *ymax = addSat(*ymax, r->originY);
  }
  if (r->invertY) {
    int lo = addSat((long long)r->height - 1, -(long long)*ymax);
    int hi = addSat((long long)r->height - 1, -(long long)*ymin);
    *ymin = lo;
    *ymax = hi;
  }
}

inline bool rectClipSimulated(const RzCanvasRecord* r) {
  return (r->simFlags & RZ_SIM_CLIPAREA) && r->clipMode == 1;
}
inline bool polyClipSimulated(const RzCanvasRecord* r) {
  return (r->simFlags & RZ_SIM_CLIPPOLY) && r->clipMode == 2;
}

// Copies n points (pairs) into a new buffer with room for one more point.
int* copyPoints(const int* points, int n);
double* copyPoints(const double* points, int n);

} // namespace rzcore
