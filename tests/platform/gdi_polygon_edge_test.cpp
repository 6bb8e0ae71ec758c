// A filled polygon under its own 1-pixel outline leaves no pinholes between
// fill and edge: white pixels with ink within 2 pixels on both sides along
// a row or a column. ImageMagick, filling the same shapes with a 1-pixel
// stroke and no antialiasing, is the judge of how many such pixels a shape
// has of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "support/gdi_fixture.h"

namespace {
constexpr int W = 64, H = 64;
const char kConvert[] = "/usr/bin/convert";

struct Shape {
  const char* name;
  std::vector<POINT> points;
};

std::vector<Shape> shapes() {
  std::vector<POINT> star;
  for (int i = 0; i < 5; i++) {
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;
    star.push_back(
        {(LONG)std::lround(32 + 29 * std::cos(a)), (LONG)std::lround(33 + 29 * std::sin(a))});
  }
  return {{"star", star},
          {"quad", {{5, 10}, {58, 3}, {50, 60}, {12, 45}}},
          {"triangle", {{3, 60}, {60, 40}, {20, 4}}},
          {"thin", {{2, 30}, {62, 22}, {61, 25}, {3, 34}}},
          {"steep", {{30, 2}, {34, 2}, {40, 61}, {37, 61}}}};
}

// Ink: every pixel that is not white; rows top-down.
using Ink = std::vector<bool>;

int pinholes(const Ink& ink) {
  auto on = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < W && y < H && ink[(size_t)y * W + x];
  };
  int n = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      if (on(x, y)) continue;
      const bool row = (on(x - 1, y) || on(x - 2, y)) && (on(x + 1, y) || on(x + 2, y));
      const bool column = (on(x, y - 1) || on(x, y - 2)) && (on(x, y + 1) || on(x, y + 2));
      n += row || column;
    }
  return n;
}

Ink ours(const Shape& s) {
  gdit::MemDc m(W, H);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
  HPEN edge = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldBrush = SelectObject(m.dc, brush);
  HGDIOBJ oldPen = SelectObject(m.dc, edge);
  Polygon(m.dc, s.points.data(), (int)s.points.size());
  SelectObject(m.dc, oldBrush);
  SelectObject(m.dc, oldPen);
  DeleteObject(brush);
  DeleteObject(edge);
  Ink ink((size_t)W * H);
  const std::vector<std::uint32_t> px = m.pixels();
  for (size_t i = 0; i < px.size(); i++)
    ink[i] = (px[i] & 0xFFFFFF) != 0xFFFFFF;
  return ink;
}

// The same polygon through pixel centres, even-odd, black fill and stroke.
bool judged(const Shape& s, Ink* ink) {
  char tmpl[] = "/tmp/bvedgeXXXXXX";
  const int fd = mkstemp(tmpl);
  if (fd < 0) return false;
  close(fd);
  std::string draw = "fill-rule evenodd polygon";
  for (const POINT& p : s.points)
    draw += " " + std::to_string(p.x + 0.5) + "," + std::to_string(p.y + 0.5);
  const std::string cmd = std::string(kConvert) + " -size " + std::to_string(W) + "x" +
                          std::to_string(H) +
                          " xc:white +antialias -fill black -stroke black -strokewidth 1 -draw '" +
                          draw + "' -depth 8 gray:" + tmpl;
  bool ok = std::system(cmd.c_str()) == 0;
  FILE* f = std::fopen(tmpl, "rb");
  std::vector<unsigned char> grey((size_t)W * H);
  ok = ok && f && std::fread(grey.data(), 1, grey.size(), f) == grey.size();
  if (f) std::fclose(f);
  std::remove(tmpl);
  if (!ok) return false;
  ink->assign((size_t)W * H, false);
  for (size_t i = 0; i < grey.size(); i++)
    (*ink)[i] = grey[i] != 255;
  return true;
}

TEST(GdiPolygonEdge, NoPinholesBetweenFillAndOutline) {
  ASSERT_EQ(access(kConvert, X_OK), 0) << "ImageMagick (" << kConvert << ") is the judge";
  for (const Shape& s : shapes()) {
    SCOPED_TRACE(s.name);
    Ink magick;
    ASSERT_TRUE(judged(s, &magick)) << "ImageMagick could not draw the shape";
    const Ink outlined = ours(s);
    EXPECT_LE(pinholes(outlined), pinholes(magick));
    // The same amount of ink as the judge's, give or take the edge's width.
    int a = 0, b = 0;
    for (size_t i = 0; i < outlined.size(); i++) {
      a += outlined[i];
      b += magick[i];
    }
    EXPECT_NEAR(a, b, b / 8);
  }
}

} // namespace
