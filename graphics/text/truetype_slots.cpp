// The font, native font and metrics slots of TrueType text, and the text
// box placement. They work on the glyph table of the current simulation
// object (the active canvas's).
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"
#include "graphics/text/truetype.h"

namespace {
const char* const kFaces[4] = {"cour", "cour", "times", "arial"};
const char* const kSuffixes[4] = {"", "bd", "i", "bi"};

RzTtGlyphTable* loadedTable() {
  RzSimulation* s = rzsimCurrent();
  return s && s->glyphs && !s->glyphs->notLoaded ? s->glyphs : nullptr;
}

int clampInt(long long v) {
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

// A pixel size (negative) in points, at 2.84 points per millimetre.
int pointsOf(int size) {
  if (size >= 0) return size;
  const int pixels = size == INT_MIN ? INT_MAX : -size;
  double mmX = 0, mmY = 0;
  rzPixel2MM(pixels, pixels, &mmX, &mmY);
  const double points = std::trunc(mmY * 2.84);
  return points >= (double)INT_MAX ? INT_MAX : points > 0 ? (int)points : 0;
}
} // namespace

void rzsimFont(int* typeface, int* style, int* size) {
  RzSimulation* s = rzsimCurrent();
  if (!s || !s->glyphs || !s->canvas || !typeface || !style || !size) return;
  RzCanvasRecord* r = s->canvas;
  // Typefaces and styles outside the name tables name no file: not found.
  if (*typeface >= 0 && *typeface < 4 && *style >= 0 && *style < 4) {
    char name[16];
    snprintf(name, sizeof name, "%s%s.ttf", kFaces[*typeface], kSuffixes[*style]);
    rzsimTtOpenFont(s->glyphs, name, pointsOf(*size), r->xRes, r->yRes);
  }
  if (s->glyphs->notLoaded) {
    *typeface = r->typeface;
    *style = r->fontStyle;
    *size = r->fontSize;
  }
}

void rzsimNativeFont(char* text) {
  RzSimulation* s = rzsimCurrent();
  if (!s || !s->glyphs || !s->canvas || !text) return;
  const char* comma = strchr(text, ',');
  if (!comma || comma == text) return;
  const size_t n = (size_t)(comma - text);
  if (n >= RZ_TT_PATH_SIZE) return; // could name no file that fits a path
  char face[RZ_TT_PATH_SIZE];
  memcpy(face, text, n);
  face[n] = '\0';
  const char* p = comma + 1;
  while (*p == ' ' || *p == '\t')
    p++;
  char* end = nullptr;
  const long size = strtol(p, &end, 10);
  if (end == p || size == 0 || size < INT_MIN || size > INT_MAX) return;
  rzsimTtOpenFont(s->glyphs, face, (int)size, s->canvas->xRes, s->canvas->yRes);
}

void rzsimTtFontDim(int* maxWidth, int* height, int* ascent, int* descent) {
  const RzTtGlyphTable* t = loadedTable();
  if (!t) return;
  if (maxWidth) *maxWidth = t->maxWidth;
  if (height) *height = t->lineHeight;
  if (ascent) *ascent = t->ascent;
  if (descent) *descent = -t->descent;
}

void rzsimTtTextSize(const char* text, int* w, int* h) {
  const RzTtGlyphTable* t = loadedTable();
  if (!t) return;
  long long width = 0;
  if (text)
    for (const unsigned char* p = (const unsigned char*)text; *p; p++)
      width += t->glyphs[*p].advance;
  if (w) *w = clampInt(width);
  if (h) *h = t->lineHeight;
}

void rzsimTextAlignOffset(int* x0, int* y0, int x, int y, int w) {
  RzSimulation* s = rzsimCurrent();
  const RzTtGlyphTable* t = loadedTable();
  if (!s || !s->canvas || !x0 || !y0) return;
  const long long H = t ? t->lineHeight : 0, A = t ? t->ascent : 0;
  int a = s->canvas->textAlignment;
  if (a < 0 || a > 11) a = 9;
  // Per alignment: x0 = x - w * dx / 2; y0 (upward rows) = y - dy, where
  // dy is 0, H, H / 2 or H - A; a canvas with rows growing downwards adds dy.
  static const int dx[12] = {1, 1, 2, 0, 2, 0, 2, 0, 1, 0, 1, 2};
  enum { Zero, Full, Half, Descent };
  static const int dy[12] = {Full, Zero, Half, Half,    Full,    Full,
                             Zero, Zero, Half, Descent, Descent, Descent};
  const long long xs = dx[a] == 1 ? w / 2 : dx[a] == 2 ? w : 0;
  const long long ys = dy[a] == Full ? H : dy[a] == Half ? H / 2 : dy[a] == Descent ? H - A : 0;
  *x0 = clampInt((long long)x - xs);
  *y0 = clampInt(s->canvas->invertY ? (long long)y + ys : (long long)y - ys);
}
