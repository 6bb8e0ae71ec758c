// Vector text in world units: the same steps as the integer forms with
// doubles and no truncation, drawn through the world vertex function so a
// driver with world polygons receives world points.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/core/core_internal.h"
#include "graphics/rz_driver.h"
#include "graphics/text/vectortext.h"
#include "graphics/text/vectortext_internal.h"
#include "graphics/text/vectortext_pen.h"
#include "graphics/wd.h"

namespace {
// World pen: doubles throughout, points given as world vertices.
struct WorldPen {
  using Coord = double;
  // Both results depend on a and b alone, so the order of the two additions does not matter, and
  // the pen keeps its fractions from glyph to glyph.
  static void move(const RzVectorFont* s, double* x, double* y, double a, double b) {
    *x += rzvt::stepX(s, a, b);
    *y += rzvt::stepY(s, a, b);
  }
  static void transform(const RzVectorFont* s, double* x, double* y) {
    if (!s->transform) return;
    const double* m = s->matrix;
    // The old x is needed again for the second row, after the first row has overwritten it.
    const double px = *x, py = *y;
    *x = m[0] * px + m[1] * py + m[2];
    *y = m[3] * px + m[4] * py + m[5];
  }
  static void alignOffset(const RzVectorFont* s, int alignment, double* x, double* y,
                          double width) {
    // One move is enough here: with no truncation, the two shares add up the same apart from
    // rounding in the doubles.
    move(s, x, y, rzvt::alignAlong(s, alignment, width), rzvt::alignAcross(s, alignment));
  }
  static double length(double v) { return v; }
  static void vertex(double x, double y) { wdVertex(x, y); }
  // Comes back through wdVectorText, which aligns the line by its own width and skips an empty
  // one.
  static void text(double x, double y, const char* line) { wdVectorText(x, y, line); }
};

} // namespace

void wdVectorTextDirection(double x1, double y1, double x2, double y2) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s) return;
  rzvt::setDirection(s, x2 - x1, y2 - y1);
  // wdNotifyMode goes before the world entry, and neither is called when the driver has no such
  // entry.
  if (r->table.worldVectorTextDirection) {
    wdNotifyMode(1);
    r->table.worldVectorTextDirection(x1, y1, x2, y2);
  }
}

double wdVectorCharSize(double size) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s) return -1.0;
  const double previous = rzvt::setCharSize(s, size);
  // The -1.0 query ends before the driver is told; setCharSize has left the scale alone.
  if (size == -1.0) return previous;
  if (r->table.worldVectorCharSize) {
    wdNotifyMode(1);
    r->table.worldVectorCharSize(size);
  }
  return previous;
}

void wdVectorTextSize(double w, double h, const char* text) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s || !text) return;
  rzvt::setTextSize(s, w, h, text);
  if (r->table.worldVectorTextSize) {
    wdNotifyMode(1);
    r->table.worldVectorTextSize(w, h, text);
  }
}

void wdGetVectorTextSize(const char* text, double* w, double* h) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s) return;
  // w and h go on unchecked because scaledTextSize accepts null for either, and null text counts
  // as empty.
  rzvt::scaledTextSize(s, text, w, h);
}

void wdGetVectorTextBounds(const char* text, double x, double y, double* rect) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s || !rect) return;
  rzvt::textBounds<WorldPen>(s, r->textAlignment, text ? text : "", x, y, rect);
}

void wdVectorText(double x, double y, const char* text) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s || !text || !*text) return;
  // The driver gets the world point as given, without the mapPoint step of rzVectorText and before
  // any alignment offset.
  if (r->table.worldVectorText) {
    wdNotifyMode(1);
    r->table.worldVectorText(x, y, text);
    return;
  }
  WorldPen::alignOffset(s, r->textAlignment, &x, &y, rzvt::stringWidth(s, text));
  rzvt::drawString<WorldPen>(s, x, y, text);
}

void wdMultiLineVectorText(double x, double y, const char* text) {
  RzCanvasRecord* r;
  RzVectorFont* s = rzvt::activeFont(&r);
  if (!s || !text) return;
  if (r->table.worldMultiLineVectorText) {
    wdNotifyMode(1);
    r->table.worldMultiLineVectorText(x, y, text);
    return;
  }
  // Texts of 500 characters or more draw nothing here; the driver's own entry above has no such
  // limit applied.
  rzvt::multiLineText<WorldPen>(s, r->textAlignment, x, y, text);
}
