// Client-image puts of the GDI driver: the caller's planes clipped to the
// canvas with the zoom clip, encoded into a DIB and stretched onto the
// device; the RGBA put blends over what the canvas holds.
#include <cmath>
#include <cstdlib>

#include "graphics/drivers/gdi.h"

namespace {

RzGdiCanvas* cur() {
  return rzwinGetCurrent();
}

// Horizontal and vertical clip of a put; false when nothing shows.
struct Target {
  // A negative w or h marks a mirrored put; x or y is then the pixel the run starts from, heading
  // towards lower coordinates.
  int x, w, sx, sw; // device column, width, source column, source width
  int y, h, sy, sh; // device top row, height, source row, source height
};

// Bounds are inclusive, so xmin = xmax = 0 selects one column. The four bounds are swapped and
// clamped in the caller's own variables, and the part that remains is what fills w by h.
bool clipPut(const RzGdiCanvas* g, int iw, int ih, int x, int y, int w, int h, int* xmin, int* xmax,
             int* ymin, int* ymax, Target* t) {
  if (iw <= 0 || ih <= 0) return false;
  // Either order of a pair; only the part inside the image is read.
  if (*xmin > *xmax) std::swap(*xmin, *xmax);
  if (*ymin > *ymax) std::swap(*ymin, *ymax);
  if (*xmin < 0) *xmin = 0;
  if (*ymin < 0) *ymin = 0;
  if (*xmax > iw - 1) *xmax = iw - 1;
  if (*ymax > ih - 1) *ymax = ih - 1;
  if (*xmin > *xmax || *ymin > *ymax) return false;
  const RzCanvasRecord* r = g->record;
  if (!rzZoomClip(r->width, x, w, *xmin, *xmax - *xmin + 1, true, &t->x, &t->w, &t->sx, &t->sw))
    return false;
  // y names the put's bottom row, while device rows count downwards, so the far end is computed
  // here: y = 99 with h = 100 gives top 0. For a negative h the run starts at y - h - 1 and heads
  // upwards.
  const int top = h > 0 ? y - h + 1 : y - h - 1;
  if (!rzZoomClip(r->height, top, h, *ymin, *ymax - *ymin + 1, false, &t->y, &t->h, &t->sy, &t->sh))
    return false;
  // Rounding may ask for a pixel more than the sub-rectangle holds.
  t->sw = std::min(std::max(t->sw, 1), *xmax - t->sx + 1);
  t->sh = std::min(std::max(t->sh, 1), *ymax - t->sy + 1);
  return t->sw > 0 && t->sh > 0 && t->w != 0 && t->h != 0;
}

void putImageRectRGB(int iw, int ih, const unsigned char* r, const unsigned char* gr,
                     const unsigned char* b, int x, int y, int w, int h, int xmin, int xmax,
                     int ymin, int ymax) {
  // The null test on g has to stay ahead of clipPut, which reads g->record.
  RzGdiCanvas* g = cur();
  Target t{};
  if (!g || !r || !gr || !b || !clipPut(g, iw, ih, x, y, w, h, &xmin, &xmax, &ymin, &ymax, &t))
    return;
  // The DIB has the size of the source part, and StretchDIBits does the scaling and, for a
  // negative width or height, the mirroring. Its storage is the canvas's dibBuffer, so nothing is
  // freed here.
  RzDib dib{};
  dib.width = t.sw;
  dib.height = t.sh;
  dib.indexed = 0;
  if (!rzwinDibReuse(&dib, &g->dibBuffer, &g->dibBufferSize)) return;
  rzwinDibEncodeRGBRect(&dib, r, gr, b, t.sx, t.sy, iw);
  StretchDIBits(g->dc, t.x, t.y, t.w, t.h, 0, 0, t.sw, t.sh, dib.bits, dib.info, DIB_RGB_COLORS,
                g->rop);
}

void putImageRectMap(int iw, int ih, const unsigned char* index, const long* colours, int x, int y,
                     int w, int h, int xmin, int xmax, int ymin, int ymax) {
  RzGdiCanvas* g = cur();
  Target t{};
  if (!g || !index || !colours || !clipPut(g, iw, ih, x, y, w, h, &xmin, &xmax, &ymin, &ymax, &t))
    return;
  RzDib dib{};
  dib.width = t.sw;
  dib.height = t.sh;
  dib.indexed = 1;
  if (!rzwinDibReuse(&dib, &g->dibBuffer, &g->dibBufferSize)) return;
  rzwinDibEncodeMapRect(&dib, index, colours, t.sx, t.sy, iw);
  StretchDIBits(g->dc, t.x, t.y, t.w, t.h, 0, 0, t.sw, t.sh, dib.bits, dib.info, DIB_RGB_COLORS,
                g->rop);
}

void putImageRectRGBA(int iw, int ih, const unsigned char* r, const unsigned char* gr,
                      const unsigned char* b, const unsigned char* a, int x, int y, int w, int h,
                      int xmin, int xmax, int ymin, int ymax) {
  RzGdiCanvas* g = cur();
  Target t{};
  if (!g || !r || !gr || !b || !a ||
      !clipPut(g, iw, ih, x, y, w, h, &xmin, &xmax, &ymin, &ymax, &t))
    return;
  if (t.w <= 0 || t.h <= 0) return; // a mirrored blend has nothing to read back
  HBITMAP under = CreateCompatibleBitmap(g->dc, t.w, t.h);
  if (!under) return;
  HDC mem = CreateCompatibleDC(g->dc);
  // Blending needs the colour under each device pixel, so this DIB has the target's size rather
  // than the source's, and the final stretch is one to one.
  RzDib dib{};
  dib.width = t.w;
  dib.height = t.h;
  dib.indexed = 0;
  if (mem && rzwinDibCreate(&dib)) {
    HGDIOBJ old = SelectObject(mem, under);
    BitBlt(mem, 0, 0, t.w, t.h, g->dc, t.x, t.y, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context, so it is taken out
    // first.
    SelectObject(mem, old);
    GetDIBits(g->dc, under, 0, (UINT)t.h, dib.bits, dib.info, DIB_RGB_COLORS);
    rzwinDibEncodeRGBARect(&dib, r, gr, b, a, iw, ih, t.sx, t.sy, t.sw, t.sh);
    StretchDIBits(g->dc, t.x, t.y, t.w, t.h, 0, 0, t.w, t.h, dib.bits, dib.info, DIB_RGB_COLORS,
                  g->rop);
    rzwinDibFree(&dib);
  }
  if (mem) DeleteDC(mem);
  DeleteObject(under);
}
} // namespace

// Maps m source pixels onto n device pixels from pos and trims both to 0..size-1. The outputs are
// written only on success.
bool rzZoomClip(int size, int pos, int n, int srcPos, int m, bool forward, int* P, int* N, int* S,
                int* M) {
  if (n == 0 || m <= 0) return false;
  const float f = (float)m / (float)n;
  long long p = pos, k = n, s = srcPos;
  if (n > 0) {
    if (pos >= size || (long long)pos + n < 0) return false;
    // The cut is rounded to whole source pixels, so the run may still start slightly off the
    // canvas. With pos = -10, n = 40, m = 10, f is 0.25: -2.5 rounds up to -2, c is -8, leaving p
    // = -2, k = 32 and 8 source pixels from srcPos + 2.
    if (pos < 0) {
      const long long c =
          (long long)std::trunc(std::ceil((double)(long long)std::ceil(pos * f) / f));
      p -= c;
      k += c;
    }
    if (p + k > size) k -= (long long)std::trunc((double)(long long)((p + k - size) * f) / f);
  } else {
    if ((long long)pos + n >= size || pos < 0) return false;
    // With size = 100, pos = 109, n = -20, the run restarts at 99 with k = -10.
    if (pos >= size) {
      p = size - 1;
      k = n + pos - (size - 1);
    }
    if ((long long)pos + n < 0) k = -(p + 1);
  }
  long long msize = (long long)std::trunc(k * f + 0.5);
  // Forward skips source pixels for what was cut at the start. Otherwise the source runs against
  // the device axis, as image rows do, so what was cut at the far end counts: size = 100, pos =
  // 90, n = 40, m = 10 keeps k = 12 and skips 28 * 0.25 = 7 rows.
  if (forward) {
    if (p != pos) s += (long long)std::trunc((p - pos) * f);
  } else if ((long long)pos + n != p + k) {
    s += (long long)std::trunc(((long long)pos + n - p - k) * f);
  }
  // pos = -1 with n = 1 passes the first test, since the sum is 0, but is trimmed to k = 0 and
  // ends here.
  if (k == 0 || msize <= 0) return false;
  *P = (int)p;
  *N = (int)k;
  *S = (int)s;
  *M = (int)msize;
  return true;
}

namespace rzwin {
// driverData must be set before this runs; without it, or for another kind, the RGBA slot keeps
// its earlier value.
void initImageSlots(RzCanvasRecord* record) {
  RzDriverTable& t = record->table;
  t.putImageRectRGB = putImageRectRGB;
  t.putImageRectMap = putImageRectMap;
  RzGdiCanvas* g = (RzGdiCanvas*)record->driverData;
  if (g && (g->kind == 0 || g->kind == 1)) t.putImageRectRGBA = putImageRectRGBA;
}
} // namespace rzwin
