// Clip state and polygons built vertex by vertex. The clip rectangle is kept
// in device coordinates, inclusive; both vertex buffers always hold one
// spare point beyond their capacity so drivers can close a polygon in place.
#include <cstdlib>
#include <cstring>

#include "graphics/core/core_internal.h"
#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"
#include "graphics/wd.h"

using namespace rzcore;

namespace {
// A polygon starts in rzBegin, which fixes its mode and resets the count, grows by one mapped
// point per rzVertex, and leaves in rzEnd through the simulation, the world slot or the integer
// slot. Integer and world vertices have separate buffers but one count, and useVerticesD tells
// which buffer is in use. Ending in mode 3 also stores the points as the clip polygon, which
// rzClip requires for mode 2. The clip getters undo the mapping to return the caller's
// coordinates.
constexpr int kVertexStep = 100;
constexpr int kClipPolyCopy = 100;
// Returned by rzGetClipPoly, so the next successful call overwrites the points.
int clipPolyCopy[2 * kClipPolyCopy];

// Grows an int-pair buffer to capacity + step points (plus the spare one).
template <typename T> bool grow(T** buffer, int* capacity) {
  long long wanted = (long long)*capacity + kVertexStep;
  // The cap keeps every index 2 * i + 1 within int. From capacity 0 the first growth gives 100
  // points and allocates 101.
  if (wanted + 1 > (long long)(INT_MAX / 2)) return false;
  T* bigger = (T*)realloc(*buffer, (size_t)(wanted + 1) * 2 * sizeof(T));
  // realloc leaves the old block valid on failure, so buffer and capacity stay unchanged and still
  // agree.
  if (!bigger) return false;
  *buffer = bigger;
  *capacity = (int)wanted;
  return true;
}

void ensureBuffers(RzCanvasRecord* r) {
  if (!r->vertices) {
    r->vertexCapacity = 0;
    grow(&r->vertices, &r->vertexCapacity);
  }
  if (!r->verticesD) {
    r->vertexCapacityD = 0;
    grow(&r->verticesD, &r->vertexCapacityD);
  }
}
} // namespace

int rzClip(int mode) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) return -1;
  int previous = r->clipMode;
  // -1 only queries, and an unchanged mode skips the driver.
  if (mode == -1 || mode == previous || (mode == 2 && !r->clipPoly)) return previous;
  wdNotifyMode(0);
  r->clipMode = r->table.clip(mode);
  return previous;
}

void rzClipArea(int xmin, int xmax, int ymin, int ymax) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r || !rzCheckBox(xmin, xmax, ymin, ymax)) return;
  mapRect(r, &xmin, &xmax, &ymin, &ymax);
  // Compared after mapping, because the record holds device coordinates.
  if (xmin == r->clipXmin && xmax == r->clipXmax && ymin == r->clipYmin && ymax == r->clipYmax)
    return;
  wdNotifyMode(0);
  // The driver may adjust the rectangle through these addresses, and the adjusted values are what
  // is stored.
  r->table.clipArea(&xmin, &xmax, &ymin, &ymax);
  r->clipXmin = xmin;
  r->clipXmax = xmax;
  r->clipYmin = ymin;
  r->clipYmax = ymax;
}

int rzGetClipArea(int* xmin, int* xmax, int* ymin, int* ymax) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) return -1;
  int x0 = r->clipXmin, x1 = r->clipXmax, y0 = r->clipYmin, y1 = r->clipYmax;
  if (r->invertY) {
    // Mirroring swaps the ends: with height 480, device rows 100 to 200 become 279 to 379, so the
    // low bound comes from y1. The origin is taken off only after this.
    int lo = addSat((long long)r->height - 1, -(long long)y1);
    int hi = addSat((long long)r->height - 1, -(long long)y0);
    y0 = lo;
    y1 = hi;
  }
  if (r->originInUse) {
    x0 = addSat(x0, -(long long)r->originX);
    x1 = addSat(x1, -(long long)r->originX);
    y0 = addSat(y0, -(long long)r->originY);
    y1 = addSat(y1, -(long long)r->originY);
  }
  if (xmin) *xmin = x0;
  if (xmax) *xmax = x1;
  if (ymin) *ymin = y0;
  if (ymax) *ymax = y1;
  return r->clipMode;
}

int* rzGetClipPoly(int* n) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) return nullptr;
  // The count is set before the size test, so a polygon of more than 100 points returns null but
  // still tells its length.
  if (n) *n = r->clipPolyCount;
  if (!r->clipPoly || r->clipPolyCount > kClipPolyCopy) return nullptr;
  for (int i = 0; i < r->clipPolyCount; i++) {
    int x = r->clipPoly[2 * i], y = r->clipPoly[2 * i + 1];
    if (r->invertY) y = addSat((long long)r->height - 1, -(long long)y);
    if (r->originInUse) {
      x = addSat(x, -(long long)r->originX);
      y = addSat(y, -(long long)r->originY);
    }
    clipPolyCopy[2 * i] = x;
    clipPolyCopy[2 * i + 1] = y;
  }
  return clipPolyCopy;
}

void rzBegin(int mode) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) return;
  r->polySimulated = 0;
  // Hollow interiors turn a fill into mode 2. This must precede the flag test, which then looks at
  // the polyline flag instead of the polygon one.
  if (mode == 0 && r->interiorStyle == 4) mode = 2;
  const int f = r->simFlags;
  if (((mode == 1 || mode == 2) && (f & RZ_SIM_POLYLINE)) || (mode == 0 && (f & RZ_SIM_POLYGON)) ||
      (f & (RZ_SIM_CLIPAREA | RZ_SIM_CLIPPOLY)))
    r->polySimulated = 1;
  ensureBuffers(r);
  r->vertexCount = 0;
  r->polyMode = mode;
}

void rzVertex(int x, int y) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) return;
  r->useVerticesD = 0;
  mapPoint(r, &x, &y);
  ensureBuffers(r);
  // Each buffer grows against its own capacity: world vertices share the count.
  if (r->vertexCount >= r->vertexCapacity && !grow(&r->vertices, &r->vertexCapacity)) return;
  if (!r->vertices) return;
  r->vertices[2 * r->vertexCount] = x;
  r->vertices[2 * r->vertexCount + 1] = y;
  r->vertexCount++;
}

void rzEnd() {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) return;
  const int mode = r->polyMode, n = r->vertexCount;
  // Mode 1 needs two points and the others three. With fewer nothing is drawn, and in mode 3 the
  // old clip polygon stays.
  if ((mode == 1 && n < 2) || (mode != 1 && n < 3)) {
    r->vertexCount = 0;
    return;
  }
  const bool world = r->useVerticesD && r->table.worldPoly;
  if (r->useVerticesD && !world && !r->polySimulated) {
    // World vertices whose slot went away meanwhile: the integer buffer does
    // not hold them, so nothing is drawn.
    r->vertexCount = 0;
    return;
  }
  // Simulation takes precedence over both driver slots.
  if (r->polySimulated) {
    wdNotifyMode(0);
    rzsimPoly(mode, r->vertices, n);
  } else if (world) {
    wdNotifyMode(1);
    r->table.worldPoly(mode, r->verticesD, n);
  } else {
    wdNotifyMode(0);
    r->table.poly(mode, r->vertices, n);
  }
  if (mode == 3) {
    // Both old copies go, so an integer and a world clip polygon never exist together. If the new
    // copy fails, its count stays 0.
    free(r->clipPoly);
    free(r->clipPolyD);
    r->clipPoly = nullptr;
    r->clipPolyD = nullptr;
    r->clipPolyCount = r->clipPolyCountD = 0;
    if (r->useVerticesD) {
      r->clipPolyD = copyPoints(r->verticesD, n);
      if (r->clipPolyD) r->clipPolyCountD = n;
    } else {
      r->clipPoly = copyPoints(r->vertices, n);
      if (r->clipPoly) r->clipPolyCount = n;
    }
  }
  r->vertexCount = 0;
}
