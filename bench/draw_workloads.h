// The drawing workloads the graphics benches share: random thin, dashed
// and wide lines, boxes, six-vertex polygons, arcs and 16-character texts
// on a canvas of a given size, the same items for a kind whatever bench
// asks (one seed a kind).
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace bvbench {

enum DrawKind { kLine, kDashed, kWide, kBox, kPolygon, kArc, kText };
inline constexpr int kDrawCounts[] = {100000, 10000, 10000, 100000, 10000, 10000, 10000};

struct DrawItem {
  int v[12];
};

// Lines: x0 y0 x1 y1. Boxes: xmin xmax ymin ymax. Polygons: six x y pairs.
// Arcs: centre x y and diameter. Texts: x, baseline y and first letter.
inline std::vector<DrawItem> drawItems(DrawKind kind, int w, int h) {
  std::mt19937 rng(1234 + kind);
  auto u = [&](int n) { return (int)(rng() % (unsigned)n); };
  std::vector<DrawItem> out(kDrawCounts[kind]);
  for (DrawItem& it : out) {
    const int x = u(w), y = u(h);
    switch (kind) {
    case kLine:
    case kDashed:
    case kWide:
      it.v[0] = x;
      it.v[1] = y;
      it.v[2] = std::min(w - 1, std::max(0, x + u(281) - 140));
      it.v[3] = std::min(h - 1, std::max(0, y + u(281) - 140));
      break;
    case kBox:
      it.v[0] = x;
      it.v[1] = std::min(w - 1, x + u(100));
      it.v[2] = y;
      it.v[3] = std::min(h - 1, y + u(100));
      break;
    case kPolygon:
      for (int i = 0; i < 6; i++) {
        it.v[2 * i] = std::min(w - 1, std::max(0, x + u(121) - 60));
        it.v[2 * i + 1] = std::min(h - 1, std::max(0, y + u(121) - 60));
      }
      break;
    case kArc:
      it.v[0] = x;
      it.v[1] = y;
      it.v[2] = 2 * (1 + u(50));
      break;
    case kText:
      it.v[0] = u(w - 120);
      it.v[1] = 13 + u(h - 26);
      it.v[2] = u(26); // the first letter of the 16
      break;
    }
  }
  return out;
}

// Sixteen letters from the item's first, every fifth a space.
inline std::string drawText(const DrawItem& it) {
  std::string s(16, 'a');
  for (int i = 0; i < 16; i++)
    s[i] = (char)((i % 5 == 4) ? ' ' : 'a' + (it.v[2] + i) % 26);
  return s;
}

} // namespace bvbench
