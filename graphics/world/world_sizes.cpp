// Sizes given in millimetres (line width, mark size, font size, pattern
// cells) turned into pixels, and text metrics turned back into world units.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/rz_driver.h"
#include "graphics/wd.h"
#include "graphics/world/world_internal.h"

using namespace rzworld;

namespace {
// Two separate scales are at work. Line widths, mark sizes and pattern cells are physical sizes,
// converted with the canvas resolution and unaffected by the window, while font sizes use the
// fixed factor below. Text metrics come back in pixels and pass through the inverse window
// transform, so they do change with the window. Setters of line width and mark size return the
// earlier value in millimetres.
constexpr double kPointsPerMM = 2.84;

// World length of a pixel length: the difference of two inverse transforms.
double worldWidth(const RzCanvasRecord* r, int v) {
  // Subtracting the image of pixel 0 cancels the offset, and fabs covers a mirrored axis: 20
  // pixels at scale -2 give 10 units.
  return fabs(unmapX(r, v) - unmapX(r, 0));
}
double worldHeight(const RzCanvasRecord* r, int v) {
  return fabs(unmapY(r, v) - unmapY(r, 0));
}

// Cell repeat factor so that n cells cover the given pixels, at least 1.
int cellFactor(int pixels, int n) {
  // Adding 0.5 before truncation rounds to the nearest factor: 10 pixels over 4 cells give 3, and
  // 1 pixel over 8 cells gives 1 through the lower limit. n must not be 0, which the callers
  // check.
  return std::max(1, toInt((double)pixels / n + 0.5));
}

// Builds the enlarged cell grid: cell (j, i) takes source cell
// (j / fx, i / fy). Null when the grid would not fit an int count.
template <typename T> T* enlarge(int w, int h, const T* cells, int fx, int fy, int* ow, int* oh) {
  const long long nw = (long long)w * fx, nh = (long long)h * fy;
  // Each side is checked first, so the product of the two cannot overflow long long.
  if (nw > INT_MAX || nh > INT_MAX || nw * nh > INT_MAX) return nullptr;
  T* out = (T*)malloc((size_t)(nw * nh) * sizeof(T));
  if (!out) return nullptr;
  // With fx = 3, output columns 0 to 2 repeat source column 0 and columns 3 to 5 repeat column 1.
  // Rows work the same way with fy.
  for (long long i = 0; i < nh; i++)
    for (long long j = 0; j < nw; j++)
      out[i * nw + j] = cells[j / fx + w * (i / fy)];
  *ow = (int)nw;
  *oh = (int)nh;
  return out;
}
} // namespace

double wdLineWidth(double mm) {
  RzCanvasRecord* r = current();
  if (!r) return -1.0;
  const double previous = r->lineWidth / r->xRes;
  // A size of -1 only asks for the current value.
  if (mm == -1.0) return previous;
  // The driver gets at least 1 pixel, and the width it returns is what the record keeps. Without
  // the slot the width stays as it was.
  if (r->table.lineWidth) r->lineWidth = r->table.lineWidth(std::max(1, toInt(r->xRes * mm)));
  return previous;
}

double wdMarkSize(double mm) {
  RzCanvasRecord* r = current();
  if (!r) return -1.0;
  const double previous = r->markSize / r->xRes;
  if (mm == -1.0) return previous;
  r->markSize = std::max(1, toInt(r->xRes * mm));
  return previous;
}

void wdFont(int typeface, int style, double size) {
  if (!current()) return;
  // Truncated to whole points: 10 mm is 28.4 and becomes 28, which wdGetFont reports as about 9.86
  // mm.
  rzFont(typeface, style, toInt(size * kPointsPerMM));
}

void wdGetFont(int* typeface, int* style, double* size) {
  RzCanvasRecord* r = current();
  if (!r) return;
  int points = 0;
  rzGetFont(typeface, style, &points);
  // A negative size counts pixels rather than points, so it is converted with the resolution.
  if (size) *size = points < 0 ? -points / r->xRes : points / kPointsPerMM;
}

void wdFontDim(double* maxWidth, double* height, double* ascent, double* descent) {
  RzCanvasRecord* r = current();
  if (!r) return;
  int w = 0, h = 0, a = 0, d = 0;
  r->table.fontDim(&w, &h, &a, &d);
  if (maxWidth) *maxWidth = worldWidth(r, w);
  if (height) *height = worldHeight(r, h);
  if (ascent) *ascent = worldHeight(r, a);
  if (descent) *descent = worldHeight(r, d);
}

void wdTextSize(const char* text, double* width, double* height) {
  RzCanvasRecord* r = current();
  if (!r) return;
  int w = 0, h = 0;
  // Null text is measured as an empty string.
  r->table.textSize(text ? text : "", &w, &h);
  if (width) *width = worldWidth(r, w);
  if (height) *height = worldHeight(r, h);
}

void wdTextBox(double x, double y, const char* text, double* xmin, double* xmax, double* ymin,
               double* ymax) {
  RzCanvasRecord* r = current();
  if (!r) return;
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  rzTextBox(mapX(r, x), mapY(r, y), text, &x0, &x1, &y0, &y1);
  // These are positions, not lengths, so the full inverse transform with its offset applies.
  if (xmin) *xmin = unmapX(r, x0);
  if (ymin) *ymin = unmapY(r, y0);
  if (xmax) *xmax = unmapX(r, x1);
  if (ymax) *ymax = unmapY(r, y1);
}

void wdPattern(int w, int h, const long* colours, double wmm, double hmm) {
  RzCanvasRecord* r = current();
  if (!r || w <= 0 || h <= 0 || !colours) return;
  // At 4 pixels per millimetre, 6 mm is 24 pixels, so a pattern 8 cells wide gets fx = 3.
  const int fx = cellFactor(toInt(wmm * r->xRes), w), fy = cellFactor(toInt(hmm * r->yRes), h);
  int nw = 0, nh = 0;
  long* cells = enlarge(w, h, colours, fx, fy, &nw, &nh);
  if (!cells) return;
  rzPattern(nw, nh, cells);
  // The enlarged grid is owned here and lives only until rzPattern returns.
  free(cells);
}

void wdStipple(int w, int h, const unsigned char* bytes, double wmm, double hmm) {
  RzCanvasRecord* r = current();
  if (!r || w <= 0 || h <= 0 || !bytes) return;
  const int fx = cellFactor(toInt(wmm * r->xRes), w), fy = cellFactor(toInt(hmm * r->yRes), h);
  int nw = 0, nh = 0;
  unsigned char* cells = enlarge(w, h, bytes, fx, fy, &nw, &nh);
  // Null means the enlarged grid was too large or memory ran out; the current stipple then stays
  // in place.
  if (!cells) return;
  rzStipple(nw, nh, cells);
  free(cells);
}
