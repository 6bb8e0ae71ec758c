// World primitives: each goes to the driver's world slot, announced by the
// world-mode notice, when the driver has one and the library does not clip;
// otherwise the points are transformed and the integer primitive draws.
#include <cstdlib>

#include "graphics/core/core_internal.h"
#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"
#include "graphics/wd.h"
#include "graphics/world/world_internal.h"

using namespace rzworld;

namespace {
// Draws world primitives by one of two routes, chosen anew on each call from the driver's table
// and the clipping state. On the driver route the mode notice always comes before the slot call,
// and coordinates stay in world units. On the other route the points become saturated pixels and
// the integer primitive takes over, including its clipping. Polygon vertices are collected in the
// canvas record, as world and device points side by side under one shared count.
constexpr int kVertexStep = 100;

// Grows a buffer of point pairs by one step, keeping room for one spare point.
template <typename T> bool grow(T** buffer, int* capacity) {
  const long long wanted = (long long)*capacity + kVertexStep;
  // Vertex indices are computed as int from twice the count, so the doubled capacity, spare point
  // included, has to stay within the int range.
  if (wanted + 1 > (long long)(INT_MAX / 2)) return false;
  T* bigger = (T*)realloc(*buffer, (size_t)(wanted + 1) * 2 * sizeof(T));
  // A failed realloc leaves the old block valid, and buffer and capacity are not yet changed, so
  // the points collected so far survive.
  if (!bigger) return false;
  *buffer = bigger;
  *capacity = (int)wanted;
  return true;
}
} // namespace

void wdPixel(double x, double y, long colour) {
  RzCanvasRecord* r = current();
  if (!r) return;
  rzPixel(mapX(r, x), mapY(r, y), colour);
}

void wdMark(double x, double y) {
  RzCanvasRecord* r = current();
  if (!r) return;
  if (!r->table.worldMark) {
    rzMark(mapX(r, x), mapY(r, y));
    return;
  }
  // A mark is a single point, so simulated clipping can be decided here by testing that point, and
  // a visible mark still goes to the world slot.
  if (r->simFlags & (RZ_SIM_CLIPAREA | RZ_SIM_CLIPPOLY)) {
    int cx = mapX(r, x), cy = mapY(r, y);
    // The clip tests run on device pixels. With inverted y and a height of 480, row 0 becomes 479;
    // addSat does the subtraction.
    if (r->invertY) cy = rzcore::addSat((long long)r->height - 1, -(long long)cy);
    if (rzcore::rectClipSimulated(r) && !rzsimPointInClipRect(cx, cy)) return;
    if (rzcore::polyClipSimulated(r) && !rzsimPointInClipPoly(cx, cy)) return;
  }
  wdNotifyMode(1);
  r->table.worldMark(x, y);
}

void wdLine(double x1, double y1, double x2, double y2) {
  RzCanvasRecord* r = current();
  if (!r) return;
  if (r->table.worldLine && !clipSimulated(r)) {
    wdNotifyMode(1);
    r->table.worldLine(x1, y1, x2, y2);
    return;
  }
  rzLine(mapX(r, x1), mapY(r, y1), mapX(r, x2), mapY(r, y2));
}

void wdRect(double xmin, double xmax, double ymin, double ymax) {
  RzCanvasRecord* r = current();
  if (!r) return;
  if (r->table.worldRect && !clipSimulated(r)) {
    wdNotifyMode(1);
    r->table.worldRect(xmin, xmax, ymin, ymax);
    return;
  }
  rzRect(mapX(r, xmin), mapX(r, xmax), mapY(r, ymin), mapY(r, ymax));
}

void wdBox(double xmin, double xmax, double ymin, double ymax) {
  RzCanvasRecord* r = current();
  if (!r) return;
  // Style 4 is handed to wdRect before any slot is looked at, so worldBox is not used for it.
  // wdSector turns to wdArc in the same way.
  if (r->interiorStyle == 4) {
    wdRect(xmin, xmax, ymin, ymax);
    return;
  }
  if (r->table.worldBox && !clipSimulated(r)) {
    wdNotifyMode(1);
    r->table.worldBox(xmin, xmax, ymin, ymax);
    return;
  }
  rzBox(mapX(r, xmin), mapX(r, xmax), mapY(r, ymin), mapY(r, ymax));
}

void wdArc(double xc, double yc, double w, double h, double angle1, double angle2) {
  RzCanvasRecord* r = current();
  if (!r) return;
  if (r->table.worldArc && !clipSimulated(r)) {
    wdNotifyMode(1);
    r->table.worldArc(xc, yc, w, h, angle1, angle2);
    return;
  }
  const int pw = lengthX(r, w), ph = lengthY(r, h);
  // Lengths truncate toward zero: a width of 0.4 at scale 2 gives 0 pixels, and then nothing is
  // drawn. The driver route above has no such test.
  if (pw != 0 && ph != 0) rzArc(mapX(r, xc), mapY(r, yc), pw, ph, angle1, angle2);
}

void wdSector(double xc, double yc, double w, double h, double angle1, double angle2) {
  RzCanvasRecord* r = current();
  if (!r) return;
  if (r->interiorStyle == 4) {
    wdArc(xc, yc, w, h, angle1, angle2);
    return;
  }
  const int pw = lengthX(r, w), ph = lengthY(r, h);
  // With a world slot present but clipping simulated, the integer sector draws instead, and only
  // when both pixel lengths are nonzero.
  if (r->table.worldSector) {
    if (!clipSimulated(r)) {
      wdNotifyMode(1);
      r->table.worldSector(xc, yc, w, h, angle1, angle2);
    } else if (pw != 0 && ph != 0) {
      rzSector(mapX(r, xc), mapY(r, yc), pw, ph, angle1, angle2);
    }
    return;
  }
  rzSector(mapX(r, xc), mapY(r, yc), pw, ph, angle1, angle2);
}

void wdText(double x, double y, const char* text) {
  RzCanvasRecord* r = current();
  if (!r) return;
  // Only a simulated clip rectangle in clip mode 1 sends text to the integer route; a simulated
  // clip polygon alone does not.
  if (r->table.worldText && !((r->simFlags & RZ_SIM_CLIPAREA) && r->clipMode == 1)) {
    wdNotifyMode(1);
    r->table.worldText(x, y, text);
    return;
  }
  rzText(mapX(r, x), mapY(r, y), text);
}

void wdVertex(double x, double y) {
  RzCanvasRecord* r = current();
  if (!r) return;
  if (!r->table.worldPoly) {
    rzVertex(mapX(r, x), mapY(r, y));
    return;
  }
  // Marks that this polygon has world coordinates in verticesD.
  r->useVerticesD = 1;
  if ((r->vertexCount >= r->vertexCapacityD || !r->verticesD) &&
      !grow(&r->verticesD, &r->vertexCapacityD))
    return;
  // The device point is kept in the integer buffer too: the library reads
  // it when it draws this polygon itself, and so does an integer vertex
  // added to the same polygon afterwards.
  if ((r->vertexCount >= r->vertexCapacity || !r->vertices) &&
      !grow(&r->vertices, &r->vertexCapacity))
    return;
  int cx = mapX(r, x), cy = mapY(r, y);
  // Applied before storing because the integer buffer holds device points, while mapX and mapY
  // give API pixels.
  rzcore::mapPoint(r, &cx, &cy);
  r->vertices[2 * r->vertexCount] = cx;
  r->vertices[2 * r->vertexCount + 1] = cy;
  r->verticesD[2 * r->vertexCount] = x;
  r->verticesD[2 * r->vertexCount + 1] = y;
  // Raised only after both buffers are written, so a vertex refused by grow leaves the count
  // unchanged. With three points stored, the fourth fills indices 6 and 7 in each buffer.
  r->vertexCount++;
}
