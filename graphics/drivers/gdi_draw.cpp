// Drawing slots of the GDI base driver: primitives, text, clearing,
// scrolling, screen reads and server images. Coordinates arrive as device
// pixels, y downwards.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/drivers/gdi.h"

using rzwin::freshenBrush;
using rzwin::freshenPen;

namespace {
constexpr double kRadians = 0.01745329251994;

RzGdiCanvas* cur() {
  return rzwinGetCurrent();
}

// Device coordinates near the int limits: sums saturate instead of wrapping.
int sat(long long v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v;
}
int sat(double v) {
  return !(v == v) ? 0 : v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v;
}

// SetPixelV where the platform has it (any identifier but 0).
void setPixel(HDC dc, int x, int y, COLORREF c) {
  if (rzwinPlatformId() != 0)
    SetPixelV(dc, x, y, c);
  else
    SetPixel(dc, x, y, c);
}

void pixel(int x, int y, long colour) {
  if (RzGdiCanvas* g = cur()) setPixel(g->dc, x, y, rzwinColorRef(g, colour));
}

// LineTo leaves the last point out; it is set in the text colour whatever
// the write mode or width.
void line(int x1, int y1, int x2, int y2) {
  RzGdiCanvas* g = cur();
  if (!g) return;
  freshenPen(g);
  MoveToEx(g->dc, x1, y1, nullptr);
  LineTo(g->dc, x2, y2);
  setPixel(g->dc, x2, y2, g->textColor);
}

// Both orders of a pair are accepted; GDI wants the smaller first.
void order(int* lo, int* hi) {
  if (*lo > *hi) {
    const int t = *lo;
    *lo = *hi;
    *hi = t;
  }
}

// Rectangle leaves the right and bottom edges out: +1 for the outline.
void rect(int xmin, int xmax, int ymin, int ymax) {
  RzGdiCanvas* g = cur();
  if (!g) return;
  order(&xmin, &xmax);
  order(&ymin, &ymax);
  freshenPen(g);
  HGDIOBJ previous = SelectObject(g->dc, GetStockObject(NULL_BRUSH));
  Rectangle(g->dc, xmin, ymin, sat(xmax + 1LL), sat(ymax + 1LL));
  SelectObject(g->dc, previous);
}

// Without a pen the fill shrinks by one more pixel: +2 for a box.
void box(int xmin, int xmax, int ymin, int ymax) {
  RzGdiCanvas* g = cur();
  if (!g) return;
  order(&xmin, &xmax);
  order(&ymin, &ymax);
  if (rzwin::needsPatternBlit(g, g->record->interiorStyle)) {
    rzwin::fillRectPattern(g, xmin, ymin, sat(xmax + 1LL), sat(ymax + 1LL));
    return;
  }
  freshenBrush(g);
  HGDIOBJ previous = SelectObject(g->dc, g->nullPen);
  Rectangle(g->dc, xmin, ymin, sat(xmax + 2LL), sat(ymax + 2LL));
  SelectObject(g->dc, previous);
}

POINT arcPoint(int xc, int yc, int w, int h, double a) {
  return {sat(xc + std::floor(std::cos(a * kRadians) * w / 2 + 0.5)),
          sat(yc - std::floor(std::sin(a * kRadians) * h / 2 + 0.5))};
}

// The ellipse's box, the right and bottom edges pushed out by `extra`.
RECT arcBox(int xc, int yc, int w, int h, int extra) {
  return {sat((long long)xc - w / 2), sat((long long)yc - h / 2),
          sat((long long)xc + w / 2 + extra), sat((long long)yc + h / 2 + extra)};
}

void arc(int xc, int yc, int w, int h, double a1, double a2) {
  RzGdiCanvas* g = cur();
  if (!g) return;
  const POINT s = arcPoint(xc, yc, w, h, a1), e = arcPoint(xc, yc, w, h, a2);
  freshenPen(g);
  const RECT b = arcBox(xc, yc, w, h, 1);
  Arc(g->dc, b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y);
}

void sector(int xc, int yc, int w, int h, double a1, double a2) {
  RzGdiCanvas* g = cur();
  if (!g) return;
  const POINT s = arcPoint(xc, yc, w, h, a1), e = arcPoint(xc, yc, w, h, a2);
  const RECT b = arcBox(xc, yc, w, h, 2);
  if (rzwin::needsPatternBlit(g, g->record->interiorStyle)) {
    rzwin::fillSectorPattern(g, b.left, b.top, b.right, b.bottom, a1, a2);
    return;
  }
  freshenBrush(g);
  HGDIOBJ previous = SelectObject(g->dc, g->nullPen);
  Pie(g->dc, b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y);
  SelectObject(g->dc, previous);
}

void poly(int mode, int* points, int n) {
  RzGdiCanvas* g = cur();
  if (!g || !points || n <= 0) return;
  // Point n, the first again, goes into our own copy: a caller's buffer
  // (a saved state's clip polygon) need not have room for it.
  POINT* p = (POINT*)malloc(((size_t)n + 1) * sizeof(POINT));
  if (!p) return;
  for (int i = 0; i < n; i++)
    p[i] = {points[2 * i], points[2 * i + 1]};
  p[n] = p[0];
  switch (mode) {
  case 0: {
    if (rzwin::needsPatternBlit(g, g->record->interiorStyle)) {
      rzwin::fillPolyPattern(g, p, n + 1);
      break;
    }
    freshenBrush(g);
    HPEN edge = nullptr;
    if (g->record->interiorStyle == 0 && g->simPenFillPoly[0] != '0')
      edge = CreatePen(PS_SOLID, 1, g->textColor);
    HGDIOBJ previous = SelectObject(g->dc, edge ? edge : g->nullPen);
    Polygon(g->dc, p, n + 1);
    SelectObject(g->dc, previous);
    if (edge) DeleteObject(edge);
    break;
  }
  case 1:
  case 2: {
    freshenPen(g);
    const int count = mode == 2 ? n + 1 : n;
    // The older family draws at most 15000 points a call; the pieces do
    // not share their end points.
    const int piece = rzwinPlatformId() == 1 ? 15000 : count;
    for (int at = 0; at < count; at += piece)
      Polyline(g->dc, p + at, std::min(piece, count - at));
    break;
  }
  case 3: {
    if (g->kind == 2) break;
    POINT* kept = (POINT*)malloc(((size_t)n + 1) * sizeof(POINT));
    if (!kept) break;
    int count = 0;
    rzwin::filterPoints(p, n, kept, &count);
    free(g->clipPoints);
    g->clipPoints = kept;
    g->clipPointCount = count;
    if (g->record->clipMode == 2) g->record->table.clip(2);
    break;
  }
  default: break;
  }
  free(p);
}

void textSize(const char* text, int* w, int* h) {
  RzGdiCanvas* g = cur();
  SIZE s{};
  if (g && text) GetTextExtentPoint(g->dc, text, (int)strlen(text), &s);
  if (w) *w = s.cx;
  if (h) *h = s.cy;
}

void fontDim(int* maxWidth, int* height, int* ascent, int* descent) {
  RzGdiCanvas* g = cur();
  if (!g) return;
  if (maxWidth) *maxWidth = g->fontMaxWidth;
  if (height) *height = g->fontLineHeight;
  if (ascent) *ascent = g->fontAscent;
  if (descent) *descent = g->fontDescent;
}

void text(int x, int y, const char* s) {
  RzGdiCanvas* g = cur();
  if (!g || !s) return;
  const int a = g->record->textAlignment;
  if ((a == 8 || a == 2 || a == 3) && g->kind != 2) {
    int h = 0;
    textSize(s, nullptr, &h);
    const int off = h / 2 - g->fontDescent;
    const double o = g->record->textOrientation * kRadians;
    if (o == 0) {
      y += off;
    } else {
      x += (int)std::trunc(std::sin(o) * off);
      y += (int)std::trunc(std::cos(o) * off);
    }
  }
  // TextOut ignores the mix mode: xor text goes through a bitmap, placed
  // as this text would be.
  if (g->record->writeMode != 0 && g->kind != 2 && g->kind != 3 && g->simXorText[0] != '0') {
    rzwin::textXor(g, x, y + 1, s);
    return;
  }
  TextOut(g->dc, x, y + 1, s, (int)strlen(s));
}

void clear() {
  RzGdiCanvas* g = cur();
  if (!g) return;
  RzCanvasRecord* r = g->record;
  if (r->clipMode != 0) SelectClipRgn(g->dc, nullptr);
  const RECT all = {0, 0, r->width, r->height};
  FillRect(g->dc, &all, g->backBrush);
  if (r->clipMode != 0) r->table.clip(r->clipMode);
}

void scrollArea(int xmin, int xmax, int ymin, int ymax, int dx, int dy) {
  RzGdiCanvas* g = cur();
  if (!g) return;
  order(&xmin, &xmax);
  order(&ymin, &ymax);
  const RECT area = {xmin, ymin, sat(xmax + 1LL), sat(ymax + 1LL)};
  ScrollDC(g->dc, dx, dy, &area, nullptr, nullptr, nullptr);
}

// (x, y) is the bottom-left corner of the w x h block read.
void getImageRGB(unsigned char* r, unsigned char* gr, unsigned char* b, int x, int y, int w,
                 int h) {
  RzGdiCanvas* g = cur();
  if (!g || !r || !gr || !b || w <= 0 || h <= 0) return;
  HBITMAP bitmap = CreateCompatibleBitmap(g->dc, w, h);
  if (!bitmap) return;
  HDC mem = CreateCompatibleDC(g->dc);
  RzDib dib{};
  dib.width = w;
  dib.height = h;
  dib.indexed = 0;
  if (mem && rzwinDibCreate(&dib)) {
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, w, h, g->dc, x, sat((long long)y - h + 1), SRCCOPY);
    SelectObject(mem, old);
    GetDIBits(g->dc, bitmap, 0, (UINT)h, dib.bits, dib.info, DIB_RGB_COLORS);
    rzwinDibDecodeRGB(&dib, r, gr, b); // DIB rows are bottom-up, as the planes are
    rzwinDibFree(&dib);
  }
  if (mem) DeleteDC(mem);
  DeleteObject(bitmap);
}

void* createImage(int w, int h) {
  RzGdiCanvas* g = cur();
  if (!g || w <= 0 || h <= 0) return nullptr;
  HBITMAP bitmap = CreateCompatibleBitmap(g->dc, w, h);
  if (!bitmap) return nullptr;
  HDC mem = CreateCompatibleDC(g->dc);
  RzGdiImage* image = mem ? (RzGdiImage*)calloc(1, sizeof(RzGdiImage)) : nullptr;
  if (!image) {
    if (mem) DeleteDC(mem);
    DeleteObject(bitmap);
    return nullptr;
  }
  image->dc = mem;
  image->bitmap = bitmap;
  image->oldBitmap = (HBITMAP)SelectObject(mem, bitmap);
  PatBlt(mem, 0, 0, w, h, WHITENESS);
  const RzCanvasRecord* r = g->record;
  image->width = w;
  image->height = h;
  image->xRes = r->xRes;
  image->yRes = r->yRes;
  image->widthMM = r->xRes > 0 ? w / r->xRes : 0;
  image->heightMM = r->yRes > 0 ? h / r->yRes : 0;
  image->bpp = r->bpp;
  return image;
}

void getImage(void* data, int x, int y) {
  RzGdiCanvas* g = cur();
  RzGdiImage* image = (RzGdiImage*)data;
  if (!g || !image) return;
  BitBlt(image->dc, 0, 0, image->width, image->height, g->dc, x,
         sat((long long)y - image->height + 1), SRCCOPY);
}

void putImageRect(void* data, int x, int y, int xmin, int xmax, int ymin, int ymax) {
  RzGdiCanvas* g = cur();
  RzGdiImage* image = (RzGdiImage*)data;
  if (!g || !image) return;
  order(&xmin, &xmax);
  order(&ymin, &ymax);
  // Only the part of the sub-rectangle inside the image is copied.
  xmin = std::max(xmin, 0);
  ymin = std::max(ymin, 0);
  xmax = std::min(xmax, image->width - 1);
  ymax = std::min(ymax, image->height - 1);
  if (xmin > xmax || ymin > ymax) return;
  const int w = xmax - xmin + 1, h = ymax - ymin + 1, top = image->height - ymax - 1;
  if (rzwinPlatformId() == 2 && g->imagePointsOn) {
    PlgBlt(g->dc, g->imagePoints, image->dc, xmin, top, w, h, g->imageMask, 0, 0);
  } else if (rzwinPlatformId() == 2 && g->imageMask) {
    // The raster operation where the mask is 1, the destination kept where 0.
    MaskBlt(g->dc, x, sat((long long)y - (ymax - ymin)), w, h, image->dc, xmin, top, g->imageMask,
            0, 0, MAKEROP4(g->rop, 0x00AA0029));
  } else {
    BitBlt(g->dc, x, sat((long long)y - (ymax - ymin)), w, h, image->dc, xmin, top, g->rop);
  }
}

void killImage(void* data) {
  RzGdiImage* image = (RzGdiImage*)data;
  if (!image) return;
  SelectObject(image->dc, image->oldBitmap);
  DeleteObject(image->bitmap);
  DeleteDC(image->dc);
  free(image);
}
} // namespace

namespace rzwin {
// Point 0, then every point that is not inside a vertical or horizontal run.
void filterPoints(const POINT* in, int n, POINT* out, int* count) {
  int k = 0;
  out[k++] = in[0];
  for (int i = 1; i < n; i++) {
    const POINT& last = out[k - 1];
    const POINT& next = in[i + 1];
    if (in[i].x == last.x && in[i].x == next.x) continue;
    if (in[i].y == last.y && in[i].y == next.y) continue;
    out[k++] = in[i];
  }
  *count = k;
}

void initDrawSlots(RzCanvasRecord* record) {
  RzDriverTable& t = record->table;
  t.pixel = pixel;
  t.line = line;
  t.poly = poly;
  t.rect = rect;
  t.box = box;
  t.arc = arc;
  t.sector = sector;
  t.text = text;
  t.fontDim = fontDim;
  t.textSize = textSize;
  t.scrollArea = scrollArea;
  initImageSlots(record);
  RzGdiCanvas* g = (RzGdiCanvas*)record->driverData;
  if (g && (g->kind == 0 || g->kind == 1)) {
    t.clear = clear;
    t.getImageRGB = getImageRGB;
    t.createImage = createImage;
    t.getImage = getImage;
    t.putImageRect = putImageRect;
    t.killImage = killImage;
  }
}
} // namespace rzwin

bool rzwinIsGdiImage(const RzImage* image) {
  return image && image->driverImage && image->getImage == getImage &&
         image->putImageRect == putImageRect && image->killImage == killImage;
}
