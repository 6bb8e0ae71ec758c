// TrueType text for simulated canvases: a table of 256 glyph bitmaps per
// canvas. Until a font has been built into the table (the FreeType
// rasteriser is not part of the library yet) the font slots keep the
// requested values, metrics are zero and text draws nothing.
#include <cstdlib>

#include "graphics/rz.h"
#include "graphics/simulation.h"

struct RzTtGlyph {
  int verticalOffset;
  int xBearing;
  int advance;
  int width;
  int rows;
  unsigned char* bitmap;
  int capacity;
  int valid;
};

struct RzTtGlyphTable {
  RzTtGlyph glyphs[256];
  int notLoaded;
  int lineHeight;
  int maxWidth;
  int descent;
  int ascent;
};

RzTtGlyphTable* rzsimGlyphTableNew() {
  RzTtGlyphTable* t = (RzTtGlyphTable*)calloc(1, sizeof(RzTtGlyphTable));
  if (t) t->notLoaded = 1;
  return t;
}

void rzsimGlyphTableFree(RzTtGlyphTable* t) {
  if (!t) return;
  for (RzTtGlyph& g : t->glyphs) free(g.bitmap);
  free(t);
}

namespace {
const RzTtGlyphTable* loadedTable() {
  RzSimulation* s = rzsimCurrent();
  return s && s->glyphs && !s->glyphs->notLoaded ? s->glyphs : nullptr;
}
}  // namespace

void rzsimFont(int*, int*, int*) {}
void rzsimNativeFont(char*) {}

void rzsimTtFontDim(int* maxWidth, int* height, int* ascent, int* descent) {
  const RzTtGlyphTable* t = loadedTable();
  if (maxWidth) *maxWidth = t ? t->maxWidth : 0;
  if (height) *height = t ? t->lineHeight : 0;
  if (ascent) *ascent = t ? t->ascent : 0;
  if (descent) *descent = t ? t->descent : 0;
}

void rzsimTtTextSize(const char* text, int* w, int* h) {
  const RzTtGlyphTable* t = loadedTable();
  int width = 0;
  if (t && text)
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) width += t->glyphs[*p].advance;
  if (w) *w = width;
  if (h) *h = t ? t->lineHeight : 0;
}

void rzsimText(int, int, const char*) {}
