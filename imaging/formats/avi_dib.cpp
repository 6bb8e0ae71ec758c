// Device-independent bitmaps of the AVI format, their palettes, channel
// masks and the per-line byte order between bitmaps and the library.
#include "imaging/formats/avi_format.h"

#include "platform/gdi.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {
// Lays out bitmaps as header, palette or masks, then bits, and converts palettes and pixel lines
// between them and the library. zqDibCreate allocates a block of its own, while
// zqDibCreateReference points into the caller's; both take line sizes from lineLayout and end in
// zqDibDestroy. For reading, InitMasks must run before FixLine handles 16 or 32 bits, since it
// sets the masks and shifts used there. Depths are rounded up to a supported one: 12 gives 16, -16
// gives 16, and 33 gives 0, which zqDibCreate refuses.
int roundedBits(int bits) {
  int b = bits < 0 ? -bits : bits;
  for (int allowed : {1, 4, 8, 16, 24, 32})
    if (b <= allowed) return allowed;
  return 0;
}

// Gives the shift that brings a channel down to bit 0: 0x3E0 gives 5. A zero mask is answered
// first because the loop would never end on it.
int lowestBit(unsigned mask) {
  if (!mask) return 0;
  int n = 0;
  while (!(mask & 1u)) {
    mask >>= 1;
    ++n;
  }
  return n;
}

// Bytes per line, padding and image size; false beyond the library's limit.
bool lineLayout(std::int64_t width, std::int64_t height, int bits, ZqDib* d) {
  if (width <= 0 || height <= 0) return false;
  // Lines are padded to whole 4 bytes, and 64-bit arithmetic keeps the products from overflowing.
  // Width 5 at 24 bits is 120 bits: (120 + 31) / 32 * 4 = 16 bytes, of which 16 - 15 = 1 is
  // padding.
  std::int64_t line = (width * bits + 31) / 32 * 4;
  std::int64_t image = line * height;
  // Checked before the values are narrowed to int below.
  if (line > INT32_MAX || image > ZQ_MAX_IMAGE_BYTES) return false;
  d->line_bytes = int(line);
  d->padding = int(line - (width * bits + 7) / 8);
  d->image_size = std::size_t(image);
  return true;
}
} // namespace

void zqDibInitHeader(int width, int height, BITMAPINFOHEADER* h, int bits, int palette_entries) {
  // Every screen of the platform is 96 dots an inch; writing a file opens
  // no screen to ask it.
  const int dpi_x = 96, dpi_y = 96;
  std::memset(h, 0, sizeof *h);
  h->biSize = sizeof *h;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = WORD(bits);
  h->biCompression = BI_RGB;
  h->biSizeImage = 0;
  // The header wants dots per metre: 96 * 39.37 is cut to 3779.
  h->biXPelsPerMeter = LONG(dpi_x * 39.37007874015748);
  h->biYPelsPerMeter = LONG(dpi_y * 39.37007874015748);
  h->biClrUsed = DWORD(palette_entries);
  h->biClrImportant = 0;
}

ZqDib* zqDibCreate(int width, int height, int given_bits) {
  int bits = roundedBits(given_bits);
  if (!bits) return nullptr;
  auto* d = new (std::nothrow) ZqDib{};
  if (!d) return nullptr;
  // Up to 8 bits there is an entry for each pixel value, 256 at 8 bits. A negative 16 or 32 asks
  // for three 4-byte mask slots instead; other depths have none.
  d->palette_count = bits <= 8 ? 1 << bits : (given_bits < 0 && (bits == 16 || bits == 32)) ? 3 : 0;
  if (!lineLayout(width, height, bits, d)) {
    delete d;
    return nullptr;
  }
  // For 5 x 2 pixels at 8 bits: 2 lines of 8 bytes, 1024 of palette and 40 of header make 1080.
  d->total_size = d->image_size + 4 * std::size_t(d->palette_count) + sizeof(BITMAPINFOHEADER);
  // Zeroed, so that palette entries nobody sets are black in the file.
  d->memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, d->total_size);
  // Movable memory has a fixed address only while locked, so the lock is held until zqDibDestroy;
  // the pointers below all lead into this block.
  void* block = d->memory ? GlobalLock(d->memory) : nullptr;
  if (!block) {
    if (d->memory) GlobalFree(d->memory);
    delete d;
    return nullptr;
  }
  d->header = static_cast<BITMAPINFOHEADER*>(block);
  d->header_palette = d->info = static_cast<BITMAPINFO*>(block);
  zqDibInitHeader(width, height, d->header, bits, d->palette_count);
  d->palette =
      reinterpret_cast<RGBQUAD*>(static_cast<unsigned char*>(block) + sizeof(BITMAPINFOHEADER));
  d->bits = reinterpret_cast<unsigned char*>(d->palette) + 4 * std::size_t(d->palette_count);
  d->is_reference = 0;
  return d;
}

// Copies nothing: the caller's bitmap, and bits when given, must outlive the result. Null bits
// means that they follow the palette.
ZqDib* zqDibCreateReference(const void* packed, void* bits) {
  if (!packed) return nullptr;
  auto* h = static_cast<BITMAPINFOHEADER*>(const_cast<void*>(packed));
  if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biBitCount == 0 || h->biBitCount > 32)
    return nullptr;
  auto* d = new (std::nothrow) ZqDib{};
  if (!d) return nullptr;
  // A biClrUsed of 0 stands for the full palette of the depth, 16 entries at 4 bits; larger counts
  // are capped at 256.
  int b = h->biBitCount;
  if (b <= 8)
    d->palette_count = h->biClrUsed ? int(h->biClrUsed > 256u ? 256u : h->biClrUsed) : 1 << b;
  else if (h->biCompression == BI_BITFIELDS)
    d->palette_count = 3;
  // A negative height marks a bitmap stored top row first. It is widened before the sign change
  // because the lowest 32-bit value has no positive counterpart; the header itself keeps its sign.
  std::int64_t height = h->biHeight < 0 ? -std::int64_t(h->biHeight) : h->biHeight;
  if (!lineLayout(h->biWidth, height, b, d)) {
    delete d;
    return nullptr;
  }
  d->header = h;
  d->header_palette = d->info = reinterpret_cast<BITMAPINFO*>(h);
  // The header's own biSize is used because later header kinds are longer than BITMAPINFOHEADER.
  d->palette = reinterpret_cast<RGBQUAD*>(reinterpret_cast<unsigned char*>(h) + h->biSize);
  d->bits = bits ? static_cast<unsigned char*>(bits)
                 : reinterpret_cast<unsigned char*>(d->palette) + 4 * std::size_t(d->palette_count);
  d->total_size = d->image_size + 4 * std::size_t(d->palette_count) + h->biSize;
  d->is_reference = 1;
  return d;
}

void zqDibDestroy(ZqDib* d) {
  if (!d) return;
  // A reference owns only its ZqDib record, so the memory it points into is left alone.
  if (!d->is_reference && d->memory) {
    GlobalUnlock(d->memory);
    GlobalFree(d->memory);
  }
  delete d;
}

void ZqFormatAvi::ReadPalette(const ZqDib* d) {
  // Stops at the shortest of the image's count, the bitmap's count and 256.
  for (int i = 0; i < palette_count && i < d->palette_count && i < 256; ++i) {
    const RGBQUAD& q = d->palette[i];
    palette[i] = zqColorEncode(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
}

void ZqFormatAvi::WritePalette(ZqDib* d) {
  // Covers the bitmap's whole palette; entries beyond the image's own become black.
  for (int i = 0; i < d->palette_count; ++i) {
    RGBQUAD q{0, 0, 0, 0};
    if (i < palette_count) {
      unsigned char r, g, b;
      zqColorDecode(&r, &g, &b, palette[i]);
      q = RGBQUAD{b, g, r, 0};
    }
    d->palette[i] = q;
  }
}

// Masks are kept in the order red, green, blue, which is the byte order FixLine produces.
void ZqFormatAvi::InitMasks(const ZqDib* d) {
  if (d->header->biCompression == BI_BITFIELDS) {
    // With BI_BITFIELDS the three masks stand where a palette would.
    const auto* m = reinterpret_cast<const unsigned char*>(d->palette);
    for (int c = 0; c < 3; ++c) {
      std::memcpy(&masks[c], m + 4 * c, 4);
      shifts[c] = lowestBit(masks[c]);
    }
  } else if (d->header->biBitCount == 16) {
    // Plain 16-bit pixels have 5 bits a channel, with the top bit unused.
    masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
    shifts[0] = 10, shifts[1] = 5, shifts[2] = 0;
  } else {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    shifts[0] = 16, shifts[1] = 8, shifts[2] = 0;
  }
}

// Works in place on line_buffer; 1, 4 and 8 bits pass unchanged. At 16 bits the line grows from 2
// to 3 bytes a pixel, so the buffer must hold 3 * width bytes.
void ZqFormatAvi::FixLine(int bits) {
  unsigned char* b = line_buffer;
  const int w = width;
  // Exchanging the outer bytes is its own inverse, so the same step serves both directions.
  if (bits == 24) {
    for (int x = 0; x < w; ++x) {
      unsigned char t = b[3 * x];
      b[3 * x] = b[3 * x + 2];
      b[3 * x + 2] = t;
    }
  } else if (bits == 32) {
    for (int x = 0; x < w; ++x) {
      unsigned char* p = b + 4 * x;
      // The whole pixel is gathered before its bytes are overwritten. With the default masks,
      // bytes 33 22 11 00 become 11 22 33 00.
      unsigned v =
          unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24;
      for (int c = 0; c < 3; ++c)
        p[c] = (unsigned char)((v & masks[c]) >> shifts[c]);
      p[3] = (unsigned char)(v >> 24);
    }
  } else if (bits == 16) {
    // Widening in place, so from the last pixel back to the first.
    for (int x = w - 1; x >= 0; --x) {
      unsigned v = unsigned(b[2 * x]) | unsigned(b[2 * x + 1]) << 8;
      for (int c = 0; c < 3; ++c) {
        // The channel's highest level, used to stretch it to 0..255. With the default masks,
        // 0x4210 holds 16 of 31 in each channel, and 16 * 255 / 31 gives 131.
        unsigned full = masks[c] >> shifts[c];
        // A zero mask has no levels: its channel reads as 0.
        b[3 * x + c] = full ? (unsigned char)(((v & masks[c]) >> shifts[c]) * 255 / full) : 0;
      }
    }
  }
}
