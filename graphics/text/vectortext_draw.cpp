// Vector text in canvas pixels: the scale, direction and matrix setters, the
// size and bounds of a text, and the drawing of one or several lines as open
// polylines through rzBegin, rzVertex and rzEnd. Each glyph's polylines are
// begun here, so its points never join a polygon the caller left open.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/core/core_internal.h"
#include "graphics/rz_driver.h"
#include "graphics/text/vectortext.h"
#include "graphics/text/vectortext_internal.h"
#include "graphics/text/vectortext_pen.h"
#include "graphics/world/world_internal.h"

using rzcore::addSat;
using rzworld::toInt;

namespace {
// One buffer for every canvas: rzVectorTextTransform hands out its address and overwrites it on
// the next call that finds a font, so a caller who needs the old values for longer has to copy
// them.
double previousMatrix[6];

// Integer pen: each step along the baseline (a) and across it (b) is
// truncated on its own.
struct IntPen {
  using Coord = int;
  static void move(const RzVectorFont* s, int* x, int* y, double a, double b) {
    *x = addSat(*x, toInt(rzvt::stepX(s, a, b)));
    *y = addSat(*y, toInt(rzvt::stepY(s, a, b)));
  }
  static void transform(const RzVectorFont* s, int* x, int* y) {
    if (!s->transform) return;
    const double* m = s->matrix;
    // Both coordinates are kept first, since the second row still needs the x that the first row
    // has replaced.
    const double px = *x, py = *y;
    *x = toInt(m[0] * px + m[1] * py + m[2]);
    *y = toInt(m[3] * px + m[4] * py + m[5]);
  }
  static void alignOffset(const RzVectorFont* s, int alignment, int* x, int* y, double width) {
    // Two moves, so the shares along and across the baseline are truncated apart: on a slanted
    // baseline, x shares of 0.6 and 0.6 add 0 here, where one combined move would add 1.
    move(s, x, y, rzvt::alignAlong(s, alignment, width), 0);
    move(s, x, y, 0, rzvt::alignAcross(s, alignment));
  }
  static int length(double v) { return toInt(v); }
  static void vertex(int x, int y) { rzVertex(x, y); }
  // Goes back through the public call, so each line is aligned by its own width and may still be
  // taken by the driver's vectorText.
  static void text(int x, int y, const char* line) { rzVectorText(x, y, line); }
};

} // namespace

void rzVectorTextDirection(int x1, int y1, int x2, int y2) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s) return;
  rzvt::setDirection(s, (double)x2 - x1, (double)y2 - y1);
  if (r->table.vectorTextDirection) r->table.vectorTextDirection(x1, y1, x2, y2);
}

int rzVectorCharSize(int size) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s) return -1;
  const int previous = toInt(rzvt::setCharSize(s, size));
  if (size != -1 && r->table.vectorCharSize) r->table.vectorCharSize(size);
  return previous;
}

void rzVectorTextSize(int w, int h, const char* text) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s || !text) return;
  rzvt::setTextSize(s, w, h, text);
  if (r->table.vectorTextSize) r->table.vectorTextSize(w, h, text);
}

double* rzVectorTextTransform(const double* matrix) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s) return nullptr;
  static const double identity[6] = {1, 0, 0, 0, 1, 0};
  // Saved before the new matrix is copied in; with the transform off, the caller gets the identity
  // in place of whatever s->matrix still holds.
  memcpy(previousMatrix, s->transform ? s->matrix : identity, sizeof previousMatrix);
  if (matrix) {
    memcpy(s->matrix, matrix, sizeof s->matrix);
    s->transform = 1;
  } else {
    s->transform = 0;
  }
  if (r->table.vectorTextTransform) r->table.vectorTextTransform(matrix);
  return previousMatrix;
}

double* wdVectorTextTransform(const double* matrix) {
  return rzVectorTextTransform(matrix);
}

void rzGetVectorTextSize(const char* text, int* w, int* h) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s) return;
  double width, height;
  rzvt::scaledTextSize(s, text, &width, &height);
  if (w) *w = toInt(width);
  if (h) *h = toInt(height);
}

void rzGetVectorTextBounds(const char* text, int x, int y, int* rect) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s || !rect) return;
  rzvt::textBounds<IntPen>(s, r->textAlignment, text ? text : "", x, y, rect);
}

void rzVectorText(int x, int y, const char* text) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s || !text || !*text) return;
  // A driver with its own vector text gets the mapped reference point and the whole text;
  // alignment, scale and matrix are not applied on this path.
  if (r->table.vectorText) {
    rzcore::mapPoint(r, &x, &y);
    r->table.vectorText(x, y, text);
    return;
  }
  IntPen::alignOffset(s, r->textAlignment, &x, &y, rzvt::stringWidth(s, text));
  rzvt::drawString<IntPen>(s, x, y, text);
}

void rzMultiLineVectorText(int x, int y, const char* text) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s || !text) return;
  // The length limit in multiLineText is not reached on this path, so the driver also receives
  // texts of 500 characters and more.
  if (r->table.multiLineVectorText) {
    rzcore::mapPoint(r, &x, &y);
    r->table.multiLineVectorText(x, y, text);
    return;
  }
  rzvt::multiLineText<IntPen>(s, r->textAlignment, x, y, text);
}

int rzvt::splitLines(const char* text, char** copy, const char*** starts) {
  const size_t length = strlen(text);
  int n = 1;
  for (size_t i = 0; i < length; i++)
    n += text[i] == '\n';
  *copy = (char*)malloc(length + 1);
  *starts = (const char**)malloc((size_t)n * sizeof(char*));
  // Either allocation may have failed; free accepts null, so both are released and 0 tells the
  // caller there is nothing to use or free.
  if (!*copy || !*starts) {
    free(*copy);
    free(*starts);
    return 0;
  }
  memcpy(*copy, text, length + 1);
  int k = 0;
  (*starts)[k++] = *copy;
  // Writing the terminator does not end the loop, because p moves on before the next test.
  // "a\n\nb" gives three lines, the middle one empty, and a trailing newline gives a last empty
  // line.
  for (char* p = *copy; *p; p++) {
    if (*p != '\n') continue;
    *p = '\0';
    (*starts)[k++] = p + 1;
  }
  return n;
}
