// The tabs' scroll layout on its own: which tabs a short strip shows in
// full, cut or as stubs, for a table of lengths, and the promises that
// hold for any lengths (the current tab is shown, nothing runs past the
// room before the scroll buttons, the layout always ends).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "controls/tabs/tabs_internal.h"

namespace {

VoktabsScroll layout(int L, std::vector<int> w, int c, int first = 0, int buttons = 51) {
  VoktabsScroll s;
  voktabsScrollLayout(L, buttons, w.data(), (int)w.size(), c, first, &s);
  return s;
}

TEST(TabsScroll, EverythingFits) {
  VoktabsScroll s = layout(300, {100, 100, 100}, 1, 2);
  EXPECT_EQ(s.scrolling, 0);
  EXPECT_EQ(s.first, 0);
  EXPECT_EQ(s.last, 2);
  EXPECT_EQ(s.leftStub + s.rightStub + s.cut, 0);
  EXPECT_EQ(s.leftLength + s.rightLength, 0);
}

struct Row {
  int L;
  std::vector<int> w;
  int c, first;
  // expected
  int firstOut, last, leftStub, rightStub, cut, remainder, leftLength, rightLength;
};

TEST(TabsScroll, Table) {
  // Room before the buttons: L - 58.
  const Row rows[] = {
      // 258: room 200. Tabs 0..2 take 150, 50 left for the right stub.
      {258, {50, 50, 50, 50, 50, 50}, 0, 0, 0, 2, 0, 1, 0, 50, 0, 50},
      // Current tab 4 from first 0: tabs 2..4 taken after giving back 0 and 1
      // (8 kept for the left stub), 42 left and the 8: shared by both stubs.
      {258, {50, 50, 50, 50, 50, 50}, 4, 0, 2, 4, 1, 1, 0, 50, 25, 25},
      // The last tab current: no right stub, the left one takes the rest.
      {258, {50, 50, 50, 50, 50, 50}, 5, 0, 3, 5, 1, 0, 0, 50, 50, 0},
      // A current tab longer than the room alone is cut and fills it.
      {158, {30, 500, 30}, 1, 0, 1, 1, 0, 0, 1, 100, 0, 0},
      // 95 free after tab 0 and 1: 2 does not fit, the right stub takes the rest.
      {258, {60, 45, 100, 100}, 0, 0, 0, 1, 0, 1, 0, 95, 0, 95},
  };
  for (const Row& r : rows) {
    VoktabsScroll s = layout(r.L, r.w, r.c, r.first);
    SCOPED_TRACE(::testing::Message() << "L " << r.L << " c " << r.c);
    EXPECT_EQ(s.scrolling, 1);
    EXPECT_EQ(s.first, r.firstOut);
    EXPECT_EQ(s.last, r.last);
    EXPECT_EQ(s.leftStub, r.leftStub);
    EXPECT_EQ(s.rightStub, r.rightStub);
    EXPECT_EQ(s.cut, r.cut);
    EXPECT_EQ(s.remainder, r.remainder);
    EXPECT_EQ(s.leftLength, r.leftLength);
    EXPECT_EQ(s.rightLength, r.rightLength);
  }
}

TEST(TabsScroll, FirstFollowsTheCurrentBack) {
  // Kept first 3, current 1: the strip starts at the current tab.
  VoktabsScroll s = layout(258, {50, 50, 50, 50, 50, 50}, 1, 3);
  EXPECT_EQ(s.first, 1);
  EXPECT_LE(s.first, 1);
  EXPECT_GE(s.last, 1);
  EXPECT_EQ(s.leftStub, 1);
}

TEST(TabsScroll, SidewaysStripsLeaveRoomForOneButton) {
  // Along a side strip the buttons take 17 + 7.
  VoktabsScroll s = layout(124, {40, 40, 40, 40}, 0, 0, 17);
  EXPECT_EQ(s.scrolling, 1);
  EXPECT_EQ(s.last, 1);
  EXPECT_EQ(s.remainder, 20);
  EXPECT_EQ(s.rightLength, 20);
}

TEST(TabsScroll, EmptyAndOutOfRangeInputs) {
  VoktabsScroll s = layout(100, {}, 0);
  EXPECT_EQ(s.scrolling, 0);
  s = layout(100, {30, 30}, 9, -4); // current held to the last tab
  EXPECT_EQ(s.first, 0);
  EXPECT_EQ(s.last, 1);
  s = layout(10, {30, 30, 30}, 1); // no room at all
  EXPECT_EQ(s.scrolling, 1);
  EXPECT_TRUE(s.cut);
  EXPECT_EQ(s.first, 1);
  EXPECT_EQ(s.last, 1);
}

std::string describe(int L, const std::vector<int>& w, int c, int first, int buttons,
                     const VoktabsScroll& s) {
  std::string t = "L " + std::to_string(L) + " buttons " + std::to_string(buttons) + " c " +
                  std::to_string(c) + " first " + std::to_string(first) + " w";
  for (int x : w)
    t += " " + std::to_string(x);
  t += " -> first " + std::to_string(s.first) + " last " + std::to_string(s.last) + " stubs " +
       std::to_string(s.leftStub) + std::to_string(s.rightStub) + " rem " +
       std::to_string(s.remainder) + " lengths " + std::to_string(s.leftLength) + " " +
       std::to_string(s.rightLength);
  return t;
}

// For any lengths: the current tab is among those shown (or is the cut
// one), the first and last are in range, stubs only stand for hidden
// tabs, and a layout whose tabs fit in the room keeps within it.
TEST(TabsScroll, InvariantsOverRandomStrips) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 20000; round++) {
    const int n = 1 + (int)(rng() % 12);
    std::vector<int> w((size_t)n);
    for (int& x : w)
      x = 10 + (int)(rng() % 150);
    const int L = 60 + (int)(rng() % 500);
    const int c = (int)(rng() % (unsigned)n);
    const int first = (int)(rng() % (unsigned)n);
    const int buttons = rng() % 2 ? 51 : 17;
    VoktabsScroll s = layout(L, w, c, first, buttons);
    SCOPED_TRACE(::testing::Message() << "round " << round);
    ASSERT_LE(0, s.first);
    ASSERT_LE(s.first, c);
    ASSERT_LE(c, s.last);
    ASSERT_LT(s.last, n);
    if (!s.scrolling) {
      ASSERT_EQ(s.first, 0);
      ASSERT_EQ(s.last, n - 1);
      continue;
    }
    if (s.cut) {
      ASSERT_EQ(s.first, c);
      ASSERT_EQ(s.last, c);
      ASSERT_EQ(s.leftStub + s.rightStub, 0);
      continue;
    }
    ASSERT_TRUE(!s.leftStub || s.first > 0);
    ASSERT_TRUE(!s.rightStub || s.last < n - 1);
    int used = 0;
    for (int i = s.first; i <= s.last; i++)
      used += w[(size_t)i];
    used += s.leftLength + s.rightLength;
    ASSERT_LE(used, L - buttons - 7) << describe(L, w, c, first, buttons, s);
    // A stub that is shown has room to be seen.
    ASSERT_TRUE(!s.leftStub || s.leftLength >= 4) << s.leftLength;
    ASSERT_TRUE(!s.rightStub || s.rightLength >= 4) << s.rightLength;
  }
}

} // namespace
