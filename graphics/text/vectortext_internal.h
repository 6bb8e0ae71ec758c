// Helpers shared by the integer and world forms of vector text: the glyph
// drawn for a character, text widths and alignment offsets in font units.
#pragma once

#include "graphics/text/vectortext.h"

namespace rzvt {

// The vector font of the active canvas, with the canvas record; null when
// no canvas is active or it has no font yet.
RzVectorFont* activeFont(RzCanvasRecord** record);

// Sets the baseline's direction from a vector along it (canvas or world
// units alike). A zero or non-finite vector keeps the direction it had.
void setDirection(RzVectorFont* s, double dx, double dy);

// The size rules of both forms, in the caller's units (canvas pixels or
// world units); the integer forms truncate what they give back.
// The character height before the call; a size other than -1 becomes the
// new height, both ways alike.
double setCharSize(RzVectorFont* s, double size);
// Scales the font so the text spans w across and h high; a text of no width
// keeps the scale.
void setTextSize(RzVectorFont* s, double w, double h, const char* text);
// The width and height the text takes at the current scale (null text:
// empty); either pointer may be null.
void scaledTextSize(const RzVectorFont* s, const char* text, double* w, double* h);

// A step of a along the baseline and b across it, as a canvas or world offset.
inline double stepX(const RzVectorFont* s, double a, double b) {
  return a * s->directionCos - b * s->directionSin;
}
inline double stepY(const RzVectorFont* s, double a, double b) {
  return a * s->directionSin + b * s->directionCos;
}

inline const RzVectorGlyph& glyphFor(const RzVectorFont* s, unsigned char c) {
  return s->glyphs[vtCharacterSlots[c]];
}

// Sum of (advance + char spacing) over the text, in font units. The advance
// is that of the glyph drawn, so accented letters take their own width.
inline double stringWidth(const RzVectorFont* s, const char* text) {
  double w = 0;
  for (const unsigned char* p = (const unsigned char*)text; *p; p++)
    w += (double)glyphFor(s, *p).advance + s->charSpacing;
  return w;
}

// Offsets from the reference point to the start of the baseline for a text
// alignment: along the baseline and across it, in canvas units.
inline double alignAlong(const RzVectorFont* s, int alignment, double width) {
  switch (alignment) {
  case 2:
  case 4:
  case 6:
  case 11: return -width * s->xScale;
  case 0:
  case 1:
  case 8:
  case 10: return -width * s->xScale / 2;
  default: return 0; // 3, 5, 7, 9
  }
}
inline double alignAcross(const RzVectorFont* s, int alignment) {
  switch (alignment) {
  case 0:
  case 4:
  case 5: return -s->top * s->yScale;
  case 1:
  case 6:
  case 7: return -s->bottom * s->yScale;
  case 2:
  case 3:
  case 8: return -(s->cap + s->bottom) / 2.0 * s->yScale;
  default: return 0; // 9, 10, 11
  }
}

// Distance between the baselines of two lines of multi-line text.
inline double lineStep(const RzVectorFont* s) {
  return ((double)s->top + s->lineSpacing - s->bottom) * s->yScale;
}

// How far the first line starts above the reference point, in line steps.
inline double firstLineSteps(int alignment, int lines) {
  switch (alignment) {
  case 0:
  case 4:
  case 5: return 0;
  case 1:
  case 6:
  case 7: return lines - 1;
  default: return (lines - 1) / 2.0;
  }
}

constexpr int kMultiLineLimit = 500;

// Cuts a copy of text at each newline; returns the number of lines. The
// copy is owned by the caller (free), the line starts point into it.
int splitLines(const char* text, char** copy, const char*** starts);

} // namespace rzvt
