// Polygon sets: sub-polygons ended by close flags, filled as one canvas
// polygon (holes by the canvas's fill rule), and their edges drawn by the
// flag of the point each edge leaves.
#include "cgm/player/player_internal.h"
#include "graphics/rz.h"

namespace {

bool closes(int16_t flag) {
  return flag == 2 || flag == 3;
}
bool visible(int16_t flag) {
  return flag == 1 || flag == 3;
}

void vertexOf(const CgmPoint& p) {
  rzVertex(cgmVdcToCanvasX(p.x), cgmVdcToCanvasY(p.y));
}

void fillPass(int32_t count, const CgmPoint* points, const int16_t* flags) {
  rzBegin(cgmApplyInteriorStyle(cgmAttributes.interiorStyle));
  int32_t start = 0;
  for (int32_t i = 0; i < count; i++) {
    vertexOf(points[i]);
    if (closes(flags[i])) {
      vertexOf(points[start]);
      start = i + 1;
    }
  }
  rzEnd();
}

// Edges of points[s..e]; edge k leaves point s + k, the last one closes.
void subPolygonEdges(const CgmPoint* points, const int16_t* flags, int32_t s, int32_t e) {
  const int32_t n = e - s + 1;
  if (n < 2) return;
  int32_t hiddenEdge = -1;
  for (int32_t k = 0; k < n; k++) {
    if (!visible(flags[s + k])) {
      hiddenEdge = k;
      break;
    }
  }
  if (hiddenEdge < 0) {
    rzBegin(RZ_POLY_CLOSED);
    for (int32_t k = 0; k < n; k++)
      vertexOf(points[s + k]);
    rzEnd();
    return;
  }
  // Walk once round from the edge after a hidden one, so a run of visible
  // edges that wraps past the first point stays one polyline.
  bool open = false;
  for (int32_t step = 1; step <= n; step++) {
    const int32_t k = (hiddenEdge + step) % n;
    if (visible(flags[s + k])) {
      if (!open) {
        rzBegin(RZ_POLY_OPEN);
        vertexOf(points[s + k]);
        open = true;
      }
      vertexOf(points[s + (k + 1) % n]);
    } else if (open) {
      rzEnd();
      open = false;
    }
  }
  if (open) rzEnd();
}

void edgePass(int32_t count, const CgmPoint* points, const int16_t* flags) {
  const CgmAttributes& a = cgmAttributes;
  cgmForeground(a.edgeColour);
  cgmApplyLineWidth(a.edgeWidth);
  int32_t start = 0;
  for (int32_t i = 0; i < count; i++) {
    if (closes(flags[i]) || i == count - 1) {
      subPolygonEdges(points, flags, start, i);
      start = i + 1;
    }
  }
}

} // namespace

int cgmDrawPolygonSet(int absolute, int32_t count, CgmPoint* points, const int16_t* flags) {
  if (!points || !flags || count < 1) return 0;
  if (!absolute) {
    for (int32_t i = 1; i < count; i++) {
      points[i].x += points[i - 1].x;
      points[i].y += points[i - 1].y;
    }
  }
  if (!cgmPointsFinite(points, count)) return 0;
  double xmin, ymin, xmax, ymax;
  cgmPointsBox(points, count, &xmin, &ymin, &xmax, &ymax);
  if (cgmBoxHidden(xmin, ymin, xmax, ymax)) return 0;
  const CgmAttributes& a = cgmAttributes;
  cgmForeground(a.fillColour);
  if (a.interiorStyle != 0 && a.interiorStyle != 4) fillPass(count, points, flags);
  if (a.edgeVisibility == 1) edgePass(count, points, flags);
  return 0;
}
