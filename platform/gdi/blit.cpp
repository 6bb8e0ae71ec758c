// Block transfers: BitBlt and PatBlt with any ternary raster operation
// (bitwise on the colour bits of pattern, source and destination), MaskBlt
// choosing between two operations by a monochrome mask, PlgBlt onto a
// parallelogram, and ScrollDC. Between a monochrome and a colour bitmap the
// colours convert as on Windows: to colour, 0 bits take the destination's
// text colour and 1 bits its background colour; to monochrome, the source
// DC's background colour becomes white and every other colour black.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace bvgdi {

PatPixels brushPixels(const Canvas& c, const Brush* brush) {
  PatPixels p;
  if (!brush || brush->style == BS_NULL) return p;
  p.none = false;
  auto px = [&](COLORREF color) {
    Pixel v = pixelOf(resolveColor(c.dc, color));
    return c.mono ? monoOf(v) : v;
  };
  if (brush->style == BS_SOLID) {
    p.cells.assign(1, px(brush->color));
    return p;
  }
  // Hatched and pattern brushes: build the pattern cells through an ink of
  // plain copy, which already knows the colour rules.
  Ink ink = brushInk(c, brush, R2_COPYPEN);
  p.pw = ink.pw;
  p.ph = ink.ph;
  p.cells.resize(ink.pxor.size());
  Pixel bk = px(c.dc->bk);
  for (std::size_t i = 0; i < ink.pxor.size(); ++i)
    p.cells[i] = ink.pskip[i] ? bk : ink.pxor[i];
  return p;
}

} // namespace bvgdi

using namespace bvgdi;

namespace {

// The source pixels of a blit, converted to the destination's format.
struct SourceReader {
  Source s;
  Dc* srcDc = nullptr;
  bool toMono = false, toColour = false;
  Pixel fg = 0, bg = 0, srcBk = 0;

  void setup(const Canvas& dst, Dc* src) {
    srcDc = src;
    toMono = dst.mono && !s.mono;
    toColour = !dst.mono && s.mono;
    fg = pixelOf(resolveColor(dst.dc, dst.dc->text));
    bg = pixelOf(resolveColor(dst.dc, dst.dc->bk));
    srcBk = pixelOf(resolveColor(src, src->bk));
  }
  bool inside(int x, int y) const {
    return x >= s.area.left && x < s.area.right && y >= s.area.top && y < s.area.bottom;
  }
  Pixel raw(int x, int y) const {
    return s.px[static_cast<std::ptrdiff_t>(y + s.oy) * s.stride + x + s.ox];
  }
  Pixel convert(Pixel v) const {
    if (toColour) return v ? bg : fg;
    if (toMono) return v == srcBk ? kWhite : 0;
    return v;
  }
};

struct Rect {
  int x, y, w, h;
};

// Normalises a rectangle given by origin and signed size, within the
// coordinate limit.
Rect normal(long long x, long long y, long long w, long long h) {
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  int cx = clampCoord(x), cy = clampCoord(y);
  return Rect{cx, cy, clampCoord(w), clampCoord(h)};
}

// Runs `fn(row, y, x0, x1)` over the destination pixels of a rectangle that
// the clip lets through.
template <class F> void forEachSpan(Canvas& c, const Rect& r, F fn) {
  for (const Band& b : c.clip().bands) {
    int y0 = std::max(b.y0, r.y), y1 = std::min(b.y1, r.y + r.h);
    for (int y = y0; y < y1; ++y) {
      Pixel* row = c.row(y);
      for (std::size_t k = 0; k + 1 < b.xs.size(); k += 2) {
        int x0 = std::max(b.xs[k], r.x), x1 = std::min(b.xs[k + 1], r.x + r.w);
        if (x0 >= x1) continue;
        c.mark(y, x0, x1);
        fn(row, y, x0, x1);
      }
    }
  }
}

bool sameMemory(const Canvas& c, const Source& s) {
  return c.px == s.px;
}

// A plain copy (SRCCOPY, same format, source and destination apart): per
// clip span, the rows the source covers, one memcpy per row, or one for the
// whole block when neither side has anything between its rows. Only the
// span's first and last rows are marked: the dirty box is their union.
void copyBlock(Canvas& c, const Rect& r, const Source& s, int dx, int dy) {
  const int left = std::max<int>(r.x, s.area.left - dx);
  const int right = std::min<int>(r.x + r.w, s.area.right - dx);
  const int top = std::max<int>(r.y, s.area.top - dy);
  const int bottom = std::min<int>(r.y + r.h, s.area.bottom - dy);
  if (left >= right || top >= bottom) return;
  const std::ptrdiff_t toStride = c.stride, fromStride = s.stride;
  for (const Band& b : c.clip().bands) {
    const int y0 = std::max(b.y0, top), y1 = std::min(b.y1, bottom);
    if (y0 >= y1) continue;
    for (std::size_t k = 0; k + 1 < b.xs.size(); k += 2) {
      const int x0 = std::max(b.xs[k], left), x1 = std::min(b.xs[k + 1], right);
      if (x0 >= x1) continue;
      c.mark(y0, x0, x1);
      c.mark(y1 - 1, x0, x1);
      Pixel* to = c.row(y0) + x0;
      const Pixel* from =
          s.px + static_cast<std::ptrdiff_t>(y0 + dy + s.oy) * s.stride + x0 + dx + s.ox;
      const std::size_t n = static_cast<std::size_t>(x1 - x0);
      const int rows = y1 - y0;
      if (static_cast<std::ptrdiff_t>(n) == toStride &&
          static_cast<std::ptrdiff_t>(n) == fromStride) {
        std::memcpy(to, from, sizeof(Pixel) * n * static_cast<std::size_t>(rows));
        continue;
      }
      for (int i = 0; i < rows; ++i, to += toStride, from += fromStride)
        std::memcpy(to, from, sizeof(Pixel) * n);
    }
  }
}

// The general transfer: rop per pixel, chosen by the mask when one is given.
BOOL transfer(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xs, int ys, const Bitmap* mask,
              int xm, int ym, std::uint8_t fore, std::uint8_t back) {
  Dc* dst = dcOf(hdst);
  if (!dst) return FALSE;
  bool useSrc = ropUsesSource(fore) || ropUsesSource(back);
  Dc* src = useSrc ? dcOf(hsrc) : nullptr;
  if (useSrc && !src) return FALSE;
  Canvas c;
  if (!openCanvas(dst, &c)) return TRUE;
  SourceReader rd;
  if (useSrc) {
    if (!openSource(src, &rd.s)) return FALSE;
    rd.setup(c, src);
  }
  PatPixels pat;
  if (ropUsesPattern(fore) || ropUsesPattern(back)) {
    pat = brushPixels(c, dst->brush);
    if (pat.none) pat.cells.assign(1, 0), pat.none = false; // no brush: a black pattern
  }
  Rect r = normal(x, y, w, h);
  int dx = clampCoord(xs) - r.x, dy = clampCoord(ys) - r.y;
  // A source that is also the destination is read from a copy.
  std::vector<Pixel> copy;
  if (useSrc && sameMemory(c, rd.s)) {
    copy.assign(rd.s.px, rd.s.px + static_cast<std::size_t>(rd.s.stride) * rd.s.h);
    rd.s.px = copy.data();
  }
  if (!mask && fore == 0xCC && !rd.toMono && !rd.toColour) {
    copyBlock(c, r, rd.s, dx, dy);
    closeCanvas(c);
    return TRUE;
  }
  forEachSpan(c, r, [&](Pixel* row, int py, int x0, int x1) {
    int sy = py + dy;
    if (useSrc) {
      if (sy < rd.s.area.top || sy >= rd.s.area.bottom) return;
      x0 = std::max<int>(x0, rd.s.area.left - dx);
      x1 = std::min<int>(x1, rd.s.area.right - dx);
      if (x0 >= x1) return;
    }
    for (int px = x0; px < x1; ++px) {
      std::uint8_t code = fore;
      if (mask) {
        int mx = px - r.x + xm, my = py - r.y + ym;
        code = mask->px[static_cast<std::size_t>(my) * mask->width + mx] ? fore : back;
      }
      Pixel s = useSrc ? rd.convert(rd.raw(px + dx, sy)) : 0;
      Pixel p = pat.none ? 0 : pat.at(px, py);
      Pixel& d = row[px];
      switch (code) {
      case 0xCC: d = s; break;
      case 0xAA: break;
      case 0x66: d ^= s; break;
      case 0x88: d &= s; break;
      case 0xEE: d |= s; break;
      case 0xF0: d = p; break;
      default: d = rop3Apply(code, p, s, d); break;
      }
    }
  });
  closeCanvas(c);
  return TRUE;
}

} // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  BV_GDI_LOCK;
  if (width < 0 || height < 0) {
    // A negative size shifts both rectangles alike.
    Rect r = normal(x, y, width, height);
    xSrc = clampCoord(static_cast<long long>(xSrc) + r.x - x);
    ySrc = clampCoord(static_cast<long long>(ySrc) + r.y - y);
    x = r.x;
    y = r.y;
    width = r.w;
    height = r.h;
  }
  std::uint8_t code = static_cast<std::uint8_t>(rop >> 16);
  return transfer(dst, x, y, width, height, src, xSrc, ySrc, nullptr, 0, 0, code, code);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  BV_GDI_LOCK;
  std::uint8_t code = static_cast<std::uint8_t>(rop >> 16);
  if (ropUsesSource(code)) return FALSE;
  Rect r = normal(x, y, width, height);
  return transfer(hdc, r.x, r.y, r.w, r.h, nullptr, 0, 0, nullptr, 0, 0, code, code);
}

BOOL MaskBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
             HBITMAP mask, int xMask, int yMask, DWORD rop4) {
  BV_GDI_LOCK;
  std::uint8_t fore = static_cast<std::uint8_t>(rop4 >> 16),
               back = static_cast<std::uint8_t>(rop4 >> 24);
  if (width < 0 || height < 0) return FALSE;
  if (!mask) return transfer(dst, x, y, width, height, src, xSrc, ySrc, nullptr, 0, 0, fore, fore);
  auto* bm = lookup<Bitmap>(mask, BvHandleKind::Bitmap);
  // The mask must be monochrome and cover the whole rectangle.
  if (!bm || !bm->mono || xMask < 0 || yMask < 0 || std::int64_t(xMask) + width > bm->width ||
      std::int64_t(yMask) + height > bm->height)
    return FALSE;
  return transfer(dst, x, y, width, height, src, xSrc, ySrc, bm, xMask, yMask, fore, back);
}

BOOL PlgBlt(HDC hdst, const POINT* points, HDC hsrc, int xSrc, int ySrc, int width, int height,
            HBITMAP mask, int xMask, int yMask) {
  BV_GDI_LOCK;
  Dc* dst = dcOf(hdst);
  Dc* src = dcOf(hsrc);
  if (!dst || !src || !points || width == 0 || height == 0) return FALSE;
  const Bitmap* bm = nullptr;
  if (mask) {
    bm = lookup<Bitmap>(mask, BvHandleKind::Bitmap);
    if (!bm || !bm->mono) return FALSE;
  }
  // Destination = P0 + u (P1 - P0) + v (P2 - P0), u and v in [0, 1) over
  // the source rectangle; solved back for each destination pixel centre.
  double ax = double(points[1].x) - points[0].x, ay = double(points[1].y) - points[0].y;
  double bx = double(points[2].x) - points[0].x, by = double(points[2].y) - points[0].y;
  double det = ax * by - ay * bx;
  if (std::fabs(det) < 1e-9) return FALSE;
  Canvas c;
  if (!openCanvas(dst, &c)) return TRUE;
  SourceReader rd;
  if (!openSource(src, &rd.s)) return FALSE;
  rd.setup(c, src);
  std::vector<Pixel> copy;
  if (sameMemory(c, rd.s)) {
    copy.assign(rd.s.px, rd.s.px + static_cast<std::size_t>(rd.s.stride) * rd.s.h);
    rd.s.px = copy.data();
  }
  double xs[4] = {double(points[0].x), double(points[1].x), double(points[2].x),
                  double(points[1].x + bx)};
  double ys[4] = {double(points[0].y), double(points[1].y), double(points[2].y),
                  double(points[1].y + by)};
  RECT box = c.clip().box();
  auto within = [](double v, LONG lo, LONG hi) {
    return static_cast<int>(std::clamp<double>(v, lo, hi));
  };
  int left = within(std::floor(*std::min_element(xs, xs + 4)), box.left, box.right);
  int right = within(std::ceil(*std::max_element(xs, xs + 4)), box.left, box.right);
  int top = within(std::floor(*std::min_element(ys, ys + 4)), box.top, box.bottom);
  int bottom = within(std::ceil(*std::max_element(ys, ys + 4)), box.top, box.bottom);
  if (left >= right || top >= bottom) {
    closeCanvas(c);
    return TRUE;
  }
  forEachSpan(c, Rect{left, top, right - left, bottom - top},
              [&](Pixel* row, int py, int x0, int x1) {
                for (int px = x0; px < x1; ++px) {
                  double qx = px + 0.5 - points[0].x, qy = py + 0.5 - points[0].y;
                  double u = (qx * by - qy * bx) / det, v = (ax * qy - ay * qx) / det;
                  if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
                  long long su =
                      static_cast<long long>(std::floor(u * std::abs(static_cast<double>(width))));
                  long long sv =
                      static_cast<long long>(std::floor(v * std::abs(static_cast<double>(height))));
                  int sx = clampCoord(width > 0 ? xSrc + su : xSrc - 1 - su);
                  int sy = clampCoord(height > 0 ? ySrc + sv : ySrc - 1 - sv);
                  if (!rd.inside(sx, sy)) continue;
                  if (bm) {
                    long long mx = xMask + su, my = yMask + sv;
                    if (mx < 0 || my < 0 || mx >= bm->width || my >= bm->height) continue;
                    if (!bm->px[static_cast<std::size_t>(my) * bm->width + mx]) continue;
                  }
                  row[px] = rd.convert(rd.raw(sx, sy));
                }
              });
  closeCanvas(c);
  return TRUE;
}

BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
              LPRECT updateRect) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  if (!dc) return FALSE;
  Region* upd = update ? lookup<Region>(update, BvHandleKind::Region) : nullptr;
  if (update && !upd) return FALSE;
  Canvas c;
  if (!openCanvas(dc, &c)) return FALSE;
  // Pixels are read from the scroll rectangle and written only where it
  // meets the clip rectangle: bits scrolled in from outside the clip
  // rectangle are painted, bits scrolled out of it are not.
  auto rectOf = [](const RECT* r) {
    return RegionData::rect(clampCoord(r->left), clampCoord(r->top), clampCoord(r->right),
                            clampCoord(r->bottom));
  };
  dx = clampCoord(dx);
  dy = clampCoord(dy);
  RegionData source = c.clip();
  if (scroll) source = combine(source, rectOf(scroll), RGN_AND);
  RegionData area = source;
  if (clip) area = combine(area, rectOf(clip), RGN_AND);
  RegionData moved = source;
  moved.offset(dx, dy);
  moved = combine(moved, area, RGN_AND); // destination pixels that receive a source pixel
  if (!moved.empty()) {
    RECT box = source.box();
    int bw = box.right - box.left, bh = box.bottom - box.top;
    std::vector<Pixel> copy(static_cast<std::size_t>(bw) * bh);
    for (int y = 0; y < bh; ++y)
      std::memcpy(&copy[static_cast<std::size_t>(y) * bw], c.row(box.top + y) + box.left,
                  sizeof(Pixel) * bw);
    for (const Band& b : moved.bands)
      for (int y = b.y0; y < b.y1; ++y) {
        Pixel* row = c.row(y);
        for (std::size_t k = 0; k + 1 < b.xs.size(); k += 2) {
          c.mark(y, b.xs[k], b.xs[k + 1]);
          for (int x = b.xs[k]; x < b.xs[k + 1]; ++x)
            row[x] = copy[static_cast<std::size_t>(y - dy - box.top) * bw + (x - dx - box.left)];
        }
      }
  }
  RegionData uncovered = combine(area, moved, RGN_DIFF);
  if (upd) upd->data = uncovered;
  if (updateRect) *updateRect = uncovered.box();
  closeCanvas(c);
  return TRUE;
}
