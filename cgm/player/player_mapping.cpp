// Fitting the VDC extent into the viewport and mapping VDC to canvas pixels.
// The fit keeps both scales equal and centres the extent; an extent or
// viewport that would make a scale zero, infinite or NaN is refused and the
// previous mapping stays. Mapped pixels never leave +-2^30.
#include <cmath>
#include <utility>

#include "cgm/player/player_internal.h"
#include "graphics/rz.h"

namespace {

// Converts between VDC and canvas pixels through one window origin, one viewport origin and a
// per-axis factor, all held in cgmPlayer. cgmSetVdcExtent computes the window and scales, stores
// them, then derives the visible box and the clip area from them. The forward and inverse
// conversions share the same factor, so they differ only by rounding and clamping. cgmBoxHidden
// later tests shapes against the stored visible box. The viewport must be set before an extent is
// fitted.
int32_t clampToInt(int64_t v) {
  const int64_t limit = (int64_t)CGM_PIXEL_LIMIT;
  return (int32_t)(v < -limit ? -limit : (v > limit ? limit : v));
}

// Pixels per VDC unit on each axis, by the mapping mode.
double unitsX() {
  const CgmPlayer& p = cgmPlayer;
  return p.mappingMode == 0 ? p.scaleX : p.pxPerMmX * p.metricFactor;
}

double unitsY() {
  const CgmPlayer& p = cgmPlayer;
  return p.mappingMode == 0 ? p.scaleY : p.pxPerMmY * p.metricFactor;
}

// A canvas of unknown size, 0 mm for instance, gives 1 pixel per mm, so the result is finite and
// above zero.
double resolution(int pixels, double millimetres) {
  const double r = millimetres > 0.0 ? pixels / millimetres : 0.0;
  return cgmFinite(r) && r > 0.0 ? r : 1.0;
}

// In mode 0 the viewport corners go back through the inverse mapping, so the window and scales
// must be stored before this runs.
void computeVisibleBox() {
  CgmPlayer& p = cgmPlayer;
  if (p.mappingMode == 0) {
    p.visibleBox = {cgmCanvasToVdcX(p.viewport.xmin), cgmCanvasToVdcX(p.viewport.xmax),
                    cgmCanvasToVdcY(p.viewport.ymin), cgmCanvasToVdcY(p.viewport.ymax)};
  } else {
    const double f = p.metricFactor;
    p.visibleBox = {p.vdcWindow.xmin * f, p.vdcWindow.xmax * f, p.vdcWindow.ymin * f,
                    p.vdcWindow.ymax * f};
  }
}

} // namespace

int cgmFinite(double value) {
  return std::isfinite(value) ? 1 : 0;
}

int32_t cgmRoundPixel(double v) {
  // NaN is the one value unequal to itself; it would slip past both range tests below and make the
  // cast undefined.
  if (!(v == v)) return 0;
  if (v < -CGM_PIXEL_LIMIT) return -(int32_t)CGM_PIXEL_LIMIT;
  if (v > CGM_PIXEL_LIMIT) return (int32_t)CGM_PIXEL_LIMIT;
  // floor(v + 0.5) without the library call: truncate, then step down for
  // negative values that were not whole.
  const double w = v + 0.5;
  int32_t t = (int32_t)w;
  // For v = -1.2, w is -0.7 and truncates to 0, which is above w, so the result is -1. For v =
  // -1.5, w is exactly -1 and stays: halves round up.
  if ((double)t > w) t--;
  return t;
}

void cgmRecomputeVisibleBox() {
  computeVisibleBox();
}

int cgmSetVdcExtent(CgmPoint first, CgmPoint second) {
  CgmPlayer& p = cgmPlayer;
  double x1 = first.x, y1 = first.y, x2 = second.x, y2 = second.y;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const double vw = (double)p.viewport.xmax - p.viewport.xmin;
  const double vh = (double)p.viewport.ymax - p.viewport.ymin;
  const double ew = x2 - x1, eh = y2 - y1;
  // The negated comparisons also catch NaN.
  if (!cgmFinite(ew) || !cgmFinite(eh) || !(ew > 0.0) || !(eh > 0.0) || vw == 0.0 || vh == 0.0)
    return 1;
  const double av = vw / vh, ae = ew / eh;
  // The viewport is relatively wider than the extent, so x is widened. Viewport 200 by 100 and
  // extent 0..100 squared: av = 2, g = 100, x runs from -50 to 150, and both scales are 1.
  if (av > ae) {
    const double g = eh * av - ew;
    x1 = x1 - g / 2;
    x2 = x1 + eh * av;
  } else {
    // The same in y: a viewport 100 by 200 with that extent gives av = 0.5, g = 100 and y from -50
    // to 150.
    const double g = ew / av - eh;
    y1 = y1 - g / 2;
    y2 = y1 + ew / av;
  }
  const double sx = vw / (x2 - x1), sy = vh / (y2 - y1);
  // Everything so far is in locals, so returning here leaves the previous mapping whole.
  if (!cgmFinite(x1) || !cgmFinite(x2) || !cgmFinite(y1) || !cgmFinite(y2) || !cgmFinite(sx) ||
      !cgmFinite(sy) || sx == 0.0 || sy == 0.0)
    return 1;
  p.vdcWindow = {x1, x2, y1, y2};
  p.scaleX = sx;
  p.scaleY = sy;
  int w = 0, h = 0;
  double wmm = 0.0, hmm = 0.0;
  rzGetCanvasSize(&w, &h, &wmm, &hmm);
  p.pxPerMmX = resolution(w, wmm);
  p.pxPerMmY = resolution(h, hmm);
  computeVisibleBox();
  // Must follow the stores above, since these conversions read the new window and factors.
  rzClipArea(cgmVdcToCanvasX(x1), cgmVdcToCanvasX(x2), cgmVdcToCanvasY(y1), cgmVdcToCanvasY(y2));
  rzClip(RZ_CLIP_OFF);
  return 0;
}

int32_t cgmVdcToCanvasX(double x) {
  const CgmPlayer& p = cgmPlayer;
  // The sum is taken in 64 bits: a pixel at 2^30 plus a viewport origin of 2^30 would already
  // overflow 32.
  return clampToInt((int64_t)cgmRoundPixel((x - p.vdcWindow.xmin) * unitsX()) + p.viewport.xmin);
}

int32_t cgmVdcToCanvasY(double y) {
  const CgmPlayer& p = cgmPlayer;
  return clampToInt((int64_t)cgmRoundPixel((y - p.vdcWindow.ymin) * unitsY()) + p.viewport.ymin);
}

double cgmCanvasToVdcX(int32_t px) {
  const CgmPlayer& p = cgmPlayer;
  return ((double)px - p.viewport.xmin) / unitsX() + p.vdcWindow.xmin;
}

double cgmCanvasToVdcY(int32_t py) {
  const CgmPlayer& p = cgmPlayer;
  return ((double)py - p.viewport.ymin) / unitsY() + p.vdcWindow.ymin;
}

// Takes the difference of two mapped x positions, so the length is measured by the x factor and
// rounded as a shape starting at the window's left edge would be.
int32_t cgmVdcLengthToPixels(double length) {
  const double x0 = cgmPlayer.vdcWindow.xmin;
  return clampToInt((int64_t)cgmVdcToCanvasX(x0 + length) - cgmVdcToCanvasX(x0));
}

// No points give an all-zero box. A NaN after the first point fails both comparisons and goes
// unnoticed, so cgmPointsFinite has to be asked separately.
void cgmPointsBox(const CgmPoint* points, int32_t count, double* xmin, double* ymin, double* xmax,
                  double* ymax) {
  *xmin = *ymin = *xmax = *ymax = 0.0;
  if (!points || count < 1) return;
  double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (int32_t i = 1; i < count; i++) {
    const double x = points[i].x, y = points[i].y;
    x0 = x < x0 ? x : x0;
    x1 = x > x1 ? x : x1;
    y0 = y < y0 ? y : y0;
    y1 = y > y1 ? y : y1;
  }
  *xmin = x0, *xmax = x1, *ymin = y0, *ymax = y1;
}

// The first point is absolute, the rest are offsets from their predecessor: x values 10, 5, -20
// visit 10, 15, -5 and give -5..15. The points are not changed.
void cgmIncrPointsBox(const CgmPoint* points, int32_t count, double* xmin, double* ymin,
                      double* xmax, double* ymax) {
  *xmin = *ymin = *xmax = *ymax = 0.0;
  if (!points || count < 1) return;
  double x = points[0].x, y = points[0].y;
  double x0 = x, x1 = x, y0 = y, y1 = y;
  for (int32_t i = 1; i < count; i++) {
    x += points[i].x;
    y += points[i].y;
    x0 = x < x0 ? x : x0;
    x1 = x > x1 ? x : x1;
    y0 = y < y0 ? y : y0;
    y1 = y > y1 ? y : y1;
  }
  *xmin = x0, *xmax = x1, *ymin = y0, *ymax = y1;
}

bool cgmPointsFinite(const CgmPoint* points, int32_t count) {
  for (int32_t i = 0; i < count; i++)
    if (!cgmFinite(points[i].x) || !cgmFinite(points[i].y)) return false;
  return true;
}

bool cgmBoxHidden(double xmin, double ymin, double xmax, double ymax) {
  if (!cgmFinite(xmin) || !cgmFinite(ymin) || !cgmFinite(xmax) || !cgmFinite(ymax)) return true;
  const CgmBox& v = cgmPlayer.visibleBox;
  return xmin > v.xmax || xmax < v.xmin || ymin > v.ymax || ymax < v.ymin;
}
