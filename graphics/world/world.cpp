// World coordinates: the window and viewport of the active canvas and the
// transform between them, the notice that tells a driver whether world or
// integer drawing follows, and clipping given in world units.
#include <cmath>

#include "bivista/reason.h"
#include "graphics/core/core_internal.h"
#include "graphics/rz_driver.h"
#include "graphics/wd.h"
#include "graphics/world/world_internal.h"

using namespace rzworld;

namespace {
// Holds the record the world layer works on and maintains its window, viewport and transform,
// which the drawing, image and size modules reach through rzworld::current(). Setting a window or
// viewport first updates the record and its factors, then informs the driver. Clip rectangles go
// to the driver in world units when it has a slot for them, and otherwise to the integer library
// as pixels. Clip queries start from the library's own state and are converted or copied for the
// caller.
RzCanvasRecord* currentRecord = nullptr;

// Counted in points; the buffer below holds an x and a y for each, so 200 doubles.
constexpr int kClipPolyCopy = 100;
double clipPolyCopy[2 * kClipPolyCopy];

// Must run after any change to the window or viewport, because the mapping helpers read only the
// factors stored here. The offset is chosen so that the window minimum maps to the viewport
// minimum. Window extents of zero would make the divisions meaningless.
void computeTransform(RzCanvasRecord* r) {
  r->sx = (r->viewportXmax - r->viewportXmin) / (r->windowXmax - r->windowXmin);
  r->tx = r->viewportXmin - r->windowXmin * r->sx;
  r->sy = (r->viewportYmax - r->viewportYmin) / (r->windowYmax - r->windowYmin);
  r->ty = r->viewportYmin - r->windowYmin * r->sy;
  r->wdScale = sqrt(r->sx * r->sx + r->sy * r->sy);
}
} // namespace

RzCanvasRecord* rzworld::current() {
  return currentRecord;
}

// Starts with a window of the canvas size in millimetres, so one world unit is a millimetre until
// wdWindow is called. No driver slot is called here.
void wdInitCanvas(RzCanvasRecord* r) {
  if (!r) return;
  r->windowXmin = 0;
  r->windowXmax = r->widthMM;
  r->windowYmin = 0;
  r->windowYmax = r->heightMM;
  r->viewportXmin = 0;
  r->viewportXmax = r->width - 1;
  r->viewportYmin = 0;
  r->viewportYmax = r->height - 1;
  computeTransform(r);
}

void wdSetCurrent(RzCanvasRecord* record) {
  currentRecord = record;
}

void wdActivate(RzCanvas* canvas) {
  rzActivate(canvas);
}

void wdNotifyMode(int mode) {
  RzCanvasRecord* r = currentRecord;
  if (!r || mode == r->worldModeNoticed) return;
  // The record remembers the last mode announced, so a run of primitives of one kind costs a
  // single driver call.
  r->worldModeNoticed = mode;
  r->table.worldMode(mode);
}

void wdWindow(double xmin, double xmax, double ymin, double ymax) {
  RzCanvasRecord* r = currentRecord;
  if (!r) return;
  r->windowXmin = xmin;
  r->windowXmax = xmax;
  r->windowYmin = ymin;
  r->windowYmax = ymax;
  computeTransform(r);
  // A driver without a window slot gets -1 through worldMode instead, and only when the noticed
  // mode is not 0. The call bypasses wdNotifyMode, so worldModeNoticed keeps its value.
  if (r->table.worldWindow)
    r->table.worldWindow(xmin, xmax, ymin, ymax);
  else if (r->worldModeNoticed != 0)
    r->table.worldMode(-1);
}

void wdViewport(int xmin, int xmax, int ymin, int ymax) {
  RzCanvasRecord* r = currentRecord;
  if (!r) return;
  r->viewportXmin = xmin;
  r->viewportXmax = xmax;
  r->viewportYmin = ymin;
  r->viewportYmax = ymax;
  computeTransform(r);
  if (r->table.worldViewport)
    r->table.worldViewport(xmin, xmax, ymin, ymax);
  else if (r->worldModeNoticed != 0)
    r->table.worldMode(-1);
}

void wdGetWindow(double* xmin, double* xmax, double* ymin, double* ymax) {
  RzCanvasRecord* r = currentRecord;
  if (!r) return;
  if (xmin) *xmin = r->windowXmin;
  if (xmax) *xmax = r->windowXmax;
  if (ymin) *ymin = r->windowYmin;
  if (ymax) *ymax = r->windowYmax;
}

void wdGetViewport(int* xmin, int* xmax, int* ymin, int* ymax) {
  RzCanvasRecord* r = currentRecord;
  if (!r) return;
  if (xmin) *xmin = r->viewportXmin;
  if (xmax) *xmax = r->viewportXmax;
  if (ymin) *ymin = r->viewportYmin;
  if (ymax) *ymax = r->viewportYmax;
}

void wdWorld2Canvas(double x, double y, int* cx, int* cy) {
  RzCanvasRecord* r = currentRecord;
  if (!r) return;
  if (cx) *cx = mapX(r, x);
  if (cy) *cy = mapY(r, y);
}

void wdCanvas2World(int cx, int cy, double* x, double* y) {
  RzCanvasRecord* r = currentRecord;
  if (!r) return;
  // Divides by the scale that computeTransform stored, so the result is fractional even though the
  // pixel is whole.
  if (x) *x = unmapX(r, cx);
  if (y) *y = unmapY(r, cy);
}

void wdClipArea(double xmin, double xmax, double ymin, double ymax) {
  RzCanvasRecord* r = currentRecord;
  if (!r) return;
  if (!r->table.worldClipArea) {
    rzClipArea(mapX(r, xmin), mapX(r, xmax), mapY(r, ymin), mapY(r, ymax));
    return;
  }
  wdNotifyMode(1);
  // The slot receives addresses and may adjust the limits; the pixels computed next use whatever
  // values it leaves.
  r->table.worldClipArea(&xmin, &xmax, &ymin, &ymax);
  // The driver clips in world units; the record keeps the same rectangle in
  // device pixels for the library's own tests, without the integer slot.
  int x0 = mapX(r, xmin), x1 = mapX(r, xmax), y0 = mapY(r, ymin), y1 = mapY(r, ymax);
  rzcore::mapRect(r, &x0, &x1, &y0, &y1);
  r->clipXmin = x0;
  r->clipXmax = x1;
  r->clipYmin = y0;
  r->clipYmax = y1;
}

// Reads the integer clip rectangle and passes each edge through the inverse transform. The result
// therefore has pixel precision and can differ slightly from what wdClipArea was given. The
// outputs stay untouched when no canvas is active.
int wdGetClipArea(double* xmin, double* xmax, double* ymin, double* ymax) {
  bvReasonClear(BV_REASON_RZ);
  RzCanvasRecord* r = currentRecord;
  if (!r) return bvFail(BV_REASON_RZ, -1, "no active canvas");
  int x0, x1, y0, y1;
  const int mode = rzGetClipArea(&x0, &x1, &y0, &y1);
  if (xmin) *xmin = unmapX(r, x0);
  if (xmax) *xmax = unmapX(r, x1);
  if (ymin) *ymin = unmapY(r, y0);
  if (ymax) *ymax = unmapY(r, y1);
  return mode;
}

double* wdGetClipPoly(int* n) {
  bvReasonClear(BV_REASON_RZ);
  RzCanvasRecord* r = currentRecord;
  if (!r) {
    bvFail(BV_REASON_RZ, 0, "no active canvas");
    return nullptr;
  }
  // Set before the checks below, so the caller learns the count even when null is returned for a
  // missing or too large polygon.
  if (n) *n = r->clipPolyCountD;
  if (!r->clipPolyD) {
    bvFail(BV_REASON_RZ, 0, "the canvas has no clip polygon in world units");
    return nullptr;
  }
  if (r->clipPolyCountD > kClipPolyCopy) {
    bvFail(BV_REASON_RZ, 0, "the clip polygon has more than 100 points");
    return nullptr;
  }
  for (int i = 0; i < 2 * r->clipPolyCountD; i++)
    clipPolyCopy[i] = r->clipPolyD[i];
  // The buffer is shared by all calls: the caller must not free it, and the next successful call
  // overwrites it.
  return clipPolyCopy;
}
