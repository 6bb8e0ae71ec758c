// TrueType font files from outside: the first byte chooses the size in
// points, the rest is the font. Each input is selected on a small memory
// RGB canvas and a few texts are drawn with it in every alignment, opaque
// and transparent, so the glyph table build and the text slots both run.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_memfile.h"
#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const FuzzMemFile font(data + 1, size - 1);
  if (!font.ok()) return 0;
  const std::string path = font.path();
  RzCanvas* canvas = rzCreateCanvas(rzContextImageRGB(), (void*)"48x24 (nil) (nil) (nil)");
  if (!canvas) return 0;
  rzActivate(canvas);
  const int points = 1 + data[0] % 48;
  rzNativeFont((path + ", " + std::to_string(points)).c_str());
  int w = 0, h = 0, a = 0, d = 0, m = 0;
  rzTextSize("Ag\xe9\xff", &w, &h);
  rzFontDim(&m, &h, &a, &d);
  for (int alignment = 0; alignment < 12; alignment++) {
    rzTextAlignment(alignment);
    rzBackOpacity(alignment & 1);
    rzWriteMode(alignment % 3);
    rzText(24, 12, alignment & 2 ? "Ag\xe9\xff" : "\x01 W\x80");
  }
  rzKillCanvas(canvas);
  rzActivate(nullptr);
  return 0;
}
