// Fuzz target: a script of drawing calls with hostile numbers on a memory
// RGB canvas (coordinates near the int limits, odd styles, modes, clip
// polygons, zoomed puts, scrolls). ASan checks every plane access; the
// planes are the target's own so an overrun shows at once.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"

namespace {
constexpr int kW = 37, kH = 23;

// Hands out the input byte by byte. Once it is used up every read yields 0, and num() then yields
// 0 as well, so a step cut off in the middle still completes with zeros.
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() { return n ? (n--, *p++) : 0; }
  // The first byte chooses the range: a small signed number, a 16-bit one, any 32-bit value, or
  // one within 255 of either int limit. The bytes 3, 1, 5 give INT32_MAX - 5; 3, 0, 5 give
  // INT32_MIN + 5.
  int32_t num() {
    switch (byte() % 4) {
    case 0: return (int8_t)byte();
    case 1: return (int16_t)(byte() | byte() << 8);
    case 2: {
      uint32_t v = byte() | byte() << 8 | byte() << 16 | (uint32_t)byte() << 24;
      return (int32_t)v;
    }
    default: return (byte() & 1) ? INT32_MAX - byte() : INT32_MIN + byte();
    }
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each plane holds exactly 37 * 23 = 851 bytes with no slack, so a write one past the end leaves
  // the allocation.
  std::vector<unsigned char> r(kW * kH, 255), g(kW * kH, 255), b(kW * kH, 255);
  char text[128];
  // The canvas is described by a text: its size, then the addresses of the red, green and blue
  // planes.
  snprintf(text, sizeof text, "%dx%d %p %p %p", kW, kH, (void*)r.data(), (void*)g.data(),
           (void*)b.data());
  RzCanvas* c = rzCreateCanvas(rzContextImageRGB(), text);
  if (!c) return 0;
  rzActivate(c);
  Reader in{data, size};
  // Four planes of 30 bytes, one after another, for a 6 by 5 picture: they start at 0, 30, 60 and
  // 90, and the last serves as alpha.
  unsigned char img[6 * 5 * 4];
  for (size_t i = 0; i < sizeof img; i++)
    img[i] = (unsigned char)(i * 37);
  // The other 254 entries are zero; the indexed picture below uses only the first two.
  const long colours[256] = {0x102030, 0x405060};
  for (int step = 0; step < 200 && in.n; step++) {
    const int op = in.byte() % 20;
    // Read for every op, even those that ignore some of them, so the layout of a step's first
    // values does not depend on the op.
    const int a = in.num(), bb = in.num(), cc = in.num(), d = in.num();
    switch (op) {
    case 0: rzLine(a, bb, cc, d); break;
    case 1: rzBox(a, bb, cc, d); break;
    case 2: rzRect(a, bb, cc, d); break;
    // The remainder keeps the sign, so angles run from -719 to 719 and may come in either order.
    case 3: rzArc(a, bb, cc, d, in.num() % 720, in.num() % 720); break;
    case 4: rzSector(a, bb, cc, d, in.num() % 720, in.num() % 720); break;
    case 5: rzMark(a, bb); break;
    case 6: rzLineWidth(a % 40); break;
    case 7: rzLineStyle(a); break;
    case 8: rzWriteMode(a % 4); break;
    case 9: rzHatch(a); break;
    case 10: rzInteriorStyle(a % 5); break;
    case 11: rzClipArea(a, bb, cc, d); break;
    case 12: rzClip(a % 3); break;
    // A polygon may have 0 to 11 vertices, so empty and one-point shapes are closed as well.
    case 13: {
      rzBegin(in.byte() % 4);
      const int n = in.byte() % 12;
      for (int i = 0; i < n; i++)
        rzVertex(in.num(), in.num());
      rzEnd();
      break;
    }
    case 14:
      // The target size is held to -299 to 299 to bound the zooming work, while its position stays
      // unlimited. The source limits stay inside the picture but may be reversed.
      rzPutImageRectRGB(6, 5, img, img + 30, img + 60, a, bb, cc % 300, d % 300, in.byte() % 6,
                        in.byte() % 6, in.byte() % 5, in.byte() % 5);
      break;
    case 15:
      rzPutImageRectRGBA(6, 5, img, img + 30, img + 60, img + 90, a, bb, cc % 300, d % 300,
                         in.byte() % 6, in.byte() % 6, in.byte() % 5, in.byte() % 5);
      break;
    case 16: {
      unsigned char idx[30];
      for (unsigned char& v : idx)
        v = in.byte() % 2;
      rzPutImageRectMap(6, 5, idx, colours, a, bb, cc % 300, d % 300, 0, 5, 0, 4);
      break;
    }
    case 17: rzScrollArea(a, bb, cc, d, in.num(), in.num()); break;
    case 18: {
      unsigned char st[9];
      for (unsigned char& v : st)
        v = in.byte();
      rzStipple(3, 3, st);
      rzPattern(1, 1, colours);
      rzBackOpacity(a & 1);
      break;
    }
    case 19: {
      // 16 bytes per plane match the 4 by 4 area requested, which may lie partly or wholly off the
      // canvas.
      unsigned char pr[16], pg[16], pb[16];
      rzGetImageRGB(pr, pg, pb, a, bb, 4, 4);
      RzImage* im = rzCreateImage(3, 2);
      if (im) {
        rzGetImage(im, a, bb);
        rzPutImage(im, cc, d);
        rzKillImage(im);
      }
      break;
    }
    }
  }
  // The planes are locals declared earlier, so they are still alive while the canvas is taken
  // down.
  rzKillCanvas(c);
  rzActivate(nullptr);
  return 0;
}
