// Random slot calls on a GDI canvas of the platform's GDI, drawing directly
// or through a double buffer: primitives at any coordinates, attributes,
// clipping, named attributes with any bytes, font descriptions, server
// images with "IMAGEMASK" and "IMAGEPOINTS", client-image puts of any
// sub-rectangle and zoom, the switch attributes, flushes and resizes of the
// target, on either platform family.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/drivers/gdi.h"
#include "support/gdi_canvas.h"

namespace {
// Gives 0 once the input is used up, so the last operation finishes with defined values.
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
    // Gives -10 to 49, which reaches a little past each edge of the 40 x 30 canvas: k = 75 becomes
    // 5.
    if (k < 200) return (int)(k % 60) - 10;
    const int v = (int)((unsigned)byte() << 8 | byte());
    // The far values reach 65535 either way, with the low bit of k as the sign.
    return (k & 1) ? v : -v;
  }
  std::string text(size_t most) {
    // The length comes from a single byte, so it is at most 255 even where `most` is larger.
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
  // Chosen before any canvas exists, so the whole run stays on one platform family.
  rzwinSetPlatformId((in.byte() & 1) ? 1 : 2);
  RzCanvas* target = rzCreateCanvas(gditest::context(), (void*)"40x30");
  if (!target) abort();
  // The double buffer is made over target, so target must outlive it. All drawing goes to canvas,
  // which is whichever of the two is in front.
  RzCanvas* buffer = (in.byte() & 1) ? rzCreateCanvas(rzContextDBuffer(), target) : nullptr;
  RzCanvas* canvas = buffer ? buffer : target;
  if (rzActivate(canvas) != 0) abort();
  std::vector<RzImage*> images;
  for (int op = 0; op < 200 && in.n; op++) {
    switch (in.byte() % 19) {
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
      // A count of 0 is allowed and closes a primitive that has no vertices.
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
      // The hatch, stipple or pattern is set first and the style is selected after it, so the
      // selected style and its data belong together. Styles 0 and 4 take no data here.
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
      // The text is read before the choice between it and null, so both choices use up the input
      // in the same way.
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
      // Sizes run from -100 to 155, covering negative, zero and positive ones.
      rzFont(in.byte() % 5, in.byte() % 4, (int)in.byte() - 100);
      rzTextAlignment(in.byte() % 13);
      rzTextOrientation(in.num());
      const std::string s = in.text(12);
      rzText(in.num(), in.num(), s.c_str());
      break;
    }
    case 13: {
      // Only creates until four images exist; a refused size returns null and is not kept. After
      // that each run picks one of the four, fills it from the canvas and draws part of it back.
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
    case 16: {
      // A client image of up to 12 x 12 with any sub-rectangle and zoom.
      const int iw = 1 + in.byte() % 12, ih = 1 + in.byte() % 12;
      // Each plane has exactly iw * ih bytes, with no spare, so a read outside the image leaves
      // the allocation.
      std::vector<unsigned char> r(iw * ih), g(iw * ih), b(iw * ih), a(iw * ih);
      for (int i = 0; i < iw * ih; i++)
        r[i] = in.byte(), g[i] = (unsigned char)i, b[i] = in.byte(), a[i] = in.byte();
      const int x = in.num(), y = in.num(), w = in.num(), h = in.num();
      // These are not sorted or limited, so the sub-rectangle may be reversed, or lie partly or
      // wholly outside the image.
      const int x0 = in.num(), x1 = in.num(), y0 = in.num(), y1 = in.num();
      const int which = in.byte() % 3;
      if (which == 0)
        rzPutImageRectRGB(iw, ih, r.data(), g.data(), b.data(), x, y, w, h, x0, x1, y0, y1);
      if (which == 1)
        rzPutImageRectRGBA(iw, ih, r.data(), g.data(), b.data(), a.data(), x, y, w, h, x0, x1, y0,
                           y1);
      if (which == 2) {
        // The red plane doubles as the index plane, and its bytes can be anything, so the table
        // needs all 256 entries. They form a grey ramp: entry 255 is 0xFFFFFF.
        long colours[256];
        for (int i = 0; i < 256; i++)
          colours[i] = (long)i * 0x010101;
        rzPutImageRectMap(iw, ih, r.data(), colours, x, y, w, h, x0, x1, y0, y1);
      }
      // The driver's own slots take reversed and outside rectangles too.
      RzCanvasRecord* rec = rzActiveRecord();
      // Calls the slot directly, in addition to the put above, so the rectangle arrives just as it
      // was read.
      if (rec && (in.byte() & 1))
        rec->table.putImageRectRGB(iw, ih, r.data(), g.data(), b.data(), x, y, w, h, x0, x1, y0,
                                   y1);
      break;
    }
    case 17: {
      const int kind = in.byte() % 3;
      if (kind == 0) {
        // Six ints handed over as raw memory behind a char pointer, not as a string; zero bytes
        // inside are normal.
        int points[6];
        for (int& v : points)
          v = in.num();
        rzSetAttribute("IMAGEPOINTS", in.byte() & 1 ? (const char*)points : nullptr);
      } else if (kind == 1) {
        const int w = in.byte() % 24, h = in.byte() % 24;
        // Layout is two ints, width and height, then one byte of 0 or 1 for each pixel. A 5 x 3
        // mask takes 8 + 15 = 23 bytes. The size is not matched to any image, so later puts can
        // meet a mask that does not fit.
        std::vector<char> mask(8 + (size_t)w * h);
        const int wh[2] = {w, h};
        memcpy(mask.data(), wh, sizeof wh);
        for (size_t i = 8; i < mask.size(); i++)
          mask[i] = (char)(in.byte() & 1);
        rzSetAttribute("IMAGEMASK", in.byte() & 1 ? mask.data() : nullptr);
      } else {
        static const char* names[3] = {"SIMPENFILLPOLY", "SIMPATTERN8X8", "SIMXORTEXT"};
        // The value is the string "0" or "1", switching the chosen attribute off or on.
        const char value[2] = {(char)('0' + in.byte() % 2), 0};
        rzSetAttribute(names[in.byte() % 3], value);
      }
      break;
    }
    case 18: {
      // Patterns and stipples of other sizes than 8 x 8, tiled by hand on
      // the older family.
      const int w = 1 + in.byte() % 10, h = 1 + in.byte() % 10;
      std::vector<long> colours((size_t)w * h);
      std::vector<unsigned char> bytes((size_t)w * h);
      // Colours vary only in the middle byte, while stipple cells are 0 or 1.
      for (size_t i = 0; i < colours.size(); i++)
        colours[i] = (long)in.byte() << 8, bytes[i] = in.byte() & 1;
      if (in.byte() & 1)
        rzPattern(w, h, colours.data());
      else
        rzStipple(w, h, bytes.data());
      // A filled shape follows at once, so the new pattern or stipple is used before another
      // operation can replace it.
      const int x = in.num(), y = in.num();
      if (in.byte() & 1)
        rzSector(x, y, in.num(), in.num(), in.num(), in.num());
      else
        rzBox(x, in.num(), y, in.num());
      break;
    }
    case 15: {
      if (in.byte() & 1) {
        // New sizes are 1 to 50 each way, never empty. Canvas must be activated again before the
        // flush and clear below, which then work on the new size.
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
  // Nothing may stay active while the canvases go. The buffer is killed before target because it
  // was created on top of it.
  rzActivate(nullptr);
  if (buffer) rzKillCanvas(buffer);
  rzKillCanvas(target);
  return 0;
}
