// Pattern and stipple fills tiled by hand: the older platform family's
// brushes hold only 8 x 8 pixels, so a larger tile is copied across the
// part of the shape's box on the canvas through a clip region of the shape. Tiles sit on a grid
// anchored at the device origin, as a brush's would.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/drivers/gdi.h"

namespace {
constexpr double kRadians = 0.01745329251994;

int floorDiv(int a, int b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

void blitPattern(RzGdiCanvas* g, int left, int top, int right, int bottom) {
  const bool isPattern = g->record->interiorStyle == 3;
  HDC tile = isPattern ? g->patternDC : g->stippleDC;
  const int cw = isPattern ? g->patternTileW : g->stippleTileW;
  const int ch = isPattern ? g->patternTileH : g->stippleTileH;
  // Only the part on the canvas can show: a shape far larger than the
  // canvas must not cost a tile per cell of its whole box.
  const RzCanvasRecord* r = g->record;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, r->width);
  bottom = std::min(bottom, r->height);
  if (!tile || cw <= 0 || ch <= 0 || right <= left || bottom <= top) return;
  const int cols = (int)(((long long)right + cw - left - 1) / cw);
  const int rows = (int)(((long long)bottom + ch - top - 1) / ch);
  // Floor division: a shape left of or above the origin starts on the tile
  // that covers it.
  const int x0 = floorDiv(left, cw), y0 = floorDiv(top, ch);
  for (int i = 0; i <= cols; i++)
    for (int j = 0; j <= rows; j++)
      BitBlt(g->dc, cw * (x0 + i), ch * (y0 + j), cw, ch, tile, 0, 0, g->rop);
}

// The canvas's clip as a fresh region, or none without clipping.
HRGN clipRegionOf(RzGdiCanvas* g) {
  const RzCanvasRecord* r = g->record;
  if (r->clipMode == 0) return nullptr;
  if (r->clipMode == 1)
    return CreateRectRgn(r->clipXmin, r->clipYmin, r->clipXmax + 1, r->clipYmax + 1);
  return CreatePolygonRgn(g->clipPoints, g->clipPointCount, ALTERNATE);
}

// Clips to the shape (and the canvas's clip), tiles its box, and puts the
// canvas's clip back.
void tileThrough(RzGdiCanvas* g, HRGN shape, int left, int top, int right, int bottom) {
  if (!shape) return;
  if (HRGN clip = clipRegionOf(g)) {
    CombineRgn(shape, shape, clip, RGN_AND);
    DeleteObject(clip);
  }
  SelectClipRgn(g->dc, shape);
  blitPattern(g, left, top, right, bottom);
  SelectClipRgn(g->dc, g->record->clipMode != 0 ? g->clipRegion : nullptr);
  DeleteObject(shape);
}

// Where a sector's edge at `angle` meets its box, and on which side:
// 0 top, 1 left, 2 bottom, 3 right.
POINT arcEndPoint(double angle, int left, int top, int right, int bottom, int* side) {
  double a = angle;
  if (a > 360) a = std::fmod(a, 360);
  if (a < 0) a = 360 - std::fmod(-a, 360);
  const int hw = (right - left) / 2, hh = (bottom - top) / 2;
  const double t = std::tan(a * kRadians);
  if (a >= 45 && a < 135) {
    *side = 0;
    return {left + hw + (int)std::trunc(hh / t), top};
  }
  if (a >= 135 && a < 225) {
    *side = 1;
    return {left, top + hh + (int)std::trunc(hw * t)};
  }
  if (a >= 225 && a < 315) {
    *side = 2;
    return {left + hw + (int)std::trunc(hh / std::tan(-a * kRadians)), bottom};
  }
  *side = 3;
  return {right, top + hh - (int)std::trunc(hw * t)};
}
} // namespace

namespace rzwin {

void fillRectPattern(RzGdiCanvas* g, int left, int top, int right, int bottom) {
  tileThrough(g, CreateRectRgn(left, top, right, bottom), left, top, right, bottom);
}

void fillSectorPattern(RzGdiCanvas* g, int left, int top, int right, int bottom, double a1,
                       double a2) {
  int s1 = 0, s2 = 0;
  const POINT start = arcEndPoint(a1, left, top, right, bottom, &s1);
  const POINT end = arcEndPoint(a2, left, top, right, bottom, &s2);
  const POINT corners[4] = {{right, top}, {left, top}, {left, bottom}, {right, bottom}};
  const POINT centre = {left + (right - left) / 2, top + (bottom - top) / 2};
  POINT p[9];
  int n = 0;
  p[n++] = centre;
  p[n++] = start;
  const bool sameSide = s1 == s2 && a1 < a2 && (s1 != 3 || end.y < start.y);
  if (!sameSide) {
    if (a1 < a2) {
      int k = (s1 + 1) % 4;
      for (int guard = 0; guard < 4; guard++) {
        p[n++] = corners[k];
        if (k == s2) break;
        k = (k + 1) % 4;
      }
    } else {
      int k = s1;
      const int last = (s2 + 1) % 4;
      for (int guard = 0; guard < 4; guard++) {
        p[n++] = corners[k];
        if (k == last) break;
        k = (k + 3) % 4;
      }
    }
  }
  p[n++] = end;
  p[n++] = centre;
  HRGN ellipse = CreateEllipticRgn(left, top, right, bottom);
  HRGN wedge = CreatePolygonRgn(p, n, ALTERNATE);
  if (ellipse && wedge) CombineRgn(ellipse, ellipse, wedge, RGN_AND);
  if (wedge) DeleteObject(wedge);
  tileThrough(g, ellipse, left, top, right, bottom);
}

void fillPolyPattern(RzGdiCanvas* g, const POINT* points, int n) {
  if (n < 2) return;
  POINT* kept = (POINT*)malloc((size_t)n * sizeof(POINT));
  if (!kept) return;
  int count = 0;
  filterPoints(points, n - 1, kept, &count);
  if (count >= 2) {
    int left = kept[0].x, right = kept[0].x, top = kept[0].y, bottom = kept[0].y;
    for (int i = 1; i < count; i++) {
      left = std::min<int>(left, kept[i].x);
      right = std::max<int>(right, kept[i].x);
      top = std::min<int>(top, kept[i].y);
      bottom = std::max<int>(bottom, kept[i].y);
    }
    tileThrough(g, CreatePolygonRgn(kept, count, ALTERNATE), left, top, right + 1, bottom + 1);
  }
  free(kept);
}
} // namespace rzwin
