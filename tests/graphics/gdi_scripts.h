// Drawing scripts played on the memory RGB driver and on each GDI driver,
// with the pixels by which the two may differ by design (-1: only where the
// ink lies is compared, within two pixels).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"

namespace gditest {

using Script = std::function<void()>;

struct ScriptCase {
  const char* name;
  Script script;
  int tolerance; // pixels that may differ by design
};

inline const std::vector<ScriptCase>& scripts() {
  static const std::vector<ScriptCase> cases = {
      {"straight lines",
       [] {
         rzForeground(0xFF0000);
         rzLine(2, 3, 60, 3);
         rzLine(5, 1, 5, 40);
         rzLine(10, 10, 40, 40);
         rzLine(50, 5, 20, 35);
       },
       0},
      {"boxes and rectangles",
       [] {
         rzForeground(0x00AA00);
         rzBox(3, 20, 4, 15);
         rzBox(30, 40, 20, 30);
         rzForeground(0x0000FF);
         rzRect(2, 50, 2, 44);
       },
       0},
      {"clipped boxes",
       [] {
         rzClipArea(10, 30, 10, 30);
         rzClip(RZ_CLIP_AREA);
         rzForeground(0x123456);
         rzBox(0, 63, 0, 47);
       },
       0},
      {"sloped lines",
       [] {
         rzLine(1, 2, 60, 17);
         rzLine(3, 45, 20, 1);
       },
       2}, // the two walks break ties differently
      {"arcs", [] { rzArc(32, 24, 30, 20, 0, 360); },
       8}, // the outlines differ where the ellipse is flattest
      {"wide lines",
       [] {
         rzLineWidth(5);
         rzLine(5, 24, 58, 24);
       },
       70}, // round caps against a plain quadrilateral
      {"polygons",
       [] {
         rzForeground(0x804020);
         rzBegin(RZ_POLY_FILL);
         rzVertex(5, 5);
         rzVertex(40, 10);
         rzVertex(20, 40);
         rzEnd();
       },
       40}, // the GDI fill takes a 1-pixel edge in the pen (SIMPENFILLPOLY)
      {"dashed lines",
       [] {
         rzLineStyle(RZ_LINE_DASHED);
         rzLine(2, 20, 58, 20); // both patterns end in a dash here
       },
       -1}, // dash lengths are the driver's own (GDI: 18 on, 6 off)
      {"text positions",
       [] {
         rzFont(RZ_TYPEFACE_SANS, RZ_FONT_PLAIN, -12);
         rzForeground(0);
         rzText(4, 20, "Tx");
       },
       -1}, // glyphs differ; only the box of the ink is compared
  };
  return cases;
}

// The pixels of the active canvas, API rows (row 0 at the bottom), as
// 0xRRGGBB.
inline std::vector<long> canvasPixels(int w, int h) {
  std::vector<unsigned char> r((size_t)w * h), g((size_t)w * h), b((size_t)w * h);
  rzGetImageRGB(r.data(), g.data(), b.data(), 0, 0, w, h);
  std::vector<long> out((size_t)w * h);
  for (size_t i = 0; i < out.size(); i++)
    out[i] = ((long)r[i] << 16) | ((long)g[i] << 8) | b[i];
  return out;
}

// The script on a white memory RGB canvas of w x h.
inline std::vector<long> playOnMemory(const Script& script, int w, int h) {
  std::vector<unsigned char> r((size_t)w * h), g((size_t)w * h), b((size_t)w * h);
  char text[128];
  snprintf(text, sizeof text, "%dx%d %p %p %p", w, h, (void*)r.data(), (void*)g.data(),
           (void*)b.data());
  RzCanvas* mem = rzCreateCanvas(rzContextImageRGB(), text);
  EXPECT_NE(mem, nullptr);
  RzCanvas* previous = rzActiveCanvas();
  rzActivate(mem);
  rzBackground(0xFFFFFF);
  rzClear();
  script();
  std::vector<long> px = canvasPixels(w, h);
  rzActivate(previous);
  rzKillCanvas(mem);
  return px;
}

// Bounding box of the pixels that are not white: x0, y0, x1, y1.
inline std::vector<int> inkBox(const std::vector<long>& px, int w) {
  std::vector<int> box = {1 << 30, 1 << 30, -1, -1};
  for (size_t i = 0; i < px.size(); i++)
    if (px[i] != 0xFFFFFF) {
      const int x = (int)(i % w), y = (int)(i / w);
      box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
      box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
    }
  return box;
}

inline std::string asciiOf(const std::vector<long>& px, int w, int h) {
  std::string s;
  for (int y = h - 1; y >= 0; y--) {
    for (int x = 0; x < w; x++)
      s += px[(size_t)y * w + x] == 0xFFFFFF ? '.' : '#';
    s += '\n';
  }
  return s;
}

// Compares a driver's pixels with the memory driver's under the case's
// tolerance; the message names the driver and shows both pictures.
inline void expectAgree(const ScriptCase& c, const char* driver, const std::vector<long>& memory,
                        const std::vector<long>& gdi, int w, int h) {
  ASSERT_EQ(memory.size(), gdi.size());
  int painted = 0;
  for (long v : gdi)
    painted += v != 0xFFFFFF;
  EXPECT_GT(painted, 0) << c.name << " on " << driver;
  const std::string pictures =
      std::string("memory:\n") + asciiOf(memory, w, h) + driver + ":\n" + asciiOf(gdi, w, h);
  if (c.tolerance < 0) {
    const std::vector<int> a = inkBox(memory, w), b = inkBox(gdi, w);
    for (int k = 0; k < 4; k++)
      EXPECT_LE(std::abs(a[k] - b[k]), 2) << c.name << " on " << driver << " edge " << k << "\n"
                                          << pictures;
    return;
  }
  int n = 0;
  for (size_t i = 0; i < memory.size(); i++)
    n += memory[i] != gdi[i];
  EXPECT_LE(n, c.tolerance) << c.name << " on " << driver << "\n" << pictures;
}

} // namespace gditest
