// Device-independent bitmaps: reading the header and rows a caller hands
// over (1, 4, 8, 16, 24 and 32 bits, colour tables, bit fields), copying
// them into bitmaps (SetDIBits) and onto DCs with nearest-pixel stretching
// (StretchDIBits), and reading bitmaps back as 1-, 24- or 32-bit rows.
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace bvgdi {

namespace {

// Turns picture memory handed over by a caller into Pixel words and back. parseDib checks the
// header once and fills a DibView, which borrows the caller's rows; rowPixel and dibPixel then
// decode single pixels without checking again, so their callers must keep x and the row in range.
// SetDIBits walks the stored rows, while StretchDIBits walks the destination's clip bands and
// looks up a source pixel for each point. GetDIBits goes the other way and reads the header
// itself. The three entry points hold the component lock and return 0 when they refuse a call.
constexpr int kMaxSide = 1 << 16;

struct DibView {
  int w = 0, h = 0, bpp = 0;
  bool topDown = false;
  const std::uint8_t* bits = nullptr;
  std::size_t stride = 0;
  // Entries past the colours the caller supplies stay black, so an 8-bit index needs no range
  // check.
  Pixel table[256] = {};
  // These stay 0 without bit fields or 16-bit pixels; rowPixel takes a nonzero mask[0] as the sign
  // that a 32-bit pixel has fields.
  std::uint32_t mask[3] = {0, 0, 0};
  int shift[3] = {0, 0, 0};
  std::uint32_t maxv[3] = {1, 1, 1};
};

// Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, which take 3 words or 12
// bytes. The product is 64-bit because GetDIBits passes widths that kMaxSide does not limit.
std::size_t rowBytes(int w, int bpp) {
  return static_cast<std::size_t>((static_cast<std::int64_t>(w) * bpp + 31) / 32) * 4;
}

bool setMask(DibView& v, int i, std::uint32_t m) {
  // A zero mask would give the shift loop no bit to stop at.
  if (m == 0) return false;
  int s = 0;
  while (!((m >> s) & 1))
    ++s;
  // 0x07E0 gives shift 5 and top 0x3F, and 0x3F & 0x40 is 0, so it passes; a mask with a gap such
  // as 0x5 gives 5 & 6 = 4 and is refused.
  std::uint32_t top = m >> s;
  if (top & (top + 1)) return false; // the bits of a field must be contiguous
  v.mask[i] = m;
  v.shift[i] = s;
  v.maxv[i] = top;
  return true;
}

bool parseDib(const Dc* dc, const BITMAPINFO* info, UINT usage, const void* bits, DibView* v) {
  if (!info) return false;
  // Copied out: a header inside a file image in memory need not be aligned.
  BITMAPINFOHEADER h;
  std::memcpy(&h, info, sizeof h);
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 4096) return false;
  // Bounding the height on both sides keeps the negation below from overflowing; the sign survives
  // only as topDown.
  if (h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 || h.biHeight < -kMaxSide ||
      h.biHeight > kMaxSide || h.biPlanes != 1)
    return false;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return false;
  v->w = h.biWidth;
  v->h = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  v->topDown = h.biHeight < 0;
  v->bpp = bpp;
  v->stride = rowBytes(v->w, bpp);
  v->bits = static_cast<const std::uint8_t*>(bits);
  const std::uint8_t* after = reinterpret_cast<const std::uint8_t*>(info) + h.biSize;
  if (h.biCompression == BI_BITFIELDS) {
    if (bpp != 16 && bpp != 32) return false;
    std::uint32_t m[3];
    std::memcpy(m, after, sizeof m);
    for (int i = 0; i < 3; ++i)
      if (!setMask(*v, i, m[i])) return false;
  } else if (h.biCompression != BI_RGB) {
    return false;
  } else if (bpp == 16) {
    setMask(*v, 0, 0x7C00);
    setMask(*v, 1, 0x03E0);
    setMask(*v, 2, 0x001F);
  }
  if (bpp <= 8) {
    // A count of 0 means the full table, 16 colours for 4 bits. Refusing more than the depth can
    // index also keeps the writes inside table.
    unsigned n = h.biClrUsed ? h.biClrUsed : (1u << bpp);
    if (n > (1u << bpp)) return false;
    for (unsigned i = 0; i < n; ++i) {
      if (usage == DIB_PAL_COLORS) {
        WORD index;
        std::memcpy(&index, after + i * 2, 2);
        v->table[i] = pixelOf(resolveColor(dc, PALETTEINDEX(index)));
      } else {
        RGBQUAD q;
        std::memcpy(&q, after + i * 4, 4);
        v->table[i] = (Pixel(q.rgbRed) << 16) | (Pixel(q.rgbGreen) << 8) | q.rgbBlue;
      }
    }
  }
  return true;
}

std::uint32_t field(const DibView& v, std::uint32_t raw, int i) {
  // Scales 0..maxv onto 0..255, rounding to nearest: a 5-bit 16 gives (4080 + 15) / 31 = 132, and
  // 31 gives 255.
  std::uint32_t x = (raw & v.mask[i]) >> v.shift[i];
  return (x * 255 + v.maxv[i] / 2) / v.maxv[i];
}

// Pixel x of one stored row.
Pixel rowPixel(const DibView& v, const std::uint8_t* row, int x) {
  switch (v.bpp) {
  case 1: return v.table[(row[x / 8] >> (7 - x % 8)) & 1];
  case 4: return v.table[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15];
  case 8: return v.table[row[x]];
  case 16: {
    std::uint32_t raw = row[2 * x] | (std::uint32_t(row[2 * x + 1]) << 8);
    return (field(v, raw, 0) << 16) | (field(v, raw, 1) << 8) | field(v, raw, 2);
  }
  case 24: return (Pixel(row[3 * x + 2]) << 16) | (Pixel(row[3 * x + 1]) << 8) | row[3 * x];
  default: {
    std::uint32_t raw;
    std::memcpy(&raw, row + 4 * x, 4);
    if (v.mask[0]) return (field(v, raw, 0) << 16) | (field(v, raw, 1) << 8) | field(v, raw, 2);
    return raw & 0xFFFFFF;
  }
  }
}

// Pixel x of the row `top` rows from the top of the picture.
Pixel dibPixel(const DibView& v, int x, int top) {
  int stored = v.topDown ? top : v.h - 1 - top;
  return rowPixel(v, v.bits + static_cast<std::size_t>(stored) * v.stride, x);
}

// Nearest source index for destination index i of n over a source run of m.
inline int nearest(int i, int n, int m) {
  // Samples at the centre of the destination pixel: shrinking 4 to 2 picks sources 1 and 3,
  // stretching 2 to 4 picks 0, 0, 1, 1. For 0 <= i < n the result stays below m, and equal lengths
  // map one to one.
  return static_cast<int>((2 * static_cast<std::int64_t>(i) + 1) * m /
                          (2 * static_cast<std::int64_t>(n)));
}

} // namespace

} // namespace bvgdi

using namespace bvgdi;

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
  BV_GDI_LOCK;
  Dc* dc = hdc ? dcOf(hdc) : nullptr;
  auto* bm = lookup<Bitmap>(bitmap, BvHandleKind::Bitmap);
  DibView v;
  if (!bm || bm->stock || !bits || !parseDib(dc, info, usage, bits, &v)) return 0;
  if (start >= static_cast<UINT>(v.h)) return 0;
  if (lines > static_cast<UINT>(v.h) - start) lines = static_cast<UINT>(v.h) - start;
  // `bits` holds scan lines start .. start + lines - 1 of the whole picture,
  // counted in storage order.
  int first = static_cast<int>(start);
  int w = v.w < bm->width ? v.w : bm->width;
  for (UINT k = 0; k < lines; ++k) {
    int stored = first + static_cast<int>(k);
    int top = v.topDown ? stored : v.h - 1 - stored;
    // The picture's top-left corner lands on the bitmap's, so a taller picture loses its lower
    // rows; they still count in the result.
    if (top >= bm->height) continue;
    // Indexed by k, not by the stored row, because `bits` begins at line `start`.
    const std::uint8_t* src = v.bits + static_cast<std::size_t>(k) * v.stride;
    Pixel* row = bm->px.data() + static_cast<std::size_t>(top) * bm->width;
    for (int x = 0; x < w; ++x) {
      Pixel p = rowPixel(v, src, x);
      row[x] = bm->mono ? monoOf(p) : p;
    }
  }
  return static_cast<int>(lines);
}

int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
              UINT usage) {
  BV_GDI_LOCK;
  auto* bm = lookup<Bitmap>(bitmap, BvHandleKind::Bitmap);
  if (!dcOf(hdc) || !bm || !info || usage != DIB_RGB_COLORS) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  if (!bits) {
    // Describe the bitmap: its size and, when asked for 0, its own depth.
    h.biWidth = bm->width;
    h.biHeight = bm->height;
    h.biPlanes = 1;
    if (h.biBitCount == 0) h.biBitCount = bm->mono ? 1 : 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(rowBytes(bm->width, h.biBitCount) * bm->height);
    return 1;
  }
  int bpp = h.biBitCount;
  if ((bpp != 1 && bpp != 24 && bpp != 32) || h.biCompression != BI_RGB || h.biWidth <= 0) return 0;
  if (h.biHeight == 0 || h.biPlanes != 1) return 0;
  bool topDown = h.biHeight < 0;
  // Rows are numbered by the bitmap's own height; apart from 0 being refused, only the sign of the
  // header's biHeight counts.
  int dibH = bm->height;
  if (start >= static_cast<UINT>(dibH)) return 0;
  if (lines > static_cast<UINT>(dibH) - start) lines = static_cast<UINT>(dibH) - start;
  int w = h.biWidth;
  std::size_t stride = rowBytes(w, bpp);
  auto* out = static_cast<std::uint8_t*>(bits);
  if (bpp == 1) {
    RGBQUAD* table = info->bmiColors;
    table[0] = RGBQUAD{0, 0, 0, 0};
    table[1] = RGBQUAD{255, 255, 255, 0};
  }
  for (UINT k = 0; k < lines; ++k) {
    int stored = static_cast<int>(start + k);
    int top = topDown ? stored : dibH - 1 - stored;
    std::uint8_t* dst = out + static_cast<std::size_t>(k) * stride;
    // Clears the padding and the columns beyond the bitmap's width. The 1-bit branch depends on
    // it, since it only ever sets bits.
    std::memset(dst, 0, stride);
    const Pixel* row = bm->px.data() + static_cast<std::size_t>(top) * bm->width;
    for (int x = 0; x < w && x < bm->width; ++x) {
      Pixel p = row[x];
      if (bpp == 32) {
        std::memcpy(dst + 4 * x, &p, 4);
      } else if (bpp == 24) {
        dst[3 * x] = p & 0xFF;
        dst[3 * x + 1] = (p >> 8) & 0xFF;
        dst[3 * x + 2] = (p >> 16) & 0xFF;
      } else if (monoOf(p)) {
        dst[x / 8] |= 0x80 >> (x % 8);
      }
    }
  }
  h.biSizeImage = static_cast<DWORD>(stride * bm->height);
  return static_cast<int>(lines);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  DibView v;
  if (!dc || !bits || !parseDib(dc, info, usage, bits, &v)) return 0;
  if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return 0;
  // Clamping comes before any negation or addition, so the sums of position and size below fit an
  // int.
  xDest = clampCoord(xDest);
  yDest = clampCoord(yDest);
  destWidth = clampCoord(destWidth);
  destHeight = clampCoord(destHeight);
  xSrc = clampCoord(xSrc);
  ySrc = clampCoord(ySrc);
  srcWidth = clampCoord(srcWidth);
  srcHeight = clampCoord(srcHeight);
  // Negative sizes mirror; bring both to positive runs and remember.
  bool flipX = false, flipY = false;
  // Position 10 with width -4 becomes position 6 with width 4. A second negative size on the same
  // axis toggles the flip back, so the image is then not mirrored.
  if (destWidth < 0) {
    xDest += destWidth;
    destWidth = -destWidth;
    flipX = !flipX;
  }
  if (destHeight < 0) {
    yDest += destHeight;
    destHeight = -destHeight;
    flipY = !flipY;
  }
  if (srcWidth < 0) {
    xSrc += srcWidth;
    srcWidth = -srcWidth;
    flipX = !flipX;
  }
  if (srcHeight < 0) {
    ySrc += srcHeight;
    srcHeight = -srcHeight;
    flipY = !flipY;
  }
  Canvas c;
  if (!openCanvas(dc, &c)) return 0;
  std::uint8_t code = static_cast<std::uint8_t>(rop >> 16);
  PatPixels pat;
  if (ropUsesPattern(code)) pat = brushPixels(c, dc->brush);
  // A bottom-up picture measures the source rectangle from its last row.
  int srcTop = v.topDown ? ySrc : v.h - ySrc - srcHeight;
  for (const Band& b : c.clip().bands) {
    int y0 = b.y0 > yDest ? b.y0 : yDest,
        y1 = b.y1 < yDest + destHeight ? b.y1 : yDest + destHeight;
    for (int y = y0; y < y1; ++y) {
      int j = y - yDest;
      int local = nearest(flipY ? destHeight - 1 - j : j, destHeight, srcHeight);
      // In a bottom-up picture of 100 rows, ySrc 0 and srcHeight 30 make srcTop 70.
      int sy = srcTop + local;
      // Source points outside the picture leave the destination pixel as it is; dibPixel itself
      // does no such test.
      if (sy < 0 || sy >= v.h) continue;
      Pixel* row = c.row(y);
      for (std::size_t k = 0; k + 1 < b.xs.size(); k += 2) {
        int x0 = b.xs[k] > xDest ? b.xs[k] : xDest;
        int x1 = b.xs[k + 1] < xDest + destWidth ? b.xs[k + 1] : xDest + destWidth;
        if (x0 < x1) c.mark(y, x0, x1);
        for (int x = x0; x < x1; ++x) {
          int i = x - xDest;
          int sx = xSrc + nearest(flipX ? destWidth - 1 - i : i, destWidth, srcWidth);
          if (sx < 0 || sx >= v.w) continue;
          Pixel s = dibPixel(v, sx, sy);
          if (c.mono) s = monoOf(s);
          Pixel p = pat.none ? 0 : pat.at(x, y);
          // 0xCC, the code of SRCCOPY, yields the source alone, so the bit-by-bit evaluation is
          // skipped for it.
          row[x] = code == 0xCC ? s : rop3Apply(code, p, s, row[x]);
        }
      }
    }
  }
  closeCanvas(c);
  return srcHeight;
}
