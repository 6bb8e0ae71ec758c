// Integer drawing primitives of the active canvas. Each converts to device
// coordinates, tells the world layer integer drawing follows, decides whether
// the library clips or draws in the driver's place, and calls one slot.
#include <cmath>

#include "graphics/core/core_internal.h"
#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"
#include "graphics/wd.h"

using namespace rzcore;

namespace {
// Draws points, lines, rectangles, boxes, arcs, sectors and text and scrolls areas on the active
// canvas, doing nothing without one. Coordinates are mapped once, and clip tests and driver slots
// then work on device coordinates. A function that hands over to another public one, such as a
// one-point line to rzPixel, does so before mapping, or the origin and the flip would be applied
// twice. Where clipping is simulated, the primitive may be dropped, shortened or passed to an
// rzsim function instead of the slot.
bool pointClippedAway(const RzCanvasRecord* r, int x, int y) {
  if (rectClipSimulated(r) && !rzsimPointInClipRect(x, y)) return true;
  if (polyClipSimulated(r) && !rzsimPointInClipPoly(x, y)) return true;
  return false;
}

// Remainder of division by 360 with the sign of the angle; the end is
// raised by a turn when it is not beyond the start.
void reduceAngles(double* a1, double* a2) {
  *a1 = fmod(*a1, 360.0);
  *a2 = fmod(*a2, 360.0);
  // 350 to 10 becomes 350 to 370, and 0 to 360, reduced to 0 and 0, becomes a full turn again.
  if (*a2 <= *a1) *a2 += 360.0;
}

void arcOrSector(bool sector, int xc, int yc, int w, int h, double a1, double a2) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) return;
  // Equal angles must be caught before the reduction: 0 to 0 draws nothing, but afterwards it
  // could not be told from 0 to 360.
  if (a1 == a2 || w == 0 || h == 0) return;
  reduceAngles(&a1, &a2);
  mapPoint(r, &xc, &yc);
  wdNotifyMode(0);
  const int own = sector ? RZ_SIM_SECTOR : RZ_SIM_ARC;
  // The library draws in the driver's place only when some clipping is simulated, a clip mode is
  // set and the primitive's own flag is not; in the other cases the slot gets the call.
  if ((r->simFlags & (RZ_SIM_CLIPAREA | RZ_SIM_CLIPPOLY)) && !(r->simFlags & own) &&
      r->clipMode != 0) {
    if (sector)
      rzsimSector(xc, yc, w, h, a1, a2);
    else
      rzsimArc(xc, yc, w, h, a1, a2);
    return;
  }
  if (sector)
    r->table.sector(xc, yc, w, h, a1, a2);
  else
    r->table.arc(xc, yc, w, h, a1, a2);
}
} // namespace

void rzPixel(int x, int y, long colour) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) return;
  mapPoint(r, &x, &y);
  if (pointClippedAway(r, x, y)) return;
  wdNotifyMode(0);
  r->table.pixel(x, y, colour);
}

void rzMark(int x, int y) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) return;
  // A mark of size 1 is a single pixel in the foreground colour, so the mark slot is not used.
  if (r->markSize == 1) {
    rzPixel(x, y, r->foreground);
    return;
  }
  mapPoint(r, &x, &y);
  if (pointClippedAway(r, x, y)) return;
  wdNotifyMode(0);
  r->table.mark(x, y);
}

void rzLine(int x1, int y1, int x2, int y2) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) return;
  if (x1 == x2 && y1 == y2) {
    rzPixel(x1, y1, r->foreground);
    return;
  }
  mapPoint(r, &x1, &y1);
  mapPoint(r, &x2, &y2);
  wdNotifyMode(0);
  if (!(r->simFlags & RZ_SIM_LINE)) { // a simulated line clips itself
    if (rectClipSimulated(r)) {
      // The end points are shortened in place; false means that no part of the line is visible.
      if (!rzsimClipLineRect(&x1, &y1, &x2, &y2)) return;
    } else if (polyClipSimulated(r)) {
      // No slot call follows for a polygon clip, so this function has to take care of the drawing.
      rzsimClipLinePoly(x1, y1, x2, y2);
      return;
    }
  }
  r->table.line(x1, y1, x2, y2);
}

void rzRect(int xmin, int xmax, int ymin, int ymax) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r || !rzCheckBox(xmin, xmax, ymin, ymax)) return;
  mapRect(r, &xmin, &xmax, &ymin, &ymax);
  wdNotifyMode(0);
  const int sides[4][4] = {{xmin, ymin, xmin, ymax},
                           {xmin, ymax, xmax, ymax},
                           {xmax, ymax, xmax, ymin},
                           {xmax, ymin, xmin, ymin}};
  if (rectClipSimulated(r)) {
    // The sides are cut by the library here, so clipping is off while the line slot draws them.
    // The loop has no early exit, which ensures that the clip area is switched on again below.
    rzClip(RZ_CLIP_OFF);
    for (const auto& s : sides) {
      // Works on copies because clipping changes its arguments, while the table of sides is
      // constant.
      int a = s[0], b = s[1], c = s[2], d = s[3];
      if (rzsimClipLineRect(&a, &b, &c, &d)) r->table.line(a, b, c, d);
    }
    rzClip(RZ_CLIP_AREA);
  } else if (polyClipSimulated(r)) {
    for (const auto& s : sides)
      rzsimClipLinePoly(s[0], s[1], s[2], s[3]);
  } else {
    r->table.rect(xmin, xmax, ymin, ymax);
  }
}

void rzBox(int xmin, int xmax, int ymin, int ymax) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r || !rzCheckBox(xmin, xmax, ymin, ymax)) return;
  // Interior style 4 draws only the outline; rzSector likewise turns into rzArc.
  if (r->interiorStyle == 4) {
    rzRect(xmin, xmax, ymin, ymax);
    return;
  }
  mapRect(r, &xmin, &xmax, &ymin, &ymax);
  wdNotifyMode(0);
  if (!(r->simFlags & RZ_SIM_BOX)) {
    if (rectClipSimulated(r)) {
      // The clipped box is still a rectangle, so the driver's slot can draw it; under a polygon
      // clip it may not be, and rzsimBox takes over.
      if (!rzsimClipBoxRect(&xmin, &xmax, &ymin, &ymax)) return;
    } else if (polyClipSimulated(r)) {
      rzsimBox(xmin, xmax, ymin, ymax);
      return;
    }
  }
  r->table.box(xmin, xmax, ymin, ymax);
}

void rzArc(int xc, int yc, int w, int h, double angle1, double angle2) {
  arcOrSector(false, xc, yc, w, h, angle1, angle2);
}

void rzSector(int xc, int yc, int w, int h, double angle1, double angle2) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) return;
  if (r->interiorStyle == 4) {
    rzArc(xc, yc, w, h, angle1, angle2);
    return;
  }
  arcOrSector(true, xc, yc, w, h, angle1, angle2);
}

void rzText(int x, int y, const char* text) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r || !text || !*text) return;
  mapPoint(r, &x, &y);
  wdNotifyMode(0);
  if (rectClipSimulated(r) && !rzsimClipText(x, y, text)) return;
  r->table.text(x, y, text);
}

void rzScrollArea(int xmin, int xmax, int ymin, int ymax, int dx, int dy) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r || !rzCheckBox(xmin, xmax, ymin, ymax) || (dx == 0 && dy == 0)) return;
  mapRect(r, &xmin, &xmax, &ymin, &ymax);
  // dy is a distance, not a position, so the flip only changes its sign: 5 becomes -5. addSat
  // turns the negated INT_MIN into INT_MAX instead of overflowing.
  if (r->invertY) dy = addSat(0, -(long long)dy);
  wdNotifyMode(0);
  r->table.scrollArea(xmin, xmax, ymin, ymax, dx, dy);
}

void rzScrollAreaAlias(int xmin, int xmax, int ymin, int ymax, int dx, int dy) {
  rzScrollArea(xmin, xmax, ymin, ymax, dx, dy);
}
