// Hostile device-independent bitmaps and polygons for the GDI layer: the
// input is a bitmap header with its colour table and rows, then drawing
// parameters; the rows are padded to the size the header announces (the
// calls take the caller's word for it), so only the header is hostile.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi.h"

namespace {

std::size_t rowsSize(const BITMAPINFOHEADER& h) {
  if (h.biWidth <= 0 || h.biWidth > 4096 || h.biHeight == 0 || h.biHeight < -4096 ||
      h.biHeight > 4096)
    return 0;
  std::int64_t stride =
      ((std::int64_t(h.biWidth) * (h.biBitCount ? h.biBitCount : 1) + 31) / 32) * 4;
  std::int64_t rows = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
  std::int64_t n = stride * rows;
  return n > (1 << 22) ? 0 : static_cast<std::size_t>(n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(BITMAPINFOHEADER) + 8) return 0;
  BITMAPINFOHEADER h;
  std::memcpy(&h, data, sizeof h);
  // Header, up to 4 KiB of header extension and a full colour table.
  std::vector<std::uint8_t> info(4096 + 1024 + sizeof h, 0);
  std::memcpy(info.data(), data, size < info.size() ? size : info.size());
  std::size_t need = rowsSize(h);
  if (need == 0 && h.biWidth > 0 && h.biHeight != 0) return 0; // larger than the harness feeds
  std::size_t tableEnd =
      sizeof h + (h.biSize > sizeof h && h.biSize < 4096 ? h.biSize - sizeof h : 0) + 1024;
  std::vector<std::uint8_t> bits(need + 16, 0);
  if (size > tableEnd)
    std::memcpy(bits.data(), data + tableEnd, std::min(size - tableEnd, bits.size()));
  const std::uint8_t* tail = data + size - 8;
  int dw = static_cast<std::int8_t>(tail[0]), dh = static_cast<std::int8_t>(tail[1]);
  int sx = static_cast<std::int8_t>(tail[2]), sy = static_cast<std::int8_t>(tail[3]);
  int sw = static_cast<std::int8_t>(tail[4]), sh = static_cast<std::int8_t>(tail[5]);
  DWORD rops[] = {SRCCOPY, SRCINVERT, SRCAND, PATINVERT, 0x00E20746};
  DWORD rop = rops[tail[6] % 5];

  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(24, 24, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  // Source rectangles reaching outside the picture are clipped to it.
  StretchDIBits(dc, -4, -4, dw, dh, sx, sy, sw, sh, bits.data(),
                reinterpret_cast<BITMAPINFO*>(info.data()),
                tail[7] & 1 ? DIB_PAL_COLORS : DIB_RGB_COLORS, rop);
  HBITMAP target = CreateBitmap(8, 8, 1, tail[7] & 2 ? 1 : 32, nullptr);
  SetDIBits(dc, target, tail[0] % 8, tail[1], bits.data(),
            reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  // The same bytes as polygon vertices, for regions and fills, within a
  // few thousand pixels so each run stays quick (the unit tests cover
  // coordinates in the billions).
  std::vector<POINT> pts;
  for (std::size_t i = 0; i + 4 <= size && pts.size() < 64; i += 4) {
    std::int16_t x, y;
    std::memcpy(&x, data + i, 2);
    std::memcpy(&y, data + i + 2, 2);
    pts.push_back(POINT{x / 16, y / 16});
  }
  HRGN rgn =
      CreatePolygonRgn(pts.data(), static_cast<int>(pts.size()), tail[7] & 4 ? WINDING : ALTERNATE);
  SelectClipRgn(dc, rgn);
  Polygon(dc, pts.data(), static_cast<int>(pts.size()));
  Polyline(dc, pts.data(), static_cast<int>(pts.size()));
  if (pts.size() >= 2) Arc(dc, pts[0].x, pts[0].y, pts[1].x, pts[1].y, 3, 4, 5, 6);
  SelectObject(dc, old);
  DeleteObject(rgn);
  DeleteObject(target);
  DeleteObject(bm);
  DeleteDC(dc);
  return 0;
}
