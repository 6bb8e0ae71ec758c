// The low-colour palette and the error diffusion that maps planes to it.
#include "controls/colour/colour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

class ColorPalette : public testing::Test {
protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // Palette and reserved colours are global state of the library. Resetting them before and after
  // each test makes the results independent of the order of the tests.
  static void reset() {
    vokcolorSetReserved(nullptr, 0);
    vokcolorPaletteInit(125);
  }
};

const int kLevels125[5] = {0, 64, 127, 192, 255};
const int kLevels216[6] = {0, 51, 102, 153, 204, 255};

TEST_F(ColorPalette, CubeOf125) {
  long* colours = nullptr;
  int count = 0;
  vokcolorPaletteInfo(&colours, &count);
  ASSERT_NE(colours, nullptr);
  // 125 cube colours and four more slots, which stay black until colours are reserved.
  EXPECT_EQ(count, 129);
  for (int i = 0; i < 125; i++) {
    // Red varies fastest: index = red level + 5 x green level + 25 x blue level. Index 62 is 2 +
    // 10 + 50, the middle level of all three, hence 0x7F7F7F.
    const long expected = (long(kLevels125[i % 5]) << 16) | (long(kLevels125[(i / 5) % 5]) << 8) |
                          long(kLevels125[i / 25]);
    EXPECT_EQ(colours[i], expected) << i;
  }
  EXPECT_EQ(colours[1], 0x400000);
  EXPECT_EQ(colours[5], 0x004000);
  EXPECT_EQ(colours[25], 0x000040);
  EXPECT_EQ(colours[62], 0x7F7F7F);
  EXPECT_EQ(colours[124], 0xFFFFFF);
  for (int i = 125; i < 129; i++)
    EXPECT_EQ(colours[i], 0) << i;
}

TEST_F(ColorPalette, CubeOf216AndBack) {
  vokcolorPaletteInit(216);
  long* colours = nullptr;
  int count = 0;
  vokcolorPaletteInfo(&colours, &count);
  EXPECT_EQ(count, 220);
  for (int i = 0; i < 216; i++) {
    const long expected = (long(kLevels216[i % 6]) << 16) | (long(kLevels216[(i / 6) % 6]) << 8) |
                          long(kLevels216[i / 36]);
    EXPECT_EQ(colours[i], expected) << i;
  }
  vokcolorPaletteInit(7); // anything but 125 is the 216 cube
  // Either output pointer may be null when the caller does not need that value.
  vokcolorPaletteInfo(nullptr, &count);
  EXPECT_EQ(count, 220);
  vokcolorPaletteInit(125);
  vokcolorPaletteInfo(&colours, &count);
  EXPECT_EQ(count, 129);
  EXPECT_EQ(colours[1], 0x400000);
}

// A single row is quantised without spreading, so each value shows its
// level.
TEST_F(ColorPalette, LevelsOfEachComponentValue) {
  struct Cube {
    int n;
    // upper holds the highest component value that still takes the level at the same position:
    // with 125 colours 31 goes to 0 and 32 to 64.
    std::vector<int> upper, levels;
  };
  const Cube cubes[] = {{125, {31, 95, 159, 223, 255}, {0, 64, 127, 192, 255}},
                        {216, {25, 75, 127, 177, 228, 255}, {0, 51, 102, 153, 204, 255}}};
  for (const Cube& c : cubes) {
    vokcolorPaletteInit(c.n);
    std::vector<unsigned char> r(256), g(256), b(256);
    for (int v = 0; v < 256; v++)
      r[v] = g[v] = b[v] = static_cast<unsigned char>(v);
    vokcolorDitherPlanes(256, 1, r.data(), g.data(), b.data());
    for (int v = 0, li = 0; v < 256; v++) {
      // The values rise, so the level index never has to go back. The last bound is 255, which
      // stops the loop inside the table.
      while (v > c.upper[li])
        li++;
      EXPECT_EQ(r[v], c.levels[li]) << c.n << " value " << v;
      EXPECT_EQ(g[v], r[v]);
      EXPECT_EQ(b[v], r[v]);
    }
  }
}

TEST_F(ColorPalette, GreyOnALevelHasNoErrorToSpread) {
  const int w = 8, h = 8;
  // The index plane starts at 9, which is not the expected result, so a pixel left unwritten would
  // show.
  std::vector<unsigned char> r(w * h, 127), g(w * h, 127), b(w * h, 127), index(w * h, 9);
  vokcolorToPaletteIndex(w, h, r.data(), g.data(), b.data(), index.data());
  for (unsigned char i : index)
    EXPECT_EQ(i, 62);
}

TEST_F(ColorPalette, GreyOffALevelSpreadsItsError) {
  // Red 100 alone: pixel (1, 0) takes level 127 and gives pixel (2, 0)
  // -27 + 12 + 6 = -9, which makes 91 and level 64.
  const int w = 4, h = 3;
  std::vector<unsigned char> r(w * h, 100), g(w * h, 0), b(w * h, 0), index(w * h);
  vokcolorToPaletteIndex(w, h, r.data(), g.data(), b.data(), index.data());
  // The error is 100 - 127 = -27. Shifting right rounds downwards, giving -4 for an eighth and -2
  // for a sixteenth, hence the 12 and 6 added back for the pixel to the right.
  EXPECT_EQ(index[1], 2);
  EXPECT_EQ(index[2], 1);
  std::vector<unsigned char> planes = r;
  vokcolorDitherPlanes(w, h, planes.data(), g.data(), b.data());
  EXPECT_EQ(planes[1], 127);
  EXPECT_EQ(planes[2], 64);
}

// The diffusion written over one error array of the whole picture.
std::vector<int> referenceLevels(int w, int h, const std::vector<unsigned char>& plane,
                                 const int* upper, const int* levels) {
  // Kept as int because the collected errors can leave 0 to 255. Values are limited when a level
  // is chosen, but the error is taken from the unlimited value.
  std::vector<int> acc(plane.begin(), plane.end()), out(w * h);
  auto level = [&](int v) {
    v = std::clamp(v, 0, 255);
    int li = 0;
    while (v > upper[li])
      li++;
    return levels[li];
  };
  for (int y = 0; y < h; y++) {
    const bool last = y == h - 1;
    // The first and last columns receive errors but pass none on, so no share is ever written
    // outside the row.
    for (int x = 1; x < w - 1; x++) {
      const int v = acc[y * w + x], q = level(v), e = v - q;
      out[y * w + x] = q;
      if (last) continue;
      // The four shares add up to exactly e, since the right neighbour takes whatever the shifts
      // leave over. For -27 they are -2, -6, -10 and -9.
      acc[(y + 1) * w + x + 1] += e >> 4;
      acc[(y + 1) * w + x - 1] += (e >> 3) + (e >> 4);
      acc[(y + 1) * w + x] += 2 * (e >> 3) + (e >> 4);
      acc[y * w + x + 1] += e - 3 * (e >> 3) - 3 * (e >> 4);
    }
    // The last pixel is done after the loop because its left neighbour has just added a share to
    // it.
    out[y * w + w - 1] = level(acc[y * w + w - 1]);
    out[y * w] = level(acc[y * w]);
  }
  return out;
}

TEST_F(ColorPalette, DiffusionAgainstReference) {
  const int upper[5] = {31, 95, 159, 223, 255};
  // A fixed seed gives the same pictures on each run, so a failure can be repeated.
  std::mt19937 random(7);
  // Width 3 has a single column that spreads its error, width 2 has none, and a height of 1 has no
  // row below to receive any.
  const int sizes[][2] = {{17, 11}, {3, 5}, {2, 4}, {64, 1}};
  for (const auto& s : sizes) {
    const int w = s[0], h = s[1];
    std::vector<unsigned char> r(w * h), g(w * h), b(w * h), index(w * h);
    for (int i = 0; i < w * h; i++) {
      r[i] = static_cast<unsigned char>(random());
      g[i] = static_cast<unsigned char>(random());
      b[i] = static_cast<unsigned char>(random());
    }
    const std::vector<int> qr = referenceLevels(w, h, r, upper, kLevels125);
    const std::vector<int> qg = referenceLevels(w, h, g, upper, kLevels125);
    const std::vector<int> qb = referenceLevels(w, h, b, upper, kLevels125);
    auto levelIndex = [](int q) {
      int li = 0;
      while (kLevels125[li] != q)
        li++;
      return li;
    };
    // Indices first: vokcolorDitherPlanes overwrites the planes with their levels, and the indices
    // must come from the original values.
    vokcolorToPaletteIndex(w, h, r.data(), g.data(), b.data(), index.data());
    for (int i = 0; i < w * h; i++)
      EXPECT_EQ(index[i], levelIndex(qr[i]) + 5 * levelIndex(qg[i]) + 25 * levelIndex(qb[i]))
          << w << "x" << h << " pixel " << i;
    vokcolorDitherPlanes(w, h, r.data(), g.data(), b.data());
    for (int i = 0; i < w * h; i++) {
      EXPECT_EQ(r[i], qr[i]);
      EXPECT_EQ(g[i], qg[i]);
      EXPECT_EQ(b[i], qb[i]);
    }
  }
}

// In a column one pixel wide the first and last pixel of a row are the same
// pixel: its weight is counted once, so the index stays in the palette.
TEST_F(ColorPalette, OnePixelWideColumn) {
  std::vector<unsigned char> r(4, 255), g(4, 255), b(4, 255), index(4);
  vokcolorToPaletteIndex(1, 4, r.data(), g.data(), b.data(), index.data());
  for (unsigned char i : index)
    EXPECT_EQ(i, 124);
  std::vector<unsigned char> grey(1, 127);
  vokcolorToPaletteIndex(1, 1, grey.data(), grey.data(), grey.data(), index.data());
  EXPECT_EQ(index[0], 62);
}

TEST_F(ColorPalette, ReservedColoursWinOverTheCube) {
  // The first colour appears twice and is also cube entry 62, so it tests the order among the
  // reserved colours as well as their precedence over the cube.
  const long reserved[5] = {0x7F7F7F, 0x102030, 0x7F7F7F, 0xABCDEF, 0x010101};
  vokcolorSetReserved(reserved, 5); // only three are kept
  long* first = nullptr;
  int count = 0;
  vokcolorReservedSlots(&first, &count);
  long* colours = nullptr;
  vokcolorPaletteInfo(&colours, nullptr);
  // The reserved colours are a part of the palette array itself, right behind the cube, and not a
  // separate copy.
  EXPECT_EQ(first, colours + 125);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(first[0], 0x7F7F7F);
  EXPECT_EQ(first[1], 0x102030);
  EXPECT_EQ(first[2], 0x7F7F7F);
  EXPECT_EQ(colours[128], 0); // the slot left black

  const int w = 3, h = 2;
  // Read downwards, each column of the three planes is one pixel: 7F7F7F, 102030, ABCDEF, 7F7F7F,
  // 102130 and white.
  std::vector<unsigned char> r{0x7F, 0x10, 0xAB, 0x7F, 0x10, 0xFF};
  std::vector<unsigned char> g{0x7F, 0x20, 0xCD, 0x7F, 0x21, 0xFF};
  std::vector<unsigned char> b{0x7F, 0x30, 0xEF, 0x7F, 0x30, 0xFF};
  std::vector<unsigned char> index(w * h);
  vokcolorToPaletteIndex(w, h, r.data(), g.data(), b.data(), index.data());
  EXPECT_EQ(index[0], 125); // the first match wins
  EXPECT_EQ(index[1], 126);
  EXPECT_LT(index[2], 125); // the fourth colour was ignored
  EXPECT_EQ(index[3], 125);
  EXPECT_LT(index[4], 125); // one component off
  EXPECT_EQ(index[5], 124);

  vokcolorSetReserved(reserved, 0);
  vokcolorReservedSlots(nullptr, &count);
  EXPECT_EQ(count, 0);
  vokcolorToPaletteIndex(w, h, r.data(), g.data(), b.data(), index.data());
  // With nothing reserved the same grey falls back to its cube entry.
  EXPECT_EQ(index[0], 62);
}

TEST_F(ColorPalette, ReservedSlotsFollowTheCube) {
  const long reserved[2] = {0x123456, 0x654321};
  vokcolorSetReserved(reserved, 2);
  // Changing the cube after reserving must carry the reserved colours along, from behind entry 124
  // to behind entry 215.
  vokcolorPaletteInit(216);
  long* first = nullptr;
  int count = 0;
  vokcolorReservedSlots(&first, &count);
  long* colours = nullptr;
  vokcolorPaletteInfo(&colours, nullptr);
  EXPECT_EQ(first, colours + 216);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(first[0], 0x123456);
  EXPECT_EQ(first[1], 0x654321);
  std::vector<unsigned char> r{0x65}, g{0x43}, b{0x21}, index(1);
  vokcolorToPaletteIndex(1, 1, r.data(), g.data(), b.data(), index.data());
  // The second reserved colour: 216 + 1.
  EXPECT_EQ(index[0], 217);
}

TEST_F(ColorPalette, EmptyPlanesTouchNothing) {
  // One byte serves as every plane, so a single write through any of the pointers could show up in
  // it.
  unsigned char byte = 5;
  vokcolorToPaletteIndex(0, 3, &byte, &byte, &byte, &byte);
  vokcolorToPaletteIndex(3, 0, &byte, &byte, &byte, &byte);
  vokcolorDitherPlanes(0, 0, &byte, &byte, &byte);
  EXPECT_EQ(byte, 5);
}

} // namespace
