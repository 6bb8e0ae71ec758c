// World coordinates: the window and viewport of the active canvas and the
// transform between them, and the notice that tells a driver whether world
// or integer drawing follows.
#include <cmath>

#include "graphics/rz.h"
#include "graphics/wd.h"

namespace {
// Keeps the window and viewport rectangles in the active canvas record and derives from them a
// scale and an offset per axis. A change to either rectangle recomputes these at once and then
// tells the driver, so conversions simply read the stored factors. The functions act on the record
// last given to wdSetCurrent and return without effect while there is none, except wdInitCanvas,
// which takes its own record.
RzCanvasRecord* current = nullptr;

// Solves pixel = world * s + t for each axis so that the window minimum lands on the viewport
// minimum. With window 10..20 and viewport 0..100, sx is 10 and tx is -100, so world 15 gives
// pixel 50. The window extents are divisors and must not be zero.
void computeTransform(RzCanvasRecord* r) {
  r->sx = (r->viewportXmax - r->viewportXmin) / (r->windowXmax - r->windowXmin);
  r->tx = r->viewportXmin - r->windowXmin * r->sx;
  r->sy = (r->viewportYmax - r->viewportYmin) / (r->windowYmax - r->windowYmin);
  r->ty = r->viewportYmin - r->windowYmin * r->sy;
  r->wdScale = sqrt(r->sx * r->sx + r->sy * r->sy);
}
}  // namespace

void wdInitCanvas(RzCanvasRecord* r) {
  if (!r) return;
  r->windowXmin = 0;
  r->windowXmax = r->widthMM;
  r->windowYmin = 0;
  r->windowYmax = r->heightMM;
  r->viewportXmin = 0;
  // Pixels count from 0, so the last column is width - 1.
  r->viewportXmax = r->width - 1;
  r->viewportYmin = 0;
  r->viewportYmax = r->height - 1;
  computeTransform(r);
}

void wdSetCurrent(RzCanvasRecord* record) { current = record; }

void wdNotifyMode(int mode) {
  if (!current || mode == current->worldModeNoticed) return;
  // Stored before the driver is called, so a repeated notice of the same mode stops at the test
  // above.
  current->worldModeNoticed = mode;
  current->table.worldMode(mode);
}

void wdWindow(double xmin, double xmax, double ymin, double ymax) {
  RzCanvasRecord* r = current;
  if (!r) return;
  r->windowXmin = xmin;
  r->windowXmax = xmax;
  r->windowYmin = ymin;
  r->windowYmax = ymax;
  computeTransform(r);
  if (r->table.worldWindow)
    r->table.worldWindow(xmin, xmax, ymin, ymax);
  else if (r->worldModeNoticed != 0)
    r->table.worldMode(-1);
}

void wdViewport(int xmin, int xmax, int ymin, int ymax) {
  RzCanvasRecord* r = current;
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
  if (!current) return;
  if (xmin) *xmin = current->windowXmin;
  if (xmax) *xmax = current->windowXmax;
  if (ymin) *ymin = current->windowYmin;
  if (ymax) *ymax = current->windowYmax;
}

void wdGetViewport(int* xmin, int* xmax, int* ymin, int* ymax) {
  if (!current) return;
  if (xmin) *xmin = current->viewportXmin;
  if (xmax) *xmax = current->viewportXmax;
  if (ymin) *ymin = current->viewportYmin;
  if (ymax) *ymax = current->viewportYmax;
}

void wdWorld2Canvas(double x, double y, int* cx, int* cy) {
  if (!current) return;
  // The cast drops the fraction toward zero, so 50.7 becomes 50 and converting back does not
  // restore the exact world value.
  if (cx) *cx = (int)(x * current->sx + current->tx);
  if (cy) *cy = (int)(y * current->sy + current->ty);
}

void wdCanvas2World(int cx, int cy, double* x, double* y) {
  if (!current) return;
  if (x) *x = (cx - current->tx) / current->sx;
  if (y) *y = (cy - current->ty) / current->sy;
}
