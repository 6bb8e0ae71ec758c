// Random slot calls on a GDI canvas of the platform's GDI, drawing directly
// or through a double buffer: primitives at any coordinates, attributes,
// clipping, named attributes with any bytes, font descriptions, server
// images, flushes and resizes of the target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/graphics/gdi_canvas.h"

namespace {
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (!n) return 0;
    n--;
    return *p++;
  }
  // Mostly small coordinates, sometimes far off the canvas. The platform's
  // shapes cost time in proportion to their size, so sizes stay within
  // what a run can walk.
  int num() {
    const uint8_t k = byte();
    if (k < 200) return (int)(k % 60) - 10;
    const int v = (int)((unsigned)byte() << 8 | byte());
    return (k & 1) ? v : -v;
  }
  std::string text(size_t most) {
    const size_t len = byte() % (most + 1);
    std::string s;
    for (size_t i = 0; i < len; i++)
      s += (char)(byte() | 1); // no NUL inside
    return s;
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  RzCanvas* target = rzCreateCanvas(gditest::context(), (void*)"40x30");
  if (!target) abort();
  RzCanvas* buffer = (in.byte() & 1) ? rzCreateCanvas(rzContextDBuffer(), target) : nullptr;
  RzCanvas* canvas = buffer ? buffer : target;
  if (rzActivate(canvas) != 0) abort();
  std::vector<RzImage*> images;
  for (int op = 0; op < 200 && in.n; op++) {
    switch (in.byte() % 16) {
    case 0: rzLine(in.num(), in.num(), in.num(), in.num()); break;
    case 1: rzBox(in.num(), in.num(), in.num(), in.num()); break;
    case 2: rzRect(in.num(), in.num(), in.num(), in.num()); break;
    case 3: {
      const int x = in.num(), y = in.num(), w = in.num(), h = in.num();
      const double a = in.num(), b = in.num();
      if (in.byte() & 1)
        rzArc(x, y, w, h, a, b);
      else
        rzSector(x, y, w, h, a, b);
      break;
    }
    case 4: {
      rzBegin(in.byte() % 4);
      const int count = in.byte() % 40;
      for (int i = 0; i < count; i++) {
        const int x = in.num(), y = in.num();
        rzVertex(x, y);
      }
      rzEnd();
      break;
    }
    case 5: rzClipArea(in.num(), in.num(), in.num(), in.num()); break;
    case 6: rzClip(in.byte() % 4); break;
    case 7: {
      rzForeground((long)in.byte() << 16 | in.byte());
      rzWriteMode(in.byte() % 4);
      rzBackOpacity(in.byte() % 3);
      break;
    }
    case 8: {
      rzLineStyle(in.byte() % 7);
      rzLineWidth(in.byte() % 6);
      break;
    }
    case 9: {
      const int style = in.byte() % 5;
      if (style == 1) rzHatch(in.byte() % 8);
      if (style == 2) {
        const unsigned char bytes[6] = {1, 0, 1, 1, 0, 0};
        rzStipple(3, 2, bytes);
      }
      if (style == 3) {
        const long colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0};
        rzPattern(2, 2, colours);
      }
      rzInteriorStyle(style);
      break;
    }
    case 10: {
      const std::string value = in.text(80);
      rzSetAttribute("USERLINESTYLE", in.byte() & 1 ? value.c_str() : nullptr);
      break;
    }
    case 11: {
      const std::string font = in.text(600);
      rzNativeFont(font.c_str());
      break;
    }
    case 12: {
      rzFont(in.byte() % 5, in.byte() % 4, (int)in.byte() - 100);
      rzTextAlignment(in.byte() % 13);
      rzTextOrientation(in.num());
      const std::string s = in.text(12);
      rzText(in.num(), in.num(), s.c_str());
      break;
    }
    case 13: {
      if (images.size() < 4) {
        if (RzImage* im = rzCreateImage(in.byte() % 20, in.byte() % 20)) images.push_back(im);
      } else {
        RzImage* im = images[in.byte() % images.size()];
        rzGetImage(im, in.num(), in.num());
        rzPutImageRect(im, in.num(), in.num(), in.num(), in.num(), in.num(), in.num());
      }
      break;
    }
    case 14: rzScrollArea(in.num(), in.num(), in.num(), in.num(), in.num(), in.num()); break;
    case 15: {
      if (in.byte() & 1) {
        gditest::resize(target, 1 + in.byte() % 50, 1 + in.byte() % 50);
        rzActivate(canvas); // a double buffer follows the new size
      }
      rzFlush();
      rzClear();
      break;
    }
    }
  }
  for (RzImage* im : images)
    rzKillImage(im);
  rzActivate(nullptr);
  if (buffer) rzKillCanvas(buffer);
  rzKillCanvas(target);
  return 0;
}
