// Hostile polygons for the GDI layer's fill and outline: bitmap size, pen,
// brush, mix mode, clip rectangles and vertices (up to the whole int range)
// come from the input. Every call must stay in bounds; where the vertices
// are small enough for the plain reference of the polygon tests to be the
// rule, the pixels of Polygon and the insides of polygon regions in both
// fill modes are also checked against it, and a difference aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gdi.h"
#include "support/gdi_polygon_reference.h"

namespace {

struct Reader {
  const std::uint8_t* p;
  std::size_t left;
  int byte() {
    if (!left) return 0;
    --left;
    return *p++;
  }
  int int16() {
    const int lo = byte();
    return static_cast<std::int16_t>(lo | (byte() << 8));
  }
};

std::uint32_t pixelAt(const std::vector<std::uint32_t>& px, int w, int x, int y) {
  return px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  Reader in{data, size};
  const int w = 1 + in.byte() % 64, h = 1 + in.byte() % 64;
  const int flags = in.byte();
  const int penKind = flags & 3;          // none, 1 pixel, wide, dashed
  const int brushKind = (flags >> 2) & 3; // solid, none, hatched, solid under XOR
  const int clipCount = (flags >> 4) & 3;
  const int shift = (in.byte() & 3) * 6; // 0, 6, 12 or 18 bits up
  std::vector<RECT> clips;
  for (int i = 0; i < clipCount; ++i) {
    const int l = static_cast<std::int8_t>(in.byte()), t = static_cast<std::int8_t>(in.byte());
    clips.push_back(RECT{l, t, l + in.byte() % 80, t + in.byte() % 80});
  }
  std::vector<POINT> pts;
  bool small = true, near = true;
  while (in.left >= 4 && pts.size() < 64) {
    const long long x = static_cast<long long>(in.int16()) * (1LL << shift);
    const long long y = static_cast<long long>(in.int16()) * (1LL << shift);
    // The far ends of the int range too.
    auto fit = [](long long v) {
      return static_cast<LONG>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    };
    pts.push_back(POINT{fit(x), fit(y)});
    small = small && std::llabs(x) < (1 << 22) && std::llabs(y) < (1 << 22);
    near = near && std::llabs(x) < (1 << 10) && std::llabs(y) < (1 << 10);
  }

  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(w, h, 1, 32, nullptr);
  HGDIOBJ oldBm = SelectObject(dc, bm);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HPEN pen = nullptr;
  if (penKind == 1) pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  if (penKind == 2) pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  if (penKind == 3) pen = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
  HBRUSH brush = brushKind == 2   ? CreateHatchBrush(HS_CROSS, RGB(0, 0, 0xFF))
                 : brushKind == 1 ? nullptr
                                  : CreateSolidBrush(RGB(0x20, 0x80, 0xC0));
  HGDIOBJ oldPen = SelectObject(dc, pen ? pen : GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, brush ? brush : GetStockObject(NULL_BRUSH));
  if (brushKind == 3) SetROP2(dc, R2_XORPEN);
  if (!clips.empty()) {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : clips) {
      HRGN one = CreateRectRgnIndirect(&r);
      CombineRgn(rgn, rgn, one, RGN_OR);
      DeleteObject(one);
    }
    SelectClipRgn(dc, rgn);
    DeleteObject(rgn);
  }
  Polygon(dc, pts.data(), static_cast<int>(pts.size()));

  // Solid fills with no pen or a 1-pixel one have one right answer.
  const bool checked = small && pts.size() >= 3 && (brushKind == 0 || brushKind == 3) &&
                       (penKind == 0 || (penKind == 1 && brushKind == 0));
  if (checked) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    if (GetDIBits(dc, bm, 0, h, px.data(), &info, DIB_RGB_COLORS) != h) std::abort();
    auto clipped = [&](int x, int y) {
      if (clips.empty()) return true;
      for (const RECT& r : clips)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
      return false;
    };
    std::vector<std::uint32_t> want(px.size(), 0xFFFFFF);
    const std::uint32_t fill = brushKind == 3 ? 0xFFFFFF ^ 0x2080C0 : 0x2080C0;
    for (int y = 0; y < h; ++y) {
      const std::vector<gdiref::Crossing> row = gdiref::crossings(pts, y, penKind == 1);
      for (int x = 0; x < w; ++x)
        if (clipped(x, y) && gdiref::inside(row, x, false))
          want[static_cast<std::size_t>(y) * w + x] = fill;
    }
    if (penKind == 1)
      for (std::size_t i = 0; i < pts.size(); ++i)
        for (POINT p : gdiref::linePixels(pts[i], pts[(i + 1) % pts.size()], w, h))
          if (p.x >= 0 && p.x < w && p.y >= 0 && p.y < h && clipped(p.x, p.y))
            want[static_cast<std::size_t>(p.y) * w + p.x] = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (pixelAt(px, w, x, y) != want[static_cast<std::size_t>(y) * w + x]) std::abort();
  }

  // Regions of far vertices span tens of thousands of rows: built only when
  // the input asks, so most runs stay quick.
  const bool regions = near || (flags & 0x40);
  for (int mode : {ALTERNATE, WINDING}) {
    if (!regions) break;
    HRGN rgn = CreatePolygonRgn(pts.data(), static_cast<int>(pts.size()), mode);
    if (rgn && small && pts.size() >= 3)
      for (int y = 0; y < h; ++y) {
        const std::vector<gdiref::Crossing> row = gdiref::crossings(pts, y);
        for (int x = 0; x < w; ++x)
          if (!PtInRegion(rgn, x, y) != !gdiref::inside(row, x, mode == WINDING)) std::abort();
      }
    if (rgn) DeleteObject(rgn);
  }

  SelectClipRgn(dc, nullptr);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldBm);
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
  DeleteObject(bm);
  DeleteDC(dc);
  return 0;
}
