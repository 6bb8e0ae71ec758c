// Fuzz target: the stroke-font reader. Any text must be either refused or
// give a table whose every glyph can be drawn; a font that is read is then
// used to draw all 256 character codes, scaled, turned and aligned, on a
// small memory RGB canvas whose planes ASan watches.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"
#include "graphics/text/vectortext.h"

namespace {
constexpr int kW = 41, kH = 29;

void drawWith(const RzVectorFontData& font, uint8_t twist) {
  std::vector<unsigned char> r(kW * kH, 255), g(kW * kH, 255), b(kW * kH, 255);
  char text[128];
  snprintf(text, sizeof text, "%dx%d %p %p %p", kW, kH, (void*)r.data(), (void*)g.data(),
           (void*)b.data());
  RzCanvas* c = rzCreateCanvas(rzContextImageRGB(), text);
  if (!c || rzActivate(c) != 0) {
    if (c) rzKillCanvas(c);
    return;
  }
  RzVectorFont* s = vtCurrent();
  vtFreeGlyphs(s);
  s->glyphs = font.glyphs; // lent for the drawing; not freed by the state
  s->top = font.top;
  s->cap = font.cap;
  s->half = font.half;
  s->bottom = font.bottom;
  char all[257];
  for (int i = 0; i < 256; i++)
    all[i] = (char)(i == 0 ? ' ' : i);
  all[256] = '\0';
  rzTextAlignment(twist % 12);
  rzVectorCharSize(5 + twist % 40);
  rzVectorTextDirection(0, 0, 10 - twist % 21, twist % 7);
  rzVectorText(kW / 2, kH / 2, all);
  int bounds[8];
  rzGetVectorTextBounds(all, 3, 4, bounds);
  rzMultiLineVectorText(1, kH - 2, "ab\ncd\n\xe9\xff");
  s->glyphs = vtSimplexGlyphs;
  rzKillCanvas(c);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RzVectorFontData font;
  if (!vtParseFont((const char*)data, size, &font)) return 0;
  drawWith(font, size ? data[size - 1] : 0);
  vtFreeGlyphTable(font.glyphs);
  return 0;
}
