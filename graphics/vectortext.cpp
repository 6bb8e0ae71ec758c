// Vector-text state of each canvas. A new state holds the metrics of the
// built-in stroke font "Simplex II"; its glyph data comes with the vector
// text drawing code, so no glyphs are attached yet.
#include <cstdlib>
#include <cstring>

#include "graphics/vectortext.h"

namespace {
RzVectorFont* current = nullptr;
}

void vtLoadBuiltinFont(RzVectorFont* s) {
  if (!s) return;
  memset(s, 0, sizeof *s);
  strcpy(s->name, "Simplex II");
  s->top = 28;
  s->cap = 28;
  s->half = 14;
  s->bottom = -7;
  s->xScale = s->yScale = 1;
  s->directionCos = 1;
  s->directionSin = 0;
  s->charSpacing = s->lineSpacing = 1;
  s->transform = 0;
}

RzVectorFont* vtStateNew() {
  RzVectorFont* s = (RzVectorFont*)calloc(1, sizeof(RzVectorFont));
  vtLoadBuiltinFont(s);
  return s;
}

void vtStateFree(RzVectorFont* s) {
  if (!s) return;
  if (s == current) current = nullptr;
  free(s);
}

void vtSetCurrent(RzCanvasRecord* record) { current = record ? record->vectorFont : nullptr; }
RzVectorFont* vtCurrent() { return current; }
