// Fuzz target: the 2D graphics core driven by a script of calls with hostile
// numbers (coordinates near the int limits, reversed and empty rectangles,
// odd flags and modes). The driver below checks what the core promises it:
// image rectangles inside the image, indices inside the colour table, and
// room for the closing point of every polygon.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/rz_driver.h"

namespace {
// createCanvas reports these same sizes to the core, so the canvas the core draws on, the bounds
// test in pixel and the length of grid have to change together.
constexpr int kW = 64, kH = 48;
unsigned char grid[kW * kH];
// Number of indices putMap accepts. The image operation sets it before each put, because the limit
// depends on who made the indices.
int mapColours = 256;

// Turns the input into script values. Once the bytes run out each read gives 0, so an operation
// cut short still gets defined arguments.
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() { return n ? (n--, *p++) : 0; }
  int32_t num() {
    // Small values most of the time, the int limits sometimes.
    switch (byte() % 4) {
    case 0: return (int8_t)byte();
    case 1: return (int16_t)(byte() | byte() << 8);
    case 2: {
      // The top byte is widened to unsigned before the shift by 24, since a value of 128 or more
      // would not fit a signed int there.
      uint32_t v = byte() | byte() << 8 | byte() << 16 | (uint32_t)byte() << 24;
      return (int32_t)v;
    }
    // Lands within 255 of one of the limits, and the byte is moved inwards, so the sum itself
    // cannot overflow.
    default: return (byte() & 1) ? INT32_MAX - byte() : INT32_MIN + byte();
    }
  }
};

// Points off the canvas are dropped here rather than treated as an error, unlike the image slots,
// which abort through checkRect.
void pixel(int x, int y, long c) {
  if (x >= 0 && x < kW && y >= 0 && y < kH) grid[y * kW + x] = (unsigned char)c;
}
// The bounds are inclusive: with iw = 16, xmax may be 15 but not 16, and xmin == xmax is one
// column. An empty rectangle or image must therefore never reach a slot.
void checkRect(int iw, int ih, int xmin, int xmax, int ymin, int ymax) {
  if (iw <= 0 || ih <= 0 || xmin < 0 || xmin > xmax || xmax >= iw || ymin < 0 || ymin > ymax ||
      ymax >= ih)
    abort();
}
unsigned sum;
// Reads each pixel of the rectangle from all three planes, so a plane shorter than iw * ih shows
// up as a bad read. The target position and size are ignored.
void putRGB(int iw, int ih, const unsigned char* r, const unsigned char* g, const unsigned char* b,
            int, int, int, int, int xmin, int xmax, int ymin, int ymax) {
  checkRect(iw, ih, xmin, xmax, ymin, ymax);
  for (int y = ymin; y <= ymax; y++)
    for (int x = xmin; x <= xmax; x++)
      sum += r[y * iw + x] + g[y * iw + x] + b[y * iw + x];
}
void putMap(int iw, int ih, const unsigned char* index, const long* colours, int, int, int, int,
            int xmin, int xmax, int ymin, int ymax) {
  checkRect(iw, ih, xmin, xmax, ymin, ymax);
  for (int y = ymin; y <= ymax; y++)
    for (int x = xmin; x <= xmax; x++) {
      // Tested before the colour table is read, so an index that is too large stops the run here
      // and not as a stray read of colours.
      if (index[y * iw + x] >= mapColours) abort();
      sum += (unsigned)colours[index[y * iw + x]];
    }
}
// Fills the whole w * h block in each plane, so the caller needs that much room. The sizes must
// not be negative: as size_t they would become huge.
void getRGB(unsigned char* r, unsigned char* g, unsigned char* b, int, int, int w, int h) {
  const size_t n = (size_t)w * (size_t)h;
  memset(r, 1, n);
  memset(g, 2, n);
  memset(b, 3, n);
}
// Writes one point past the n given, as a driver closing the outline would. For a triangle, n = 3,
// that is points[6] and points[7], so the caller must leave room for n + 1 points.
void poly(int, int* points, int n) {
  points[2 * n] = points[0];
  points[2 * n + 1] = points[1];
}
// Server image that keeps only its size, which is what putImage needs to check the rectangle.
// createImage allocates it and killImage frees it.
struct Image {
  int w, h;
};
void* createImage(int w, int h) {
  return new Image{w, h};
}
void putImage(void* image, int, int, int xmin, int xmax, int ymin, int ymax) {
  Image* im = (Image*)image;
  checkRect(im->w, im->h, xmin, xmax, ymin, ymax);
}
void killImage(void* image) {
  delete (Image*)image;
}
void killCanvas(void*) {}
int activate(void*) {
  return 0;
}
void deactivate() {}

// Set from the first input byte before rzCreateCanvas, because createCanvas reads them while the
// canvas is being made.
int bppOfNext = 24, invertOfNext = 0;
int token;
void createCanvas(RzCanvasRecord* r, void*) {
  r->width = kW;
  r->height = kH;
  r->xRes = r->yRes = 3.78;
  r->widthMM = kW / 3.78;
  r->heightMM = kH / 3.78;
  r->bpp = bppOfNext;
  r->invertY = invertOfNext;
  // Points at a static, so killCanvas has nothing to free.
  r->driverData = &token;
}
void initTable(RzCanvasRecord* r) {
  RzDriverTable& t = r->table;
  t.pixel = pixel;
  t.putImageRectRGB = putRGB;
  t.putImageRectMap = putMap;
  t.getImageRGB = getRGB;
  t.poly = poly;
  t.createImage = createImage;
  t.putImageRect = putImage;
  t.killImage = killImage;
  t.killCanvas = killCanvas;
  t.activate = activate;
  t.deactivate = deactivate;
}
RzContext context = {0, createCanvas, initTable, nullptr, nullptr};
RzContext* contextWord = &context;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t setup = in.byte();
  // The low two bits choose the depth: 0 gives 8 bits, 1 gives 1 bit, 2 and 3 give 24. Bit 2
  // chooses the inverted y axis.
  bppOfNext = (setup & 3) == 0 ? 8 : (setup & 3) == 1 ? 1 : 24;
  invertOfNext = (setup >> 2) & 1;
  RzCanvas* canvas = rzCreateCanvas(&contextWord, nullptr);
  if (!canvas || rzActivate(canvas) != 0) abort();
  std::vector<RzImage*> images;
  // Four planes of 256 bytes, exactly enough for the largest image of 16 x 16. As 7 is odd, each
  // plane holds each byte value once, so indexed images reach the whole colour table.
  std::vector<unsigned char> planes(4 * 256);
  for (size_t i = 0; i < planes.size(); i++)
    planes[i] = (unsigned char)(i * 7);
  RzState* saved = nullptr;

  for (int op = 0; op < 200 && in.n; op++) {
    switch (in.byte() % 22) {
    case 0: {
      // Arguments are read into variables first because declarations run in order, while the order
      // of evaluating call arguments is left to the compiler.
      int a = in.num(), b = in.num(), c = in.num(), d = in.num();
      rzLine(a, b, c, d);
      break;
    }
    case 1: {
      int a = in.num(), b = in.num(), c = in.num(), d = in.num();
      rzBox(a, b, c, d);
      break;
    }
    case 2: {
      int a = in.num(), b = in.num(), c = in.num(), d = in.num();
      rzRect(a, b, c, d);
      break;
    }
    case 3: {
      int a = in.num(), b = in.num(), c = in.num(), d = in.num();
      double e = in.num(), f = in.num();
      if (in.byte() & 1)
        rzArc(a, b, c, d, e, f);
      else
        rzSector(a, b, c, d, e, f);
      break;
    }
    case 4: {
      rzBegin(in.byte() % 5);
      const int count = in.byte() % 120;
      for (int i = 0; i < count; i++) {
        int x = in.num(), y = in.num();
        rzVertex(x, y);
      }
      rzEnd();
      break;
    }
    case 5: {
      int a = in.num(), b = in.num(), c = in.num(), d = in.num();
      rzClipArea(a, b, c, d);
      break;
    }
    // The remainder keeps its sign, so this gives -3 to 3 and covers invalid negative modes. The
    // other num() % n arguments work the same way.
    case 6: rzClip(in.num() % 4); break;
    case 7: rzSimulate((in.byte() | in.byte() << 8) & 0x1FFF); break;
    case 8: {
      // An image of at most 16 x 16 with any sub-rectangle and target size.
      const int iw = in.byte() % 17, ih = in.byte() % 17;
      // Target sizes run from -4 to 35, so zero and negative ones occur.
      int x = in.num(), y = in.num(), w = in.byte() % 40 - 4, h = in.byte() % 40 - 4;
      int a = in.num(), b = in.num(), c = in.num(), d = in.num();
      const unsigned char* p = planes.data();
      // Indices of the library's own reduction stay within the device's
      // colours; a caller's indexed image may use its whole table.
      const int kind = in.byte() % 3;
      // On a 1-bit canvas the RGB and RGBA puts may use only indices 0 and 1, while the caller's
      // map in kind 1 may use all 256.
      mapColours = kind == 1 || bppOfNext > 8 ? 256 : 1 << bppOfNext;
      switch (kind) {
      case 0: rzPutImageRectRGB(iw, ih, p, p + 256, p + 512, x, y, w, h, a, b, c, d); break;
      case 1: rzPutImageRectMap(iw, ih, p, nullptr, x, y, w, h, a, b, c, d); break;
      default:
        rzPutImageRectRGBA(iw, ih, p, p + 256, p + 512, p + 768, x, y, w, h, a, b, c, d);
        break;
      }
      break;
    }
    case 9: {
      char text[40];
      // At most 38 characters plus the terminator, which fits text. Setting the low bit keeps zero
      // bytes out of the middle.
      const int len = in.byte() % 39;
      for (int i = 0; i < len; i++)
        text[i] = (char)(in.byte() | 1);
      text[len] = '\0';
      int x = in.num(), y = in.num();
      rzText(x, y, text);
      int b[4];
      rzTextBox(x, y, text, b, b + 1, b + 2, b + 3);
      int w, h;
      rzTextSize(text, &w, &h);
      break;
    }
    case 10: {
      const int w = in.byte() % 9, h = in.byte() % 9;
      // One spare element keeps the vectors non-empty when w or h is 0.
      std::vector<unsigned char> index(w * h + 1), r(w * h + 1), g(w * h + 1), b(w * h + 1);
      for (int i = 0; i < w * h; i++) {
        r[i] = in.byte();
        g[i] = in.byte();
        b[i] = in.byte();
      }
      const int n = in.num() % 300;
      std::vector<long> colours(256);
      rzRGB2Map(w, h, r.data(), g.data(), b.data(), index.data(), n, colours.data());
      // Counts outside 1 to 256 are expected to act as 256: n = -5 or 290 allows any index, n = 16
      // only 0 to 15.
      const int used = n < 1 || n > 256 ? 256 : n;
      for (int i = 0; i < w * h; i++)
        if (index[i] >= used) abort();
      break;
    }
    case 11: {
      int x = in.num(), y = in.num();
      rzOrigin(x % 1000, y % 1000);
      break;
    }
    case 12: {
      int a = in.num(), b = in.num(), c = in.num();
      rzFont(a % 6, b % 5, c);
      break;
    }
    case 13: {
      const int w = in.byte() % 6, h = in.byte() % 6;
      // Sizes go up to 5 x 5, which is the 25 cells here; those not listed are zero.
      const long cells[25] = {1, 2, 3};
      const unsigned char bytes[25] = {1, 0, 1};
      if (in.byte() & 1)
        rzPattern(w, h, cells);
      else
        rzStipple(w, h, bytes);
      break;
    }
    case 14: rzInteriorStyle(in.num() % 6); break;
    case 15: rzHatch(in.num()); break;
    case 16:
      rzLineStyle(in.num() % 7);
      rzLineWidth(in.num() % 12);
      break;
    // Alternates between saving and restoring. The pointer is cleared after a restore so that no
    // state is restored twice.
    case 17:
      if (saved) {
        rzRestoreState(saved);
        saved = nullptr;
      } else {
        saved = rzSaveState();
      }
      break;
    case 18: {
      rzMarkType(in.num() % 10);
      rzMarkSize(in.num() % 40);
      int x = in.num(), y = in.num();
      rzMark(x, y);
      break;
    }
    case 19: {
      int a = in.num(), b = in.num(), c = in.num(), d = in.num(), e = in.num(), f = in.num();
      rzScrollArea(a, b, c, d, e, f);
      break;
    }
    case 20: {
      // Creates until four images are held, then kills the newest. The first one thus stays alive
      // through the loop for the put operation below.
      if (images.size() < 4) {
        RzImage* im = rzCreateImage(in.byte() % 20, in.byte() % 20);
        if (im) images.push_back(im);
      } else {
        rzKillImage(images.back());
        images.pop_back();
      }
      break;
    }
    case 21:
      if (!images.empty()) {
        int x = in.num(), y = in.num(), a = in.num(), b = in.num(), c = in.num(), d = in.num();
        rzPutImageRect(images.front(), x, y, a, b, c, d);
      }
      break;
    }
  }
  // A save still open is restored and the images are killed while the canvas they were made on
  // still exists.
  if (saved) rzRestoreState(saved);
  for (RzImage* im : images)
    rzKillImage(im);
  rzKillCanvas(canvas);
  return 0;
}
