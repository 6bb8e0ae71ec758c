// Device-independent bitmaps of the GDI driver: 8- and 24-bit DIBs built in
// memory or in a reused buffer, the encoders from the library's planes
// (rows bottom-up in both, so row 0 is row 0) and the decoders back. Every
// index read from a header or a table is bounded by what the block holds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/drivers/gdi.h"

namespace {
// A block built here is packed: this header, then the colour table if indexed, then the rows. The
// sizes and the pointers both rest on that order.
constexpr size_t kHeader = sizeof(BITMAPINFOHEADER);
constexpr size_t kTable = 256 * sizeof(RGBQUAD);

// Bytes of header, table and rows; 0 when the sizes are not positive or
// the total passes what one int can count.
size_t dibBytes(const RzDib* dib) {
  // A negative height, which marks a top-down DIB, is refused here too, so the blocks laid out by
  // this file's create and reuse functions are bottom-up.
  if (dib->width <= 0 || dib->height <= 0) return 0;
  const long long line = ((long long)dib->width * (dib->indexed ? 8 : 24) + 31) / 32 * 4;
  const long long total =
      (long long)kHeader + (dib->indexed ? (long long)kTable : 0) + line * (long long)dib->height;
  return total > INT32_MAX ? 0 : (size_t)total;
}

// Needs width, height and indexed set, and memory of at least dibBytes. Only the header is
// cleared, so in a reused buffer the table and the rows keep their old contents until an encoder
// writes them.
void layOut(RzDib* dib, void* memory) {
  unsigned char* p = (unsigned char*)memory;
  dib->info = (BITMAPINFO*)p;
  dib->header = (BITMAPINFOHEADER*)p;
  dib->colourTable = dib->indexed ? (RGBQUAD*)(p + kHeader) : nullptr;
  dib->bits = p + kHeader + (dib->indexed ? kTable : 0);
  BITMAPINFOHEADER& h = *dib->header;
  h = {};
  h.biSize = 40;
  h.biWidth = dib->width;
  h.biHeight = dib->height;
  h.biPlanes = 1;
  h.biBitCount = (WORD)(dib->indexed ? 8 : 24);
  h.biCompression = BI_RGB;
  h.biClrUsed = h.biClrImportant = dib->indexed ? 256 : 0;
}

// Once a header exists its depth decides the stride, not the indexed flag; without one 24 bits are
// assumed.
int lineOf(const RzDib* dib) {
  return rzwinDibLineSize(dib->width, dib->header ? dib->header->biBitCount : 24);
}

// Entries of a header's colour table: its count, or 2^bits when 0, never
// more than 2^bits (a larger count would index past the table).
int tableEntries(const BITMAPINFOHEADER* h) {
  // With BI_BITFIELDS three DWORD colour masks stand where a table would; each is as large as an
  // RGBQUAD, so counting 3 entries gives the right offset to the rows.
  if (h->biBitCount > 8) return h->biCompression == BI_BITFIELDS ? 3 : 0;
  const int full = 1 << (h->biBitCount ? h->biBitCount : 1);
  return h->biClrUsed == 0 || h->biClrUsed > (DWORD)full ? full : (int)h->biClrUsed;
}

// A zero mask must end the loop at once, or it would never end. For 0x3E0 the result is 5.
int trailingZeros(DWORD mask) {
  int n = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    n++;
  }
  return n;
}

// A 16-bit channel; a zero mask gives 0 (no shift by 32, no division by 0).
unsigned char channel(DWORD pixel, DWORD mask, int shift) {
  // Scales the channel to 0..255 by its largest value: with mask 0x3E0 and shift 5, top is 31 and
  // a field of 16 gives 16 * 255 / 31 = 131.
  const DWORD top = mask >> shift;
  return top ? (unsigned char)(((pixel & mask) >> shift) * 255 / top) : 0;
}

// Pixels are stored blue, green, red. Alpha 255 gives the source and 0 keeps the destination; 200
// over 100 at alpha 128 gives (25600 + 12700) / 255 = 150.
void blend(unsigned char* px, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  px[0] = (unsigned char)((b * a + px[0] * (255 - a)) / 255);
  px[1] = (unsigned char)((g * a + px[1] * (255 - a)) / 255);
  px[2] = (unsigned char)((r * a + px[2] * (255 - a)) / 255);
}

int clampIndex(int v, int last) {
  return v < 0 ? 0 : v > last ? last : v;
}
} // namespace

// Halves of positive values go up: 2.5 gives 3. Truncation works towards zero, so -1.7 becomes
// -1.2 and gives -1.
int rzwinRound(double x) {
  return (int)std::trunc(x + 0.5);
}

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which take 4 words or
// 16 bytes. The product is formed in 64 bits so that it cannot wrap.
int rzwinDibLineSize(int width, int bitsPerPixel) {
  return (int)(((long long)width * bitsPerPixel + 31) / 32 * 4);
}

DWORD rzwinDibPaletteEntry(long colour) {
  return (DWORD)(colour & 0xFFFFFF);
}

// The caller sets width, height and indexed first. The block pointer is overwritten, so a block
// still owned must be freed before. On failure it is null, and rzwinDibFree then has nothing to
// release.
int rzwinDibCreate(RzDib* dib) {
  if (!dib) return 0;
  dib->block = nullptr;
  const size_t n = dibBytes(dib);
  void* block = n ? calloc(1, n) : nullptr;
  if (!block) return 0;
  dib->block = block;
  layOut(dib, block);
  return 1;
}

// The buffer only grows. If realloc fails, the caller's buffer and size stay as they were; if it
// succeeds, the block may have moved, and pointers into the old one are no longer valid.
int rzwinDibReuse(RzDib* dib, void** buffer, int* bufferSize) {
  if (!dib || !buffer || !bufferSize) return 0;
  dib->block = nullptr; // the buffer belongs to the caller
  const size_t n = dibBytes(dib);
  if (!n) return 0;
  // The cast cannot overflow, since dibBytes returns 0 for totals beyond INT32_MAX.
  if (!*buffer || *bufferSize < (int)n) {
    void* grown = realloc(*buffer, n);
    if (!grown) return 0;
    *buffer = grown;
    *bufferSize = (int)n;
  }
  layOut(dib, *buffer);
  return 1;
}

// Nothing is copied: the DIB points into the caller's header and bits, which must outlive it. A
// null bits means a packed DIB, whose rows follow the table.
void rzwinDibWrap(RzDib* dib, BITMAPINFOHEADER* header, void* bits) {
  if (!dib || !header) return;
  dib->block = nullptr;
  dib->info = (BITMAPINFO*)header;
  dib->header = header;
  dib->width = header->biWidth;
  // The sign is kept; the decoders take the absolute value for their row count.
  dib->height = header->biHeight;
  dib->indexed = header->biBitCount <= 8;
  const int entries = tableEntries(header);
  // Stepping by biSize rather than a fixed 40 bytes also passes over longer headers.
  RGBQUAD* table = (RGBQUAD*)((unsigned char*)header + header->biSize);
  dib->colourTable = entries ? table : nullptr;
  dib->bits = bits ? (unsigned char*)bits : (unsigned char*)(table + entries);
}

// Returns a movable global block that the caller owns, or null. For 10 x 10 pixels of 8 bits with
// a full table it takes 40 + 1024 + 12 * 10 = 1184 bytes.
HGLOBAL rzwinDibCreatePacked(const BITMAPINFOHEADER* header, const void* bits) {
  if (!header || header->biWidth <= 0 || header->biHeight == 0 || header->biBitCount == 0 ||
      header->biBitCount > 32)
    return nullptr;
  // Widened before the negation, as the smallest int has no positive counterpart in 32 bits.
  const long long rows = header->biHeight < 0 ? -(long long)header->biHeight : header->biHeight;
  const long long line = ((long long)header->biWidth * header->biBitCount + 31) / 32 * 4;
  const long long table = (long long)tableEntries(header) * (long long)sizeof(RGBQUAD);
  const long long total = (long long)kHeader + table + line * rows;
  if (total > INT32_MAX) return nullptr;
  // Zero-filled, so the rows are defined even when bits is null.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (size_t)total);
  if (!memory) return nullptr;
  unsigned char* p = (unsigned char*)GlobalLock(memory);
  if (!p) {
    GlobalFree(memory);
    return nullptr;
  }
  // Only the first 40 bytes of a longer header are taken; biSize is then reset so that readers
  // find the table right behind them.
  memcpy(p, header, kHeader);
  ((BITMAPINFOHEADER*)p)->biSize = 40;
  // The table follows the caller's header, as in a packed DIB.
  if (table) memcpy(p + kHeader, (const unsigned char*)header + header->biSize, (size_t)table);
  if (bits) memcpy(p + kHeader + table, bits, (size_t)(line * rows));
  GlobalUnlock(memory);
  return memory;
}

// Releases only what rzwinDibCreate allocated; reused and wrapped DIBs have a null block. The
// other pointers are not reset and must not be used afterwards.
void rzwinDibFree(RzDib* dib) {
  if (!dib) return;
  free(dib->block);
  dib->block = nullptr;
}

// The DIB's own size is the size of the rectangle, with (sx, sy) its corner in planes iw pixels
// wide. The planes are not bounds-checked: the caller must ensure that they cover it.
void rzwinDibEncodeRGBRect(RzDib* dib, const unsigned char* r, const unsigned char* g,
                           const unsigned char* b, int sx, int sy, int iw) {
  if (!dib || !dib->bits || !r || !g || !b) return;
  const int line = lineOf(dib);
  for (int j = 0; j < dib->height; j++) {
    unsigned char* px = dib->bits + (size_t)j * line;
    // With iw 100, sx 10 and sy 5, row 2 starts at 7 * 100 + 10 = 710.
    const size_t at = (size_t)(sy + j) * (size_t)iw + (size_t)sx;
    for (int i = 0; i < dib->width; i++, px += 3) {
      px[0] = b[at + i];
      px[1] = g[at + i];
      px[2] = r[at + i];
    }
  }
}

void rzwinDibEncodeRGB(RzDib* dib, const unsigned char* r, const unsigned char* g,
                       const unsigned char* b) {
  if (dib) rzwinDibEncodeRGBRect(dib, r, g, b, 0, 0, dib->width);
}

// Tracks the largest index used, so colours needs only that many entries plus one. Table entries
// above it stay unchanged, as does the whole table when colours is null.
void rzwinDibEncodeMapRect(RzDib* dib, const unsigned char* index, const long* colours, int sx,
                           int sy, int iw) {
  if (!dib || !dib->bits || !dib->colourTable || !index) return;
  const int line = lineOf(dib);
  int largest = -1;
  for (int j = 0; j < dib->height; j++) {
    unsigned char* px = dib->bits + (size_t)j * line;
    const unsigned char* in = index + (size_t)(sy + j) * (size_t)iw + (size_t)sx;
    memcpy(px, in, (size_t)dib->width);
    for (int i = 0; i < dib->width; i++)
      if (in[i] > largest) largest = in[i];
  }
  if (!colours) return;
  for (int k = 0; k <= largest; k++) {
    const DWORD e = rzwinDibPaletteEntry(colours[k]);
    dib->colourTable[k] = {(BYTE)(e & 0xFF), (BYTE)((e >> 8) & 0xFF), (BYTE)((e >> 16) & 0xFF), 0};
  }
}

void rzwinDibEncodeMap(RzDib* dib, const unsigned char* index, const long* colours) {
  if (dib) rzwinDibEncodeMapRect(dib, index, colours, 0, 0, dib->width);
}

// Scales the sw x sh source rectangle to the DIB's size and blends it over the pixels already
// there, so the background must be in place first.
void rzwinDibEncodeRGBARect(RzDib* dib, const unsigned char* r, const unsigned char* g,
                            const unsigned char* b, const unsigned char* a, int iw, int ih, int sx,
                            int sy, int sw, int sh) {
  if (!dib || !dib->bits || !r || !g || !b || !a || iw <= 0 || ih <= 0 || sw <= 0 || sh <= 0)
    return;
  const int dw = dib->width, dh = dib->height, line = lineOf(dib);
  int* col = (int*)malloc((size_t)dw * sizeof(int));
  int* row = (int*)malloc((size_t)dh * sizeof(int));
  if (col && row) {
    // Each target pixel takes the source pixel under its centre, counted
    // from the top as StretchDIBits does, so a blend of opaque pixels gives
    // the pixels of the plain put of the same rectangle.
    auto nearest = [](int i, int n, int m) {
      // Two target pixels over four source pixels take 1 and 3.
      return (int)((2 * (long long)i + 1) * m / (2 * (long long)n));
    };
    for (int i = 0; i < dw; i++)
      col[i] = sx + nearest(i, dw, sw);
    // Rows are bottom-up, so the index is flipped before and after the mapping. Two rows from four
    // take source rows 0 and 2; counting from the bottom would take 1 and 3.
    for (int j = 0; j < dh; j++)
      row[j] = sy + sh - 1 - nearest(dh - 1 - j, dh, sh);
    for (int j = 0; j < dh; j++) {
      unsigned char* px = dib->bits + (size_t)j * line;
      // A source rectangle reaching outside the image repeats the edge pixels.
      const size_t base = (size_t)clampIndex(row[j], ih - 1) * (size_t)iw;
      for (int i = 0; i < dw; i++, px += 3) {
        const size_t at = base + (size_t)clampIndex(col[i], iw - 1);
        blend(px, r[at], g[at], b[at], a[at]);
      }
    }
  }
  free(col);
  free(row);
}

// Nearest source pixel by round(i * iw / dw); the rounding reaches iw when
// the target is more than twice the source, so indices stay inside.
void rzwinDibEncodeRGBA(RzDib* dib, const unsigned char* r, const unsigned char* g,
                        const unsigned char* b, const unsigned char* a, int iw, int ih) {
  if (!dib || !dib->bits || !r || !g || !b || !a || iw <= 0 || ih <= 0) return;
  const int dw = dib->width, dh = dib->height, line = lineOf(dib);
  for (int j = 0; j < dh; j++) {
    unsigned char* px = dib->bits + (size_t)j * line;
    // For 2 source rows and 5 target rows, row 4 gives 1.6, rounds to 2 and is clamped to 1.
    const int sj = ih == dh ? j : clampIndex(rzwinRound((double)j * ih / dh), ih - 1);
    for (int i = 0; i < dw; i++, px += 3) {
      const int si = iw == dw ? i : clampIndex(rzwinRound((double)i * iw / dw), iw - 1);
      const size_t at = (size_t)sj * (size_t)iw + (size_t)si;
      blend(px, r[at], g[at], b[at], a[at]);
    }
  }
}

// Each plane needs width times rows bytes. Rows come out in memory order, so a top-down DIB yields
// its top row first.
void rzwinDibDecodeRGB(const RzDib* dib, unsigned char* r, unsigned char* g, unsigned char* b) {
  if (!dib || !dib->header || !dib->bits || !r || !g || !b) return;
  const BITMAPINFOHEADER* h = dib->header;
  const int bpp = h->biBitCount;
  if (bpp != 16 && bpp != 24 && bpp != 32) return;
  // The 5-5-5 layout applies unless the header brings masks; only 16-bit pixels use them.
  DWORD masks[3] = {0x7C00, 0x3E0, 0x1F};
  if (h->biCompression == BI_BITFIELDS && dib->colourTable)
    memcpy(masks, dib->colourTable, sizeof masks);
  int shifts[3];
  for (int k = 0; k < 3; k++)
    shifts[k] = trailingZeros(masks[k]);
  const int w = dib->width, rows = dib->height < 0 ? -dib->height : dib->height;
  const int line = rzwinDibLineSize(w, bpp);
  for (int j = 0; j < rows; j++) {
    const unsigned char* px = dib->bits + (size_t)j * line;
    for (int i = 0; i < w; i++) {
      const size_t at = (size_t)j * w + i;
      if (bpp == 16) {
        const DWORD p = (DWORD)(px[0] | (px[1] << 8));
        r[at] = channel(p, masks[0], shifts[0]);
        g[at] = channel(p, masks[1], shifts[1]);
        b[at] = channel(p, masks[2], shifts[2]);
        px += 2;
      } else {
        b[at] = px[0];
        g[at] = px[1];
        r[at] = px[2];
        px += bpp / 8;
      }
    }
  }
}

// Returns the number of table entries, or 0 for other depths. Both outputs may be null, so a
// caller can ask for the count before providing room for the colours.
int rzwinDibDecodeMap(const RzDib* dib, unsigned char* index, long* colours) {
  if (!dib || !dib->header || !dib->bits) return 0;
  const BITMAPINFOHEADER* h = dib->header;
  const int bpp = h->biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8) return 0;
  const int count = tableEntries(h);
  const int w = dib->width, rows = dib->height < 0 ? -dib->height : dib->height;
  const int line = rzwinDibLineSize(w, bpp);
  if (index)
    for (int j = 0; j < rows; j++) {
      const unsigned char* px = dib->bits + (size_t)j * line;
      unsigned char* out = index + (size_t)j * w;
      for (int i = 0; i < w; i++) {
        if (bpp == 8) out[i] = px[i];
        // The left pixel is in the high half: byte 0x5A gives 5, then 10.
        if (bpp == 4) out[i] = (unsigned char)(i % 2 ? px[i / 2] & 0x0F : px[i / 2] >> 4);
        // The leftmost pixel is the top bit: pixel 10 is bit 5 of byte 1.
        if (bpp == 1) out[i] = (unsigned char)((px[i / 8] >> (7 - i % 8)) & 1);
      }
    }
  if (colours && dib->colourTable)
    for (int k = 0; k < count; k++) {
      const RGBQUAD& q = dib->colourTable[k];
      colours[k] = ((long)q.rgbRed << 16) | ((long)q.rgbGreen << 8) | q.rgbBlue;
    }
  return count;
}

// The caller owns the palette and releases it with DeleteObject. It has 256 entries whatever the
// table holds; those past its end are black.
HPALETTE rzwinDibCreatePalette(const RzDib* dib) {
  if (!dib || !dib->colourTable) return nullptr;
  LOGPALETTE* lp = (LOGPALETTE*)calloc(1, sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  if (!lp) return nullptr;
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  const int entries = dib->header ? tableEntries(dib->header) : 256;
  for (int k = 0; k < 256; k++) {
    const RGBQUAD q = k < entries ? dib->colourTable[k] : RGBQUAD{0, 0, 0, 0};
    lp->palPalEntry[k] = {q.rgbRed, q.rgbGreen, q.rgbBlue, PC_NOCOLLAPSE};
  }
  HPALETTE palette = CreatePalette(lp);
  // CreatePalette has copied the entries, so the description can go whether or not it succeeded.
  free(lp);
  return palette;
}
