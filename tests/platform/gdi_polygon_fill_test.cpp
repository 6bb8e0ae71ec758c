// Polygon fills on many random polygons against the plain reference fill
// of gdi_polygon_reference.h (each row's crossing pixels by exact integer
// division, then every pixel tested on its own). The drawing side takes
// its quick paths (one clip rectangle, a plain ink) and its general ones
// (clips of several rectangles, hatched brushes, mix modes, vertices too
// large to step exactly), so both are held to the same pixels; polygon
// regions are checked in both fill modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "support/gdi_fixture.h"
#include "support/gdi_polygon_reference.h"

using gdit::MemDc;
using namespace gdiref;

namespace {

constexpr int W = 53, H = 41;

// A clip of a few rectangles (none: the whole bitmap).
struct Clip {
  std::vector<RECT> rects;
  bool has(int x, int y) const {
    if (rects.empty()) return true;
    for (const RECT& r : rects)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  }
  void select(HDC dc) const {
    if (rects.empty()) {
      SelectClipRgn(dc, nullptr);
      return;
    }
    HRGN all = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : rects) {
      HRGN one = CreateRectRgnIndirect(&r);
      CombineRgn(all, all, one, RGN_OR);
      DeleteObject(one);
    }
    SelectClipRgn(dc, all);
    DeleteObject(all);
  }
};

struct Case {
  std::vector<POINT> pts;
  Clip clip;
};

// Mostly small polygons around the bitmap, some with many vertices, some
// with vertices up to farOut away (beyond 2^20 they cannot be stepped
// exactly); clips of none, one and two rectangles.
Case randomCase(std::mt19937& rng, int farOut = 1 << 22) {
  auto u = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Case c;
  const int n = u(0, 9) == 0 ? u(12, 40) : u(3, 8);
  const int far = u(0, 7) == 0 ? farOut : 0;
  for (int i = 0; i < n; ++i) {
    POINT p{u(-15, W + 15), u(-15, H + 15)};
    if (far && u(0, 2) == 0) {
      p.x = u(-far, far);
      p.y = u(-far, far);
    }
    c.pts.push_back(p);
  }
  if (u(0, 3) == 0) c.pts.push_back(c.pts.front()); // closed by the caller, as the library does
  const int rects = u(0, 2);
  for (int i = 0; i < rects; ++i) {
    const int l = u(-5, W - 5), t = u(-5, H - 5);
    c.clip.rects.push_back(RECT{l, t, l + u(1, W), t + u(1, H)});
  }
  return c;
}

std::vector<std::vector<Crossing>> rowsOf(const std::vector<POINT>& pts, bool atPoints = false) {
  std::vector<std::vector<Crossing>> rows;
  for (int y = 0; y < H; ++y)
    rows.push_back(crossings(pts, y, atPoints));
  return rows;
}

std::string show(const std::vector<std::uint32_t>& px) {
  std::string s;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      std::uint32_t p = px[static_cast<std::size_t>(y) * W + x];
      s += p == 0xFFFFFF ? '.' : p == 0 ? '#' : 'o';
    }
    s += '\n';
  }
  return s;
}

// The pixels a case should leave: fill(x, y) gives the filled pixel's value,
// outline pixels (when asked) take `pen`, the rest stays `back`.
template <class Fill>
std::vector<std::uint32_t> expected(const Case& c, std::uint32_t back, Fill fill, bool outline,
                                    std::uint32_t pen) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(W) * H, back);
  const auto rows = rowsOf(c.pts, outline);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (c.clip.has(x, y) && inside(rows[static_cast<std::size_t>(y)], x, false))
        px[static_cast<std::size_t>(y) * W + x] = fill(x, y);
  if (outline)
    for (std::size_t i = 0; i < c.pts.size(); ++i)
      for (POINT p : linePixels(c.pts[i], c.pts[(i + 1) % c.pts.size()], W, H))
        if (p.x >= 0 && p.x < W && p.y >= 0 && p.y < H && c.clip.has(p.x, p.y))
          px[static_cast<std::size_t>(p.y) * W + p.x] = pen;
  return px;
}

void draw(MemDc& m, const Case& c) {
  c.clip.select(m.dc);
  ASSERT_TRUE(Polygon(m.dc, c.pts.data(), static_cast<int>(c.pts.size())));
  SelectClipRgn(m.dc, nullptr);
}

TEST(GdiPolygonFill, SolidFillMatchesTheReferenceOnRandomPolygonsAndClips) {
  std::mt19937 rng(71);
  MemDc m(W, H);
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
  for (int round = 0; round < 600; ++round) {
    const Case c = randomCase(rng);
    m.clear(gdit::kWhiteC);
    draw(m, c);
    const auto want = expected(
        c, 0xFFFFFF, [](int, int) { return 0u; }, false, 0);
    ASSERT_EQ(show(m.pixels()), show(want)) << "round " << round;
  }
}

TEST(GdiPolygonFill, OnePixelOutlineGoesOverTheFillOnRandomPolygons) {
  std::mt19937 rng(72);
  MemDc m(W, H);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x80, 0xC0));
  HGDIOBJ oldPen = SelectObject(m.dc, pen), oldBrush = SelectObject(m.dc, brush);
  for (int round = 0; round < 500; ++round) {
    const Case c = randomCase(rng);
    m.clear(gdit::kWhiteC);
    draw(m, c);
    const auto want = expected(
        c, 0xFFFFFF, [](int, int) { return 0x2080C0u; }, true, 0);
    ASSERT_EQ(m.pixels(), want) << "round " << round << "\n" << show(m.pixels());
  }
  SelectObject(m.dc, oldPen);
  SelectObject(m.dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// A mix mode shows a pixel painted twice: under XOR each filled pixel must
// change exactly once.
TEST(GdiPolygonFill, XorFillPaintsEachPixelOnceOnRandomPolygons) {
  std::mt19937 rng(73);
  MemDc m(W, H);
  HBRUSH brush = CreateSolidBrush(RGB(0xF0, 0x0F, 0x55));
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(m.dc, brush);
  SetROP2(m.dc, R2_XORPEN);
  for (int round = 0; round < 400; ++round) {
    const Case c = randomCase(rng);
    m.clear(RGB(0x12, 0x34, 0x56));
    draw(m, c);
    const auto want = expected(
        c, 0x123456, [](int, int) { return 0x123456u ^ 0xF00F55u; }, false, 0);
    ASSERT_EQ(m.pixels(), want) << "round " << round;
  }
  SetROP2(m.dc, R2_COPYPEN);
  SelectObject(m.dc, oldBrush);
  DeleteObject(brush);
}

// A hatched brush takes the general path; its pixels are those of the same
// brush over the whole bitmap, wherever the polygon covers it.
TEST(GdiPolygonFill, HatchedFillMatchesTheReferenceOnRandomPolygons) {
  std::mt19937 rng(74);
  MemDc m(W, H), whole(W, H);
  HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(0xAA, 0, 0));
  RECT all{0, 0, W, H};
  FillRect(whole.dc, &all, brush);
  const std::vector<std::uint32_t> hatch = whole.pixels();
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(m.dc, brush);
  for (int round = 0; round < 300; ++round) {
    const Case c = randomCase(rng);
    m.clear(gdit::kWhiteC);
    draw(m, c);
    const auto want = expected(
        c, 0xFFFFFF, [&](int x, int y) { return hatch[static_cast<std::size_t>(y) * W + x]; },
        false, 0);
    ASSERT_EQ(m.pixels(), want) << "round " << round;
  }
  SelectObject(m.dc, oldBrush);
  DeleteObject(brush);
}

// Tens of thousands of edges criss-crossing every row: more crossings than
// the quick fill keeps, so the general one draws them, to the same rule.
TEST(GdiPolygonFill, ZigzagOfVeryManyEdgesMatchesTheReference) {
  MemDc m(W, H);
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
  Case c;
  const int n = 30000;
  for (int i = 0; i < n; ++i)
    c.pts.push_back(i % 2 ? POINT{(i * 7919) % (W + 10) - 5, H + 3} : POINT{i * W / n, -3 - i % 5});
  c.pts.push_back(POINT{W + 2, H / 2});
  draw(m, c);
  const auto want = expected(
      c, 0xFFFFFF, [](int, int) { return 0u; }, false, 0);
  const std::vector<std::uint32_t> got = m.pixels();
  ASSERT_EQ(show(got), show(want));
  EXPECT_GT(std::count(got.begin(), got.end(), 0u), W * H / 8); // not an empty answer
}

TEST(GdiPolygonFill, PolygonRegionsMatchTheReferenceInBothFillModes) {
  std::mt19937 rng(75);
  for (int round = 0; round < 300; ++round) {
    // Regions span every row their vertices reach, so theirs stay nearer.
    const Case c = randomCase(rng, 1 << 9);
    for (int mode : {ALTERNATE, WINDING}) {
      HRGN r = CreatePolygonRgn(c.pts.data(), static_cast<int>(c.pts.size()), mode);
      ASSERT_NE(r, nullptr);
      std::string got, want;
      for (int y = 0; y < H; ++y) {
        const std::vector<Crossing> row = crossings(c.pts, y);
        for (int x = 0; x < W; ++x) {
          got += PtInRegion(r, x, y) ? '#' : '.';
          want += inside(row, x, mode == WINDING) ? '#' : '.';
        }
        got += '\n';
        want += '\n';
      }
      DeleteObject(r);
      ASSERT_EQ(got, want) << "round " << round << " mode " << mode;
    }
  }
}

} // namespace
