// Straight-edged primitives of the metafile drawn on the active canvas:
// polylines, disjoint polylines, markers, text, polygons, rectangles and the
// generalised drawing primitive. A primitive whose box lies wholly outside
// the visible box, or that holds a coordinate that is not finite, is not
// drawn; incremental forms are turned into absolute positions first.
#include "cgm/player/player_internal.h"
#include "graphics/rz.h"

namespace {

// Accumulates incremental offsets in place.
void absolute(CgmPoint* points, int32_t count) {
  for (int32_t i = 1; i < count; i++) {
    points[i].x += points[i - 1].x;
    points[i].y += points[i - 1].y;
  }
}

bool hidden(const CgmPoint* points, int32_t count) {
  if (!points || count < 1 || !cgmPointsFinite(points, count)) return true;
  double xmin, ymin, xmax, ymax;
  cgmPointsBox(points, count, &xmin, &ymin, &xmax, &ymax);
  return cgmBoxHidden(xmin, ymin, xmax, ymax);
}

void vertices(const CgmPoint* points, int32_t count) {
  for (int32_t i = 0; i < count; i++)
    rzVertex(cgmVdcToCanvasX(points[i].x), cgmVdcToCanvasY(points[i].y));
}

void lineAttributes() {
  const CgmAttributes& a = cgmAttributes;
  cgmLineTypeToCanvas(a.lineType);
  cgmApplyLineWidth(a.lineWidth);
  cgmForeground(a.lineColour);
}

int polyline(int32_t count, const CgmPoint* points) {
  if (hidden(points, count)) return 0;
  lineAttributes();
  rzBegin(RZ_POLY_OPEN);
  vertices(points, count);
  rzEnd();
  return 0;
}

int disjoint(int32_t count, const CgmPoint* points) {
  if (!points || count < 2) return 1;
  if (hidden(points, count)) return 0;
  lineAttributes();
  for (int32_t i = 0; i + 1 < count; i += 2)
    rzLine(cgmVdcToCanvasX(points[i].x), cgmVdcToCanvasY(points[i].y),
           cgmVdcToCanvasX(points[i + 1].x), cgmVdcToCanvasY(points[i + 1].y));
  return 0;
}

int markers(int32_t count, const CgmPoint* points) {
  if (hidden(points, count)) return 0;
  const CgmAttributes& a = cgmAttributes;
  cgmMarkerTypeToCanvas(a.markerType);
  cgmApplyMarkerSize(a.markerSize);
  cgmForeground(a.markerColour);
  for (int32_t i = 0; i < count; i++)
    rzMark(cgmVdcToCanvasX(points[i].x), cgmVdcToCanvasY(points[i].y));
  return 0;
}

// A filled area in the fill colour through the interior style. A hollow or
// empty style draws its outline, in the line width as a polygon's fill pass
// has it (not the width some earlier primitive left on the canvas).
void filled(const CgmPoint* points, int32_t count) {
  cgmForeground(cgmAttributes.fillColour);
  cgmApplyLineWidth(cgmAttributes.lineWidth);
  rzBegin(cgmApplyInteriorStyle(cgmAttributes.interiorStyle));
  vertices(points, count);
  rzEnd();
}

} // namespace

int cgmDrawPolyline(int32_t count, CgmPoint* points) {
  return polyline(count, points);
}

int cgmDrawIncrPolyline(int32_t count, CgmPoint* points) {
  if (points && count > 0) absolute(points, count);
  return polyline(count, points);
}

int cgmDrawDisjtPolyline(int32_t count, CgmPoint* points) {
  return disjoint(count, points);
}

int cgmDrawIncrDisjtPolyline(int32_t count, CgmPoint* points) {
  if (points && count > 0) absolute(points, count);
  return disjoint(count, points);
}

int cgmDrawPolymarker(int32_t count, CgmPoint* points) {
  return markers(count, points);
}

int cgmDrawIncrPolymarker(int32_t count, CgmPoint* points) {
  if (points && count > 0) absolute(points, count);
  return markers(count, points);
}

int cgmDrawText(int /*kind*/, const char* text, CgmPoint at) {
  if (!text) return 0;
  const CgmAttributes& a = cgmAttributes;
  cgmForeground(a.textColour);
  cgmApplyFont(a.typeface, a.fontStyle, a.charHeight);
  rzText(cgmVdcToCanvasX(at.x), cgmVdcToCanvasY(at.y), text);
  return 0;
}

int cgmDrawPolygon(int32_t count, CgmPoint* points) {
  if (hidden(points, count)) return 0;
  const CgmAttributes& a = cgmAttributes;
  cgmForeground(a.fillColour);
  cgmApplyLineWidth(a.lineWidth);
  if (a.interiorStyle != 0 && a.interiorStyle != 4) {
    rzBegin(cgmApplyInteriorStyle(a.interiorStyle));
    vertices(points, count);
    rzEnd();
  }
  if (a.edgeVisibility == 1) {
    cgmForeground(a.edgeColour);
    cgmApplyLineWidth(a.edgeWidth);
    rzBegin(RZ_POLY_CLOSED);
    vertices(points, count);
    rzEnd();
  }
  return 0;
}

int cgmDrawIncrPolygon(int32_t count, CgmPoint* points) {
  if (points && count > 0) absolute(points, count);
  if (hidden(points, count)) return 0;
  filled(points, count);
  return 0;
}

int cgmDrawRect(CgmPoint first, CgmPoint second) {
  const CgmPoint corners[4] = {first, {second.x, first.y}, second, {first.x, second.y}};
  if (hidden(corners, 4)) return 0;
  filled(corners, 4);
  return 0;
}

int cgmDrawGdp(int32_t identifier, const CgmPoint* points, int32_t count, const char* text) {
  if (identifier == -4)
    cgmTraceHeader(points, count, text);
  else if (identifier == -5)
    cgmTraceSamples(text);
  return 0;
}
