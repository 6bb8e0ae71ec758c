// A 23 x 23 grid of palette indices, row 0 at the top, and the few drawing
// steps the toolbar pictures are made of. Coordinates outside the grid are
// clipped, so a picture can never write beyond its pixels.
#pragma once

#include <cstdint>

constexpr int APP_ICON_SIZE = 23;

struct IconGrid {
  uint8_t pixels[APP_ICON_SIZE * APP_ICON_SIZE];

  explicit IconGrid(uint8_t background);
  void dot(int x, int y, uint8_t index);
  // Filled box with both corners included.
  void box(int x0, int y0, int x1, int y1, uint8_t index);
  // Outline of a box, one pixel wide.
  void frame(int x0, int y0, int x1, int y1, uint8_t index);
  void line(int x0, int y0, int x1, int y1, uint8_t index);
  // Pixels whose centre lies within radius r of (cx, cy), halves allowed.
  void disc(float cx, float cy, float r, uint8_t index);
  // Pixels between radius r0 (excluded) and r1 (included).
  void ring(float cx, float cy, float r0, float r1, uint8_t index);
  // Filled triangle.
  void triangle(float ax, float ay, float bx, float by, float cx, float cy, uint8_t index);
  // Every pixel of index from replaced by index to, inside a box.
  void replace(int x0, int y0, int x1, int y1, uint8_t from, uint8_t to);
  // Lines of a pattern, '#' a pixel of index, any other character nothing,
  // each unit drawn as a square of scale pixels from (x, y).
  void pattern(int x, int y, int scale, const char* const* rows, int count, uint8_t index);
  // The grid mirrored left to right.
  void mirror();
};
