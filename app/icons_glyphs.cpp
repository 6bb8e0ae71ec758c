// The glyph pictures: frame outlines, the digits 12 and the stage and view
// letters, all in two-pixel strokes of "074 074 074" on the transparent
// index 0.
#include "app/icon_grid.h"
#include "app/icons.h"

#include <cstring>

namespace {

constexpr uint8_t kInk = 1;

// Letters on a grid of 2 x 2 pixel units, seven units high.
struct Glyph {
  char letter;
  const char* rows[7];
};
const Glyph kGlyphs[] = {
    {'F', {"###", "#..", "#..", "##.", "#..", "#..", "#.."}},
    {'I', {"#", "#", "#", "#", "#", "#", "#"}},
    {'V', {"#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#..", "..#.."}},
    {'A', {".##.", "#..#", "#..#", "####", "#..#", "#..#", "#..#"}},
    {'B', {"###.", "#..#", "#..#", "###.", "#..#", "#..#", "###."}},
    {'1', {".#", "##", ".#", ".#", ".#", ".#", ".#"}},
    {'2', {".##.", "#..#", "...#", "..#.", ".#..", "#...", "####"}},
};

const Glyph& glyphOf(char letter) {
  for (const Glyph& g : kGlyphs)
    if (g.letter == letter) return g;
  return kGlyphs[0];
}

// The text centred on the grid, one unit between letters.
IconGrid lettering(const char* text) {
  int units = -1;
  for (const char* c = text; *c; ++c)
    units += int(std::strlen(glyphOf(*c).rows[0])) + 1;
  IconGrid g(0);
  int x = (APP_ICON_SIZE - 2 * units) / 2, y = (APP_ICON_SIZE - 14) / 2;
  for (const char* c = text; *c; ++c) {
    const Glyph& glyph = glyphOf(*c);
    g.pattern(x, y, 2, glyph.rows, 7, kInk);
    x += 2 * (int(std::strlen(glyph.rows[0])) + 1);
  }
  return g;
}

// A frame outline of two-pixel strokes.
void thickFrame(IconGrid& g, int x0, int y0, int x1, int y1) {
  g.frame(x0, y0, x1, y1, kInk);
  g.frame(x0 + 1, y0 + 1, x1 - 1, y1 - 1, kInk);
}

VokElement* glyphIcon(const IconGrid& g, const char* name) {
  return appImageSetAndName(appIconImage(g), name, "0", "BGCOLOR", "1", "074 074 074", nullptr);
}

VokElement* letters(const char* text, const char* name) {
  return glyphIcon(lettering(text), name);
}

} // namespace

VokElement* appIconCaptureNFrames() {
  IconGrid g(0);
  // Back to front; each frame hides what lies behind it.
  for (int i = 0; i < 3; ++i) {
    int x = 1 + 4 * i, y = 1 + 5 * i;
    g.box(x, y, x + 12, y + 10, 0);
    thickFrame(g, x, y, x + 12, y + 10);
  }
  return glyphIcon(g, "icon_lib_capture_n_frames");
}

VokElement* appIconCaptureOneFrame() {
  IconGrid g(0);
  thickFrame(g, 3, 5, 19, 17);
  return glyphIcon(g, "icon_lib_capture_one_frame");
}

VokElement* appIconShowCounter() {
  return letters("12", "icon_lib_shwoCounter");
}

VokElement* appIconUser1() {
  return letters("FI", "icon_lib_user1");
}
VokElement* appIconUser2() {
  return letters("FII", "icon_lib_user2");
}
VokElement* appIconUser3() {
  return letters("FIII", "icon_lib_user3");
}
VokElement* appIconUser4() {
  return letters("FIV", "icon_lib_user4");
}
VokElement* appIconUser5() {
  return letters("FV", "icon_lib_user5");
}
VokElement* appIconUserA() {
  return letters("FA", "icon_lib_userA");
}
VokElement* appIconUserB() {
  return letters("FB", "icon_lib_userB");
}
