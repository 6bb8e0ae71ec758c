// Geometry at the ends of the int range: rectangle helpers stop an edge at
// the range's end, and windows asked for at any place and size are put
// within the layer's bounds, so drawing a tree of them adds no edge that
// wraps round.
#include <climits>

#include <gtest/gtest.h>

#include "platform/testing.h"
#include "platform/user/wm_state.h"
#include "tests/platform/user_recorder.h"

namespace {

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(RectHelpers, MovesAndGrowthStopAtTheEndsOfTheRange) {
  constexpr int hi = INT_MAX, lo = INT_MIN;
  struct Row {
    const char* what;
    bool inflate;
    RECT in;
    int dx, dy;
    RECT out;
  } rows[] = {
      {"plain move", false, {1, 2, 3, 4}, 10, -20, {11, -18, 13, -16}},
      {"past the top", false, {hi - 8, 0, hi, 5}, 4, 0, {hi - 4, 0, hi, 5}},
      {"edge at the top", false, {hi, hi, hi, hi}, 4, 4, {hi, hi, hi, hi}},
      {"past the bottom", false, {lo + 1, lo, 0, 0}, -3, lo, {lo, lo, -3, lo}},
      {"whole range both ways", false, {lo, lo, hi, hi}, hi, lo, {-1, lo, hi, -1}},
      {"plain growth", true, {10, 10, 20, 20}, 2, -3, {8, 13, 22, 17}},
      {"grown past both ends", true, {-5, -5, 5, 5}, hi, hi, {lo, lo, hi, hi}},
      {"shrunk by the most negative", true, {0, 0, 0, 0}, lo, lo, {hi, hi, lo, lo}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RECT got = r.in;
    ASSERT_TRUE(r.inflate ? InflateRect(&got, r.dx, r.dy) : OffsetRect(&got, r.dx, r.dy));
    EXPECT_TRUE(same(got, r.out)) << got.left << "," << got.top << "," << got.right << ","
                                  << got.bottom;
  }
  EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
  EXPECT_FALSE(InflateRect(nullptr, 1, 1));
}

TEST(RectHelpers, AdjustedFramesStopAtTheEndsOfTheRange) {
  RECT plain{10, 20, 110, 220};
  ASSERT_TRUE(AdjustWindowRectEx(&plain, WS_OVERLAPPEDWINDOW, FALSE, 0));
  RECT r{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  ASSERT_TRUE(AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0));
  ASSERT_LT(plain.left, 10) << "the frame adds to every side";
  EXPECT_TRUE(same(r, RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX}));
}

// Windows created, moved and sized with places and sizes an int can say.
// What the procedure answers while one is shown and drawn, with a framed
// child inside it, is made of those edges too.
TEST_F(WindowTest, PlacesAndSizesAreHeldWithinTheLayersBounds) {
  constexpr int most = bvwm::kMostCoordinate;
  struct Row {
    const char* what;
    int x, y, cx, cy;
    RECT placed; // in the parent's client coordinates
  } rows[] = {
      {"ordinary", 5, 6, 70, 80, {5, 6, 75, 86}},
      {"at the largest int, as the split box put one",
       INT_MAX,
       INT_MAX,
       4,
       4,
       {most, most, most + 4, most + 4}},
      {"at the smallest int, as large as an int",
       INT_MIN + 1,
       INT_MIN + 1,
       INT_MAX,
       INT_MAX,
       {-most, -most, 0, 0}},
      {"as wide as an int", 5, 6, INT_MAX, 3, {5, 6, 5 + most, 9}},
      {"negative sizes", -7, 8, -1, INT_MIN, {-7, 8, -7, 8}},
  };
  HWND h = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(h, &origin));
  auto placedOf = [&](HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    OffsetRect(&r, -origin.x, -origin.y);
    return r;
  };
  const DWORD framed = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CAPTION;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    HWND made = child(h, 1, r.x, r.y, r.cx, r.cy, framed);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(same(placedOf(made), r.placed));
    HWND moved = child(h, 2, 0, 0, 10, 10, framed);
    ASSERT_TRUE(MoveWindow(moved, r.x, r.y, r.cx, r.cy, TRUE));
    EXPECT_TRUE(same(placedOf(moved), r.placed));
    HWND set = child(h, 3, 0, 0, 10, 10, framed);
    ASSERT_TRUE(SetWindowPos(set, nullptr, r.x, r.y, r.cx, r.cy, SWP_NOZORDER | SWP_SHOWWINDOW));
    EXPECT_TRUE(same(placedOf(set), r.placed));
    // A framed grandchild at the same place adds its parent's offsets.
    HWND inner = child(moved, 4, r.x, r.y, r.cx, r.cy, framed);
    ASSERT_NE(inner, nullptr);
    RECT outer = placedOf(moved), in{};
    GetWindowRect(inner, &in);
    POINT innerOrigin{0, 0};
    ClientToScreen(moved, &innerOrigin);
    EXPECT_EQ(in.left - innerOrigin.x, r.placed.left);
    EXPECT_EQ(in.right - in.left, r.placed.right - r.placed.left);
    EXPECT_GE(innerOrigin.x, outer.left + origin.x);
    UpdateWindow(h);
    bvTestPump();
    for (HWND w : {inner, made, moved, set})
      DestroyWindow(w);
  }
}

} // namespace
