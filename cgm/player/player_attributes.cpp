// Metafile attributes turned into canvas attributes: line types and widths,
// markers, interior styles with hatches and patterns, fonts, text alignment,
// transparency and clipping. Sizes are bounded before they reach the canvas,
// and a hatch or pattern the file does not define fills solid.
#include <cmath>
#include <cstdlib>

#include "cgm/player/player_internal.h"
#include "graphics/rz.h"

namespace {

// Translates metafile attribute values into canvas settings, reading modes, scales and tables from
// the shared cgmPlayer and cgmAttributes. Lengths go through a pixel conversion and then through
// bounded, which gives the lower limit for NaN and clamps before the cast to an integer. Interior
// styles also yield the mode that polygon drawing passes to rzBegin. Line types, marker types and
// alignments outside their known range leave the canvas setting as it was.
int32_t bounded(double v, int32_t lo, int32_t hi) {
  if (!(v == v) || v < lo) return lo;
  if (v > hi) return hi;
  return (int32_t)v;
}

const CgmPattern* findPattern(int32_t index) {
  CgmList* table = cgmAttributes.patternTable;
  const int32_t n = table ? table->count : 0;
  // List positions start at 1. A missing table counts as empty, and the first entry with a
  // matching index wins.
  for (int32_t i = 1; i <= n; i++) {
    const CgmPattern* p = (const CgmPattern*)cgmListGet(table, i);
    if (p && p->index == index) return p;
  }
  return nullptr;
}

// The pattern's cells as canvas colours; false when the pattern is unusable.
bool applyPattern() {
  const CgmPattern* pattern = findPattern(cgmAttributes.patternIndex);
  if (!pattern || !pattern->colours) return false;
  // The count is -1 for unusable dimensions, so it must be tested before it sizes the allocation.
  const int64_t n = cgmCellCount(pattern->nx, pattern->ny);
  if (n < 0) return false;
  long* colours = (long*)std::malloc(sizeof(long) * (size_t)n);
  if (!colours) return false;
  const CgmColour& m = cgmPlayer.colourValueMax;
  for (int64_t i = 0; i < n; i++) {
    // In colour mode 0 a cell holds a table index in its r component; otherwise it already holds
    // the colour.
    const CgmColour c = cgmPlayer.colourMode == 0 ? cgmColourTableEntry(pattern->colours[i].r)
                                                  : pattern->colours[i];
    colours[i] = rzEncodeColor(cgmScaleComponent(c.r, m.r), cgmScaleComponent(c.g, m.g),
                               cgmScaleComponent(c.b, m.b));
  }
  rzPattern(pattern->nx, pattern->ny, colours);
  std::free(colours);
  return true;
}

} // namespace

void cgmLineTypeToCanvas(int32_t type) {
  // Types 1 to 5 become canvas styles 0 to 4.
  if (type >= 1 && type <= 5) rzLineStyle(type - 1);
}

void cgmApplyLineWidth(double width) {
  // Mode 0 measures the width in VDC units; other modes take it as a pixel count rounded to the
  // nearest. A width of 0.4 rounds to 0 and is then raised to 1, so a line never vanishes.
  const double pixels =
      cgmPlayer.lineWidthMode == 0 ? (double)cgmVdcLengthToPixels(width) : std::floor(width + 0.5);
  rzLineWidth(bounded(pixels, 1, CGM_MAX_LINE_PIXELS));
}

void cgmMarkerTypeToCanvas(int32_t type) {
  // dot, plus, asterisk, circle, cross
  static const int kMarks[5] = {1, 0, 1, 2, 3};
  if (type >= 1 && type <= 5) rzMarkType(kMarks[type - 1]);
}

void cgmApplyMarkerSize(double size) {
  // Outside mode 0 the size is halved and rounded down, so 5 gives 2. Unlike line widths, 0 is
  // allowed.
  const double pixels =
      cgmPlayer.markerSizeMode == 0 ? (double)cgmVdcLengthToPixels(size) : std::floor(size * 0.5);
  rzMarkSize(bounded(pixels, 0, CGM_MAX_MARK_PIXELS));
}

// The result is 0 for styles 1 to 3 and 2 for the others, which leave the canvas interior style
// unchanged.
int cgmApplyInteriorStyle(int16_t style) {
  switch (style) {
  case 1: rzInteriorStyle(RZ_INTERIOR_SOLID); return 0;
  case 2:
    if (!applyPattern()) rzInteriorStyle(RZ_INTERIOR_SOLID);
    return 0;
  case 3: {
    // Hatch numbers start at 1 in the attributes and at 0 on the canvas, so 1 to 6 become 0 to 5.
    const int32_t hatch = cgmAttributes.hatchIndex - 1;
    if (hatch >= 0 && hatch <= 5)
      rzHatch(hatch);
    else
      rzInteriorStyle(RZ_INTERIOR_SOLID);
    return 0;
  }
  default: return 2;
  }
}

int cgmApplyFont(int32_t typeface, int32_t style, double height) {
  const double pixels = cgmVdcLengthToPixels(height);
  // Dividing by pixels per millimetre gives millimetres, and a point is about 0.353 mm. A height
  // of 100 pixels at 10 per mm is 10 mm, or 28 points.
  const double points = std::floor(pixels / cgmPlayer.pxPerMmY / 0.353 + 0.5);
  rzFont(typeface, style, bounded(points, 1, CGM_MAX_FONT_POINTS));
  return 0;
}

int cgmSetCharHeight(double height) {
  return cgmApplyFont(cgmAttributes.typeface, cgmAttributes.fontStyle, height);
}

int cgmSetTextAlign(int16_t horizontal, int16_t vertical) {
  int column, row;
  switch (horizontal) {
  case 0:
  case 2: column = 0; break;
  case 1: column = 1; break;
  case 3: column = 2; break;
  default: return 0;
  }
  switch (vertical) {
  case 0:
  case 3: row = 0; break;
  case 1:
  case 2: row = 1; break;
  case 4:
  case 5: row = 2; break;
  default: return 0;
  }
  // rows: normal or half, top or cap, base or bottom
  static const int kAlign[3][3] = {{8, 0, 1}, {3, 5, 7}, {2, 4, 6}};
  // The horizontal choice picks the first subscript and the vertical one the second: horizontal 3
  // with vertical 4 reads kAlign[2][2], which is 6.
  rzTextAlignment(kAlign[column][row]);
  return 0;
}

int cgmSetTransparency(int16_t flag) {
  rzBackOpacity(flag ? 1 : 0);
  return 0;
}

int cgmSetClipRect(CgmPoint first, CgmPoint second) {
  double x1 = first.x, y1 = first.y, x2 = second.x, y2 = second.y;
  // The corners may come in either order, so each axis is sorted before conversion.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  rzClipArea(cgmVdcToCanvasX(x1), cgmVdcToCanvasX(x2), cgmVdcToCanvasY(y1), cgmVdcToCanvasY(y2));
  return 0;
}

int cgmSetClipIndicator(int16_t flag) {
  rzClip(flag ? 1 : 0);
  return 0;
}
