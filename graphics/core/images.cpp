// Client images: the caller's RGB, RGBA and indexed planes (row 0 at the
// bottom) drawn stretched into a rectangle of the active canvas, and RGB
// rectangles read back. Sub-rectangles are checked and clamped before any
// size is derived from them; sizes are computed in 64 bits.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/core/core_internal.h"
#include "graphics/core/palette.h"
#include "graphics/rz_driver.h"
#include "graphics/wd.h"

using namespace rzcore;

namespace {
// Draws the caller's images on the active canvas through the driver's image slots and reads RGB
// back. The whole-image functions pass zero bounds to their Rect counterparts, where zero selects
// the default. A Rect function that draws settles the rectangle and checks the sizes first, then
// maps the position and calls the slot. RGB for a canvas of 8 bits per pixel or fewer is reduced
// to an indexed image on the way. RGBA uses the driver's own slot if there is one, else it is
// blended over pixels read back, or drawn without alpha when the canvas cannot be read.
long grayPalette[256] = {1};

// Zero defaults, box check, refusal of reversed rectangles, clamping.
bool prepareRect(int iw, int ih, int* w, int* h, int* xmin, int* xmax, int* ymin, int* ymax) {
  if (iw <= 0 || ih <= 0) return false;
  if (*w == 0) *w = iw;
  if (*h == 0) *h = ih;
  // Zero means "not given" for the upper bounds: 0..0 on an image 100 wide becomes 0..99.
  if (*xmax == 0) *xmax = iw - 1;
  if (*ymax == 0) *ymax = ih - 1;
  if (!rzCheckBox(*xmin, *xmax, *ymin, *ymax)) return false;
  // This has to come before clamping, which would hide a reversed pair: 120..110 on a width of 100
  // would become 99..99 and look valid.
  if (*xmin > *xmax || *ymin > *ymax) return false;
  // From here on 0 <= xmin <= xmax <= iw - 1 holds, and likewise for y, so the bounds can be used
  // in offsets and row counts.
  rzClampImageRect(iw, ih, xmin, xmax, ymin, ymax);
  return true;
}

// Bytes of a w x h plane, or 0 when either is not positive or the product
// does not fit the address range we accept.
size_t planeSize(long long w, long long h) {
  // The parameters are 64-bit so that the product of two ints cannot overflow before the test.
  // 50000 x 50000 gives 2500000000, which is above INT32_MAX, so the result is 0 and callers give
  // up.
  if (w <= 0 || h <= 0) return 0;
  long long n = w * h;
  return n > INT32_MAX ? 0 : (size_t)n;
}
} // namespace

const long* rzDefaultGrayPalette() {
  // A 1 in entry 0 marks the table as not yet filled; the loop replaces it with the encoding of
  // black. The caller gets the shared static table and must not free it.
  if (grayPalette[0] == 1) {
    for (int i = 0; i < 256; i++)
      grayPalette[i] = rzEncodeColor(i, i, i);
  }
  return grayPalette;
}

// Null pointers are skipped. The sizes must be positive: with iw 0 the last column would be -1 and
// every x value would end there.
void rzClampImageRect(int iw, int ih, int* xmin, int* xmax, int* ymin, int* ymax) {
  auto clamp = [](int* v, int last) {
    if (!v) return;
    if (*v < 0) *v = 0;
    if (*v > last) *v = last;
  };
  clamp(xmin, iw - 1);
  clamp(xmax, iw - 1);
  clamp(ymin, ih - 1);
  clamp(ymax, ih - 1);
}

// Spreads the sources over the targets with an integer error term, so no division is needed per
// entry. For 5 targets and 3 sources q is 1 and rem is 2, the counts come out as 2, 1, 2 and the
// table as 0 0 1 2 2. When shrinking, q is 0 and some sources are skipped: 2 targets from 5
// sources give 1 3.
void rzZoomIndexTable(int targets, int sources, int* table) {
  if (!table || targets <= 0 || sources <= 0) return;
  const int q = targets / sources, rem = targets % sources;
  long long e = 0;
  int written = 0;
  for (int j = 0; j < sources && written < targets; j++) {
    e += 2LL * rem;
    int count = q;
    if (e >= sources) {
      count++;
      e -= 2LL * sources;
    }
    for (int k = 0; k < count && written < targets; k++)
      table[written++] = j;
  }
  // Rounding can leave the tail short; it repeats the last source.
  while (written < targets)
    table[written++] = sources - 1;
}

void rzGetImageRGB(unsigned char* r, unsigned char* g, unsigned char* b, int x, int y, int w,
                   int h) {
  RzCanvasRecord* rec = rzActiveRecord();
  // On these early returns the caller's buffers stay as they were.
  if (!rec || !r || !g || !b || w <= 0 || h <= 0 || !rec->table.getImageRGB) return;
  mapPoint(rec, &x, &y);
  rec->table.getImageRGB(r, g, b, x, y, w, h);
}

void rzPutImageRectRGB(int iw, int ih, const unsigned char* r, const unsigned char* g,
                       const unsigned char* b, int x, int y, int w, int h, int xmin, int xmax,
                       int ymin, int ymax) {
  RzCanvasRecord* rec = rzActiveRecord();
  if (!rec || !r || !g || !b) return;
  if (!prepareRect(iw, ih, &w, &h, &xmin, &xmax, &ymin, &ymax)) return;
  if (!planeSize(iw, ih)) return;
  mapPoint(rec, &x, &y);
  wdNotifyMode(0);
  if (rec->bpp > 8) {
    rec->table.putImageRectRGB(iw, ih, r, g, b, x, y, w, h, xmin, xmax, ymin, ymax);
    return;
  }
  // Few colour planes: the rows drawn are reduced to a palette of the
  // device's size and drawn as an indexed image.
  const int rows = ymax - ymin + 1;
  // A depth of 4 gives 16 colours and 8 gives 256; a depth below 1 counts as 1 and gives 2. The
  // limit of 256 keeps every index within one byte.
  const int colours = 1 << (rec->bpp < 1 ? 1 : rec->bpp);
  const size_t n = planeSize(iw, rows);
  // Only rows ymin..ymax are reduced, at full width. With ymin 10 and ymax 19 the planes start 10
  // * iw bytes in, 10 rows are converted, and the slot gets y bounds 0..9 while the x bounds stay
  // as they are.
  const size_t offset = (size_t)ymin * (size_t)iw;
  unsigned char* index = (unsigned char*)malloc(n);
  long* table = (long*)calloc((size_t)colours, sizeof(long));
  // The slot is called directly because x and y are already mapped; rzPutImageRectMap would map
  // them again and would read the bounds 0..0 of a single row as defaults. If memory or the
  // reduction fails, nothing is drawn.
  if (index && table &&
      rzRGB2MapStatus(iw, rows, r + offset, g + offset, b + offset, index, colours, table) == 0)
    rec->table.putImageRectMap(iw, rows, index, table, x, y, w, h, xmin, xmax, 0, rows - 1);
  free(index);
  free(table);
}

void rzPutImageRectMap(int iw, int ih, const unsigned char* index, const long* colours, int x,
                       int y, int w, int h, int xmin, int xmax, int ymin, int ymax) {
  RzCanvasRecord* rec = rzActiveRecord();
  if (!rec || !index) return;
  if (!colours) colours = rzDefaultGrayPalette();
  if (!prepareRect(iw, ih, &w, &h, &xmin, &xmax, &ymin, &ymax)) return;
  if (!planeSize(iw, ih)) return;
  mapPoint(rec, &x, &y);
  wdNotifyMode(0);
  rec->table.putImageRectMap(iw, ih, index, colours, x, y, w, h, xmin, xmax, ymin, ymax);
}

void rzPutImageRectRGBA(int iw, int ih, const unsigned char* r, const unsigned char* g,
                        const unsigned char* b, const unsigned char* a, int x, int y, int w, int h,
                        int xmin, int xmax, int ymin, int ymax) {
  RzCanvasRecord* rec = rzActiveRecord();
  if (!rec || !r || !g || !b) return;
  if (a && rec->table.putImageRectRGBA) {
    if (!prepareRect(iw, ih, &w, &h, &xmin, &xmax, &ymin, &ymax)) return;
    if (!planeSize(iw, ih)) return;
    mapPoint(rec, &x, &y);
    wdNotifyMode(0);
    rec->table.putImageRectRGBA(iw, ih, r, g, b, a, x, y, w, h, xmin, xmax, ymin, ymax);
    return;
  }
  if (!a || !rec->table.getImageRGB) {
    // The arguments go on untouched, because the called function applies the defaults and the
    // mapping itself.
    rzPutImageRectRGB(iw, ih, r, g, b, x, y, w, h, xmin, xmax, ymin, ymax);
    return;
  }
  // Blend by hand: read the canvas under the target, mix, put as RGB.
  if (!prepareRect(iw, ih, &w, &h, &xmin, &xmax, &ymin, &ymax)) return;
  // A negative or oversized w or h gives 0 here, so it never reaches the allocations or the loops
  // below.
  const size_t n = planeSize(w, h);
  if (!n || !planeSize(iw, ih)) return;
  const int columns = xmax - xmin + 1, rows = ymax - ymin + 1;
  unsigned char* tr = (unsigned char*)malloc(n);
  unsigned char* tg = (unsigned char*)malloc(n);
  unsigned char* tb = (unsigned char*)malloc(n);
  int* col = (int*)malloc((size_t)w * sizeof(int));
  int* row = (int*)malloc((size_t)h * sizeof(int));
  if (tr && tg && tb && col && row) {
    // Pixels that the driver's read-back leaves unwritten are blended over black instead of over
    // undefined bytes.
    memset(tr, 0, n);
    memset(tg, 0, n);
    memset(tb, 0, n);
    // x and y are still unmapped in this branch, since both this call and the final put map them.
    rzGetImageRGB(tr, tg, tb, x, y, w, h);
    rzZoomIndexTable(w, columns, col);
    rzZoomIndexTable(h, rows, row);
    // The zoom table counts from 0 within the sub-rectangle; adding xmin turns its entries into
    // columns of the full image, as the loop below does for rows.
    for (int i = 0; i < w; i++)
      col[i] += xmin;
    for (int j = 0; j < h; j++)
      row[j] += ymin;
    for (int j = 0; j < h; j++) {
      for (int i = 0; i < w; i++) {
        const size_t s = (size_t)row[j] * (size_t)iw + (size_t)col[i];
        const size_t t = (size_t)j * (size_t)w + (size_t)i;
        const int al = a[s];
        // Alpha 255 gives the source and 0 keeps the canvas. Source 200 at alpha 128 over 100
        // gives (25600 + 12700) / 255 = 150, rounded down.
        tr[t] = (unsigned char)((r[s] * al + tr[t] * (255 - al)) / 255);
        tg[t] = (unsigned char)((g[s] * al + tg[t] * (255 - al)) / 255);
        tb[t] = (unsigned char)((b[s] * al + tb[t] * (255 - al)) / 255);
      }
    }
    // The blended buffer already has the target size, so it is put unscaled, with zero bounds
    // meaning all of it.
    rzPutImageRectRGB(w, h, tr, tg, tb, x, y, w, h, 0, 0, 0, 0);
  }
  free(tr);
  free(tg);
  free(tb);
  free(col);
  free(row);
}

void rzPutImageRGB(int iw, int ih, const unsigned char* r, const unsigned char* g,
                   const unsigned char* b, int x, int y, int w, int h) {
  rzPutImageRectRGB(iw, ih, r, g, b, x, y, w, h, 0, 0, 0, 0);
}

void rzPutImageRGBA(int iw, int ih, const unsigned char* r, const unsigned char* g,
                    const unsigned char* b, const unsigned char* a, int x, int y, int w, int h) {
  rzPutImageRectRGBA(iw, ih, r, g, b, a, x, y, w, h, 0, 0, 0, 0);
}

void rzPutImageMap(int iw, int ih, const unsigned char* index, const long* colours, int x, int y,
                   int w, int h) {
  rzPutImageRectMap(iw, ih, index, colours, x, y, w, h, 0, 0, 0, 0);
}
