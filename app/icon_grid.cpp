// Drawing steps of the toolbar pictures.
#include "app/icon_grid.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Paints small palette pictures into one row-major array, where a later shape overwrites an
// earlier one, so call order matters. The shapes reach the array through dot, which drops points
// outside the grid. replace and mirror touch it directly and keep within bounds by their own loop
// limits.
IconGrid::IconGrid(uint8_t background) {
  std::memset(pixels, background, sizeof pixels);
}

void IconGrid::dot(int x, int y, uint8_t index) {
  if (x >= 0 && y >= 0 && x < APP_ICON_SIZE && y < APP_ICON_SIZE)
    pixels[y * APP_ICON_SIZE + x] = index;
}

void IconGrid::box(int x0, int y0, int x1, int y1, uint8_t index) {
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
      dot(x, y, index);
}

void IconGrid::frame(int x0, int y0, int x1, int y1, uint8_t index) {
  line(x0, y0, x1, y0, index);
  line(x0, y1, x1, y1, index);
  line(x0, y0, x0, y1, index);
  line(x1, y0, x1, y1, index);
}

// Integer error stepping with dy held at or below zero: (0,0) to (3,1) gives (0,0), (1,0), (2,1),
// (3,1).
void IconGrid::line(int x0, int y0, int x1, int y1, uint8_t index) {
  int dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x0 < x1 ? 1 : -1;
  int dy = y1 > y0 ? y0 - y1 : y1 - y0, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    dot(x0, y0, index);
    if (x0 == x1 && y0 == y1) return;
    // Taken once so both tests see the same error; when both pass, the step is diagonal.
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void IconGrid::disc(float cx, float cy, float r, uint8_t index) {
  // The negative inner radius switches off the hole test; 0 would leave out a pixel exactly at the
  // centre.
  ring(cx, cy, -1.0f, r, index);
}

void IconGrid::ring(float cx, float cy, float r0, float r1, uint8_t index) {
  for (int y = 0; y < APP_ICON_SIZE; ++y)
    for (int x = 0; x < APP_ICON_SIZE; ++x) {
      float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 <= r1 * r1 && (r0 < 0.0f || d2 > r0 * r0)) dot(x, y, index);
    }
}

void IconGrid::triangle(float ax, float ay, float bx, float by, float cx, float cy, uint8_t index) {
  auto side = [](float px, float py, float qx, float qy, float x, float y) {
    return (qx - px) * (y - py) - (qy - py) * (x - px);
  };
  for (int y = 0; y < APP_ICON_SIZE; ++y)
    for (int x = 0; x < APP_ICON_SIZE; ++x) {
      float a = side(ax, ay, bx, by, float(x), float(y));
      float b = side(bx, by, cx, cy, float(x), float(y));
      float c = side(cx, cy, ax, ay, float(x), float(y));
      // Accepting either sign lets the corners come in either winding order, and zero keeps pixels
      // on the edges.
      if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0)) dot(x, y, index);
    }
}

void IconGrid::replace(int x0, int y0, int x1, int y1, uint8_t from, uint8_t to) {
  // Clamped here because pixels are read without dot; unlike box, reversed corners change nothing.
  for (int y = std::max(0, y0); y <= std::min(APP_ICON_SIZE - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(APP_ICON_SIZE - 1, x1); ++x)
      if (pixels[y * APP_ICON_SIZE + x] == from) pixels[y * APP_ICON_SIZE + x] = to;
}

// Each row must end in a null character; at scale 2, column 1 covers x + 2 to x + 3.
void IconGrid::pattern(int x, int y, int scale, const char* const* rows, int count, uint8_t index) {
  for (int r = 0; r < count; ++r)
    for (int c = 0; rows[r][c]; ++c)
      if (rows[r][c] == '#')
        box(x + c * scale, y + r * scale, x + c * scale + scale - 1, y + r * scale + scale - 1,
            index);
}

// Column 0 swaps with 22 and so on; the middle column, 11, stays.
void IconGrid::mirror() {
  for (int y = 0; y < APP_ICON_SIZE; ++y)
    for (int x = 0; x < APP_ICON_SIZE / 2; ++x)
      std::swap(pixels[y * APP_ICON_SIZE + x], pixels[y * APP_ICON_SIZE + APP_ICON_SIZE - 1 - x]);
}
