// Device bitmaps: 32-bit colour bitmaps compatible with the screen and
// monochrome bitmaps (one bit a pixel in their source rows, most significant
// bit leftmost, rows padded to 16 bits, 1 = white).
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace bvgdi {

// Largest bitmap this layer makes: 2^26 pixels (256 MiB of colour).
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 26;
constexpr int kMaxSide = 1 << 16;

Bitmap* newBitmap(int width, int height, bool mono) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (std::int64_t(width) * height > kMaxPixels) return nullptr;
  auto* bm = new Bitmap;
  bm->width = width;
  bm->height = height;
  bm->mono = mono;
  bm->px.assign(static_cast<std::size_t>(width) * height, 0);
  return bm;
}

} // namespace bvgdi

using namespace bvgdi;

namespace {

HBITMAP oneByOne() {
  // Windows answers a zero width or height with its 1 x 1 monochrome bitmap.
  HDC probe = CreateCompatibleDC(nullptr);
  Dc* dc = dcOf(probe);
  HBITMAP h = dc && dc->bitmap ? static_cast<HBITMAP>(dc->bitmap->handle) : nullptr;
  DeleteDC(probe);
  return h;
}

} // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) return nullptr;
  if (width < 0 || height < 0) return nullptr;
  BV_GDI_LOCK;
  if (width == 0 || height == 0) return oneByOne();
  Bitmap* bm = newBitmap(width, height, bitsPerPixel == 1);
  if (!bm) return nullptr;
  if (bits) {
    const auto* src = static_cast<const std::uint8_t*>(bits);
    if (bm->mono) {
      std::size_t rowBytes = static_cast<std::size_t>((width + 15) / 16) * 2;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          bool white = src[y * rowBytes + x / 8] & (0x80 >> (x % 8));
          bm->px[static_cast<std::size_t>(y) * width + x] = white ? kWhite : 0;
        }
    } else {
      for (std::size_t i = 0; i < bm->px.size(); ++i) {
        std::uint32_t v;
        std::memcpy(&v, src + i * 4, 4);
        bm->px[i] = v & 0xFFFFFF;
      }
    }
  }
  return static_cast<HBITMAP>(adopt(bm, BvHandleKind::Bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  if (!dc || width < 0 || height < 0) return nullptr;
  if (width == 0 || height == 0) return oneByOne();
  // A memory DC makes bitmaps of the format of the bitmap selected in it.
  bool mono = dc->kind == DcKind::Memory && dc->bitmap && dc->bitmap->mono;
  Bitmap* bm = newBitmap(width, height, mono);
  if (!bm) return nullptr;
  return static_cast<HBITMAP>(adopt(bm, BvHandleKind::Bitmap));
}
