// Memory RGB image transfer: RGB, RGBA and indexed puts with nearest-
// neighbour zoom, reading the planes back, server images and scrolling.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "graphics/drivers/imagergb.h"
#include "graphics/rz_driver.h"

using rzirgb::put;

namespace {
// Callers must test the result for null before they touch its planes.
RzImageRGBCanvas* cur() {
  return rzirgb::current();
}

// The visible part of a w x h target at (x, y) under the driver's clip
// rectangle, in target offsets: columns i0..i0+cols-1, rows j0..j0+rows-1.
struct Visible {
  // Here x0 and y0 are canvas coordinates of the first visible pixel, not offsets into the target;
  // sourceTable subtracts the target's origin to get those.
  int x0, y0, cols, rows;
};

// Fills *v only when it returns true, and then cols and rows are at least 1. With clip columns
// 0..99, x = -5 and w = 20, x0 becomes 0 and cols becomes 15.
bool visibleTarget(const RzImageRGBCanvas* c, int x, int y, int w, int h, Visible* v) {
  if (w <= 0 || h <= 0) return false;
  // The sums below are done in 64 bits, because x + w may pass the int range for a target placed
  // far out or zoomed very large.
  const long long X = x, Y = y;
  if (X > c->clipXmax || Y > c->clipYmax || X + w < c->clipXmin || Y + h < c->clipYmin)
    return false;
  const long long x0 = std::max<long long>(X, c->clipXmin),
                  y0 = std::max<long long>(Y, c->clipYmin);
  // The clip bounds are inclusive while X + w is one past the end, so 1 is added to the clip bound
  // before the two are compared.
  const long long cols = std::min<long long>(X + w, c->clipXmax + 1LL) - x0;
  const long long rows = std::min<long long>(Y + h, c->clipYmax + 1LL) - y0;
  // A target that ends exactly at the clip edge (X + w equal to clipXmin) gets past the first test
  // and is dropped here.
  if (cols <= 0 || rows <= 0) return false;
  *v = {(int)x0, (int)y0, (int)cols, (int)rows};
  return true;
}

// The bounds are inclusive and a bad rectangle is refused, not clamped. This check keeps every
// source offset built later inside the iw x ih planes.
bool subRectOk(int iw, int ih, int xmin, int xmax, int ymin, int ymax) {
  return iw > 0 && ih > 0 && xmin >= 0 && ymin >= 0 && xmin <= xmax && ymin <= ymax && xmax < iw &&
         ymax < ih;
}

// Source column (or row) of each visible target column: the identity shift
// without zoom, the capped nearest neighbour with it. Only visible entries
// are built, so a huge target costs no more than the canvas.
int* sourceTable(int first, int count, int origin, int targets, int smin, int sources) {
  // The caller frees the table. A null return means out of memory, and forEachTargetPixel then
  // draws nothing.
  int* t = (int*)malloc((size_t)count * sizeof(int));
  if (!t) return nullptr;
  for (int k = 0; k < count; k++) {
    // The offset within the whole target, not within its visible part, so cutting by the clip does
    // not shift the zoom. It is never negative, as first is never below origin.
    const long long i = (long long)first + k - origin;
    long long s;
    if (targets == sources) {
      s = i;
    } else {
      // Multiplying as double avoids integer overflow. Four targets over two sources give 0.5,
      // 1.0, 1.5 and 2.0 after the added half, truncated to 0, 1, 1 and 2; the cap below turns
      // that last 2 into 1, so the run stays inside the sub-rectangle.
      s = (long long)((double)i * sources / targets + 0.5);
      if (s > sources - 1) s = sources - 1;
    }
    t[k] = (int)(smin + s);
  }
  return t;
}

// Calls f(target offset, source offset) for every visible target pixel.
template <class F>
void forEachTargetPixel(RzImageRGBCanvas* c, int iw, int ih, int x, int y, int w, int h, int xmin,
                        int xmax, int ymin, int ymax, F f) {
  // Must come before the tables are built: sourceTable divides by the target size and relies on a
  // valid source range. visibleTarget likewise rejects a w or h of zero or less.
  if (!subRectOk(iw, ih, xmin, xmax, ymin, ymax)) return;
  Visible v;
  if (!visibleTarget(c, x, y, w, h, &v)) return;
  int* cols = sourceTable(v.x0, v.cols, x, w, xmin, xmax - xmin + 1);
  int* rows = sourceTable(v.y0, v.rows, y, h, ymin, ymax - ymin + 1);
  if (cols && rows) {
    // Asked once, so that without a clip polygon the loop makes no clip call per pixel. The
    // rectangle needs no test there, since the visible part is already cut to it.
    const bool polygon = rzirgb::polygonActive(c);
    const int W = c->canvas->width;
    for (int j = 0; j < v.rows; j++) {
      // Both offsets are row times width plus column, but the target strides by the canvas width
      // and the source by the full image width iw, even when only a sub-rectangle is drawn.
      const size_t trow = (size_t)(v.y0 + j) * W, srow = (size_t)rows[j] * iw;
      for (int i = 0; i < v.cols; i++) {
        if (polygon && !rzirgb::polygonAllows(c, v.x0 + i, v.y0 + j)) continue;
        f(trow + v.x0 + i, srow + cols[i]);
      }
    }
  }
  // Reached also when just one of the two allocations failed; free accepts the null one.
  free(cols);
  free(rows);
}

void putImageRectRGB(int iw, int ih, const unsigned char* r, const unsigned char* g,
                     const unsigned char* b, int x, int y, int w, int h, int xmin, int xmax,
                     int ymin, int ymax) {
  RzImageRGBCanvas* c = cur();
  if (!c || !r || !g || !b) return;
  const int mode = c->canvas->writeMode;
  // t indexes the canvas planes and s the source planes; one pair serves all three channels.
  forEachTargetPixel(c, iw, ih, x, y, w, h, xmin, xmax, ymin, ymax, [&](size_t t, size_t s) {
    put(c->red + t, r[s], mode);
    put(c->green + t, g[s], mode);
    put(c->blue + t, b[s], mode);
  });
}

void putImageRectRGBA(int iw, int ih, const unsigned char* r, const unsigned char* g,
                      const unsigned char* b, const unsigned char* a, int x, int y, int w, int h,
                      int xmin, int xmax, int ymin, int ymax) {
  RzImageRGBCanvas* c = cur();
  if (!c || !r || !g || !b || !a) return;
  const int mode = c->canvas->writeMode;
  auto blend = [](unsigned s, unsigned d, unsigned al) {
    // Integer blend, rounded down: s = 200 over d = 100 with al = 128 gives (25600 + 12700) / 255
    // = 150. An alpha of 255 yields s exactly and 0 yields d exactly.
    return (unsigned char)((s * al + d * (255 - al)) / 255);
  };
  forEachTargetPixel(c, iw, ih, x, y, w, h, xmin, xmax, ymin, ymax, [&](size_t t, size_t s) {
    const unsigned al = a[s];
    // The old canvas value is read for the blend before put overwrites it, and the blended value
    // still goes through the write mode.
    put(c->red + t, blend(r[s], c->red[t], al), mode);
    put(c->green + t, blend(g[s], c->green[t], al), mode);
    put(c->blue + t, blend(b[s], c->blue[t], al), mode);
  });
}

void putImageRectMap(int iw, int ih, const unsigned char* index, const long* colours, int x, int y,
                     int w, int h, int xmin, int xmax, int ymin, int ymax) {
  RzImageRGBCanvas* c = cur();
  // The image size is checked here already because the scan below runs before forEachTargetPixel
  // validates anything.
  if (!c || !index || !colours || iw <= 0 || ih <= 0) return;
  int largest = 0;
  const size_t n = (size_t)iw * ih;
  // The colour table comes without a length, so it is read only up to the largest index in use and
  // may be shorter than 256 entries. The scan covers the whole index plane, not just the
  // sub-rectangle, so all iw * ih bytes must be readable.
  for (size_t i = 0; i < n; i++)
    largest = std::max<int>(largest, index[i]);
  unsigned char tr[256] = {}, tg[256] = {}, tb[256] = {};
  for (int k = 0; k <= largest; k++) {
    // Colours are split once per table entry rather than once per pixel; 0x102030 gives red 0x10,
    // green 0x20 and blue 0x30.
    tr[k] = (unsigned char)((colours[k] >> 16) & 0xFF);
    tg[k] = (unsigned char)((colours[k] >> 8) & 0xFF);
    tb[k] = (unsigned char)(colours[k] & 0xFF);
  }
  const int mode = c->canvas->writeMode;
  forEachTargetPixel(c, iw, ih, x, y, w, h, xmin, xmax, ymin, ymax, [&](size_t t, size_t s) {
    const unsigned char k = index[s];
    put(c->red + t, tr[k], mode);
    put(c->green + t, tg[k], mode);
    put(c->blue + t, tb[k], mode);
  });
}

// Copies the canvas part of the w x h rectangle at (x, y) into the caller's
// planes; clip rectangle and write mode play no part.
void readBack(const RzImageRGBCanvas* c, unsigned char* r, unsigned char* g, unsigned char* b,
              int x, int y, int w, int h) {
  // Parts of the rectangle outside the canvas are skipped, and the caller's bytes for them keep
  // their old values.
  const RzCanvasRecord* rec = c->canvas;
  const long long X = x, Y = y;
  if (w <= 0 || h <= 0 || X >= rec->width || Y >= rec->height || X + w < 0 || Y + h < 0) return;
  const long long x0 = std::max(X, 0LL), x1 = std::min<long long>(X + w, rec->width);
  const long long y0 = std::max(Y, 0LL), y1 = std::min<long long>(Y + h, rec->height);
  if (x0 >= x1) return;
  const size_t n = (size_t)(x1 - x0);
  for (long long yy = y0; yy < y1; yy++) {
    const size_t s = (size_t)yy * rec->width + (size_t)x0;
    // The caller's planes have a stride of w and keep their layout when the area is cut: with x =
    // -3 and w = 10, seven pixels are copied to offsets 3..9 of each row.
    const size_t t = (size_t)(yy - Y) * w + (size_t)(x0 - X);
    memcpy(r + t, c->red + s, n);
    memcpy(g + t, c->green + s, n);
    memcpy(b + t, c->blue + s, n);
  }
}

void getImageRGB(unsigned char* r, unsigned char* g, unsigned char* b, int x, int y, int w, int h) {
  RzImageRGBCanvas* c = cur();
  if (c && r && g && b) readBack(c, r, g, b, x, y, w, h);
}

void* createImage(int w, int h) {
  // The pixel count is held to the int range, with the product formed in 64 bits so that the test
  // itself cannot overflow.
  if (w <= 0 || h <= 0 || (long long)w * h > INT_MAX) return nullptr;
  RzImageRGBImage* im = (RzImageRGBImage*)calloc(1, sizeof(RzImageRGBImage));
  if (!im) return nullptr;
  const size_t n = (size_t)w * h;
  im->width = w;
  im->height = h;
  im->red = (unsigned char*)malloc(n);
  im->green = (unsigned char*)malloc(n);
  im->blue = (unsigned char*)malloc(n);
  // All or nothing: if one plane is missing, the others are released, so an image that is returned
  // has all three.
  if (!im->red || !im->green || !im->blue) {
    free(im->red);
    free(im->green);
    free(im->blue);
    free(im);
    return nullptr;
  }
  // A new image starts white, which also defines the pixels that a later getImage reaching past
  // the canvas does not write.
  memset(im->red, 255, n);
  memset(im->green, 255, n);
  memset(im->blue, 255, n);
  return im;
}

void getImage(void* image, int x, int y) {
  RzImageRGBCanvas* c = cur();
  // The handle is cast unchecked, so it must be one that createImage returned.
  RzImageRGBImage* im = (RzImageRGBImage*)image;
  if (c && im) readBack(c, im->red, im->green, im->blue, x, y, im->width, im->height);
}

void putImageRect(void* image, int x, int y, int xmin, int xmax, int ymin, int ymax) {
  RzImageRGBImage* im = (RzImageRGBImage*)image;
  if (!im) return;
  // The target gets the sub-rectangle's own size, so sourceTable takes its identity branch and
  // nothing is scaled. Bounds outside the image are refused by subRectOk.
  putImageRectRGB(im->width, im->height, im->red, im->green, im->blue, x, y, xmax - xmin + 1,
                  ymax - ymin + 1, xmin, xmax, ymin, ymax);
}

void killImage(void* image) {
  RzImageRGBImage* im = (RzImageRGBImage*)image;
  if (!im) return;
  free(im->red);
  free(im->green);
  free(im->blue);
  free(im);
}

void scrollArea(int xmin, int xmax, int ymin, int ymax, int dx, int dy) {
  RzImageRGBCanvas* c = cur();
  if (!c) return;
  const RzCanvasRecord* rec = c->canvas;
  auto clamp = [](long long v, long long last) { return std::min(std::max(v, 0LL), last); };
  // The corners may come in either order. The source is clamped to the canvas before it is moved,
  // so reading back by dx and dy from any target pixel stays on the canvas.
  const long long sx0 = clamp(std::min(xmin, xmax), rec->width - 1LL);
  const long long sx1 = clamp(std::max(xmin, xmax), rec->width - 1LL);
  const long long sy0 = clamp(std::min(ymin, ymax), rec->height - 1LL);
  const long long sy1 = clamp(std::max(ymin, ymax), rec->height - 1LL);
  // Only the destination is cut to the clip rectangle; source pixels may lie outside it. Source
  // pixels that the move does not cover keep their values.
  const long long tx0 = std::max<long long>(sx0 + dx, c->clipXmin);
  const long long tx1 = std::min<long long>(sx1 + dx, c->clipXmax);
  const long long ty0 = std::max<long long>(sy0 + dy, c->clipYmin);
  const long long ty1 = std::min<long long>(sy1 + dy, c->clipYmax);
  if (tx0 > tx1 || ty0 > ty1) return;
  const int mode = rec->writeMode;
  const int W = rec->width;
  unsigned char* planes[3] = {c->red, c->green, c->blue};
  // Row and column order keep overlapping areas intact.
  const long long rowStep = dy >= 0 ? -1 : 1, colStep = dx >= 0 ? -1 : 1;
  // With dy = 1 and source rows 0..2, row 3 is written from 2, then 2 from 1, then 1 from 0, so
  // each row is read before it is overwritten. A negative dy runs the other way.
  const long long rowFirst = dy >= 0 ? ty1 : ty0, rowCount = ty1 - ty0 + 1;
  const long long colFirst = dx >= 0 ? tx1 : tx0, colCount = tx1 - tx0 + 1;
  for (long long k = 0; k < rowCount; k++) {
    const long long Y = rowFirst + k * rowStep;
    for (unsigned char* p : planes) {
      unsigned char* trow = p + (size_t)Y * W;
      const unsigned char* srow = p + (size_t)(Y - dy) * W;
      if (mode == 0) {
        // When dy is 0 the source and target share a row and may overlap, which memmove allows and
        // memcpy does not.
        memmove(trow + tx0, srow + (tx0 - dx), (size_t)colCount);
        continue;
      }
      for (long long i = 0; i < colCount; i++) {
        // The other write modes go pixel by pixel, so here the column direction does the work of
        // memmove when the areas overlap within a row.
        const long long X = colFirst + i * colStep;
        put(trow + X, srow[X - dx], mode);
      }
    }
  }
}
} // namespace

namespace rzirgb {
// Called from initTable, which sets the drawing slots of the same table. The server-image slots
// belong together, as they all take the RzImageRGBImage that createImage allocates.
void initTableImages(RzCanvasRecord* record) {
  RzDriverTable& t = record->table;
  t.putImageRectRGB = putImageRectRGB;
  t.putImageRectMap = putImageRectMap;
  t.putImageRectRGBA = putImageRectRGBA;
  t.getImageRGB = getImageRGB;
  t.createImage = createImage;
  t.getImage = getImage;
  t.putImageRect = putImageRect;
  t.killImage = killImage;
  t.scrollArea = scrollArea;
}
} // namespace rzirgb
