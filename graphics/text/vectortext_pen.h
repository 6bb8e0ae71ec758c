// The drawing steps the integer and world forms of vector text share, over a
// pen that says how a point moves and is handed to the library: the integer
// pen truncates every step, the world pen keeps doubles.
#pragma once

#include <cstdlib>
#include <cstring>

#include "graphics/rz_driver.h"
#include "graphics/text/vectortext.h"
#include "graphics/text/vectortext_internal.h"

namespace rzvt {

template <class Pen>
void drawGlyph(const RzVectorFont* s, typename Pen::Coord x, typename Pen::Coord y,
               const RzVectorGlyph& g) {
  if (g.strokeCount <= 0 || !g.strokes) return;
  for (int i = 0; i < g.strokeCount; i++) {
    const signed char* st = g.strokes + 3 * i;
    typename Pen::Coord px = x, py = y;
    Pen::move(s, &px, &py, st[1] * s->xScale, st[2] * s->yScale);
    Pen::transform(s, &px, &py);
    if (i == 0 || st[0] == 'm') {
      if (i > 0) rzEnd();
      rzBegin(RZ_POLY_OPEN);
    }
    Pen::vertex(px, py);
  }
  rzEnd();
}

template <class Pen>
void drawString(const RzVectorFont* s, typename Pen::Coord x, typename Pen::Coord y,
                const char* text) {
  for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
    const RzVectorGlyph& g = glyphFor(s, *p);
    drawGlyph<Pen>(s, x, y, g);
    Pen::move(s, &x, &y, ((double)g.advance + s->charSpacing) * s->xScale, 0);
  }
}

// The four corners of the text's box, after alignment and the matrix.
template <class Pen>
void textBounds(const RzVectorFont* s, int alignment, const char* text, typename Pen::Coord x,
                typename Pen::Coord y, typename Pen::Coord* rect) {
  const double width = stringWidth(s, text);
  Pen::alignOffset(s, alignment, &x, &y, width);
  Pen::move(s, &x, &y, 0, s->bottom * s->yScale);
  const typename Pen::Coord W = Pen::length(width * s->xScale), H = Pen::length(s->top * s->yScale);
  const typename Pen::Coord corners[4][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
  for (int i = 0; i < 4; i++) {
    typename Pen::Coord cx = x, cy = y;
    Pen::move(s, &cx, &cy, corners[i][0], corners[i][1]);
    Pen::transform(s, &cx, &cy);
    rect[2 * i] = cx;
    rect[2 * i + 1] = cy;
  }
}

// Several lines cut at newlines, each drawn by Pen::text and stepped down
// from a first line placed by the alignment.
template <class Pen>
void multiLineText(const RzVectorFont* s, int alignment, typename Pen::Coord x,
                   typename Pen::Coord y, const char* text) {
  if (strlen(text) >= (size_t)kMultiLineLimit) return;
  char* copy = nullptr;
  const char** lines = nullptr;
  const int n = splitLines(text, &copy, &lines);
  if (n <= 0) return;
  const double step = lineStep(s);
  Pen::move(s, &x, &y, 0, firstLineSteps(alignment, n) * step);
  for (int i = 0; i < n; i++) {
    Pen::text(x, y, lines[i]);
    Pen::move(s, &x, &y, 0, -step);
  }
  free(lines);
  free(copy);
}

} // namespace rzvt
