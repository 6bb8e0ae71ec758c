// Helpers shared by the world layer's modules: the record the layer works
// on and the conversions between world units and API pixels.
#pragma once

#include <climits>
#include <cmath>

#include "graphics/rz_driver.h"

namespace rzworld {

RzCanvasRecord* current();

// Truncation toward zero that saturates at the int limits; NaN gives 0.
inline int toInt(double v) {
  if (!(v == v)) return 0;
  if (v >= (double)INT_MAX) return INT_MAX;
  if (v <= (double)INT_MIN) return INT_MIN;
  return (int)v;
}

inline int mapX(const RzCanvasRecord* r, double x) {
  return toInt(x * r->sx + r->tx);
}
inline int mapY(const RzCanvasRecord* r, double y) {
  return toInt(y * r->sy + r->ty);
}
inline int lengthX(const RzCanvasRecord* r, double w) {
  return toInt(w * r->sx);
}
inline int lengthY(const RzCanvasRecord* r, double h) {
  return toInt(h * r->sy);
}
inline double unmapX(const RzCanvasRecord* r, double cx) {
  return (cx - r->tx) / r->sx;
}
inline double unmapY(const RzCanvasRecord* r, double cy) {
  return (cy - r->ty) / r->sy;
}

// Clipping is simulated by the library (rectangle or polygon) right now.
inline bool clipSimulated(const RzCanvasRecord* r) {
  return (r->simFlags & (RZ_SIM_CLIPAREA | RZ_SIM_CLIPPOLY)) && r->clipMode != 0;
}

} // namespace rzworld
