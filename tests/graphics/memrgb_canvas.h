// Test helper: a memory RGB canvas on the test's own planes, active for the
// test, with the planes read back as an ASCII grid (top row first).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"

class MemRgbCanvas : public ::testing::Test {
protected:
  int W = 0, H = 0;
  std::vector<unsigned char> red, green, blue;
  RzCanvas* canvas = nullptr;

  void open(int w, int h) {
    W = w;
    H = h;
    red.assign((size_t)w * h, 255);
    green.assign((size_t)w * h, 255);
    blue.assign((size_t)w * h, 255);
    char text[200];
    snprintf(text, sizeof text, "%dx%d %p %p %p", w, h, (void*)red.data(), (void*)green.data(),
             (void*)blue.data());
    canvas = rzCreateCanvas(rzContextImageRGB(), text);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(rzActivate(canvas), 0);
  }
  void TearDown() override {
    if (canvas) rzKillCanvas(canvas);
    rzActivate(nullptr);
  }
  long at(int x, int y) const {
    const size_t i = (size_t)y * W + x;
    return ((long)red[i] << 16) | ((long)green[i] << 8) | blue[i];
  }
  bool painted(int x, int y) const { return at(x, y) != 0xFFFFFF; }
  void reset(unsigned char v = 255) {
    red.assign(red.size(), v);
    green.assign(green.size(), v);
    blue.assign(blue.size(), v);
  }
  // '.' white, '#' black, 'o' any other colour; top row first.
  std::string grid() const {
    std::string s;
    for (int y = H - 1; y >= 0; y--) {
      for (int x = 0; x < W; x++) {
        const long c = at(x, y);
        s += c == 0xFFFFFF ? '.' : (c == 0 ? '#' : 'o');
      }
      s += '\n';
    }
    return s;
  }
  int count() const {
    int n = 0;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        n += painted(x, y);
    return n;
  }
};

// Joins golden rows into one grid text.
inline std::string rows(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) {
    s += l;
    s += '\n';
  }
  return s;
}
