/*
 * Checks the matcher that handles patterns with '{' groups, which walks alternatives one after
 * another and backtracks. Each table row is compiled and matched with record as the callback,
 * which collects the reported groups in a vector for comparison. Further tests cover start
 * positions, the shared list of matches, group numbers beyond a signed byte, and texts or patterns
 * that would overwhelm plain recursion or plain backtracking.
 */
#include "tests/controls/mask_fixture.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

using MaskSequential = MaskTest;
using Group = std::tuple<int, int, int>;

// The matcher hands back the data pointer it was given, here the vector of the running case. The
// last index is inclusive, so "aaa" is reported as 0 to 2.
int record(signed char group, int first, int last, const char*, void* data) {
  static_cast<std::vector<Group>*>(data)->emplace_back(group, first, last);
  return 0;
}

struct Row {
  const char* pattern;
  const char* text;
  int result;
  std::vector<Group> groups;
  int casei;
};

// The first path that succeeds wins, even if it is shorter: "{ab|a}" on "ab" gives 1, since the
// right alternative is tried first. Groups are numbered by their opening brace but reported as
// they close, so "{a{b}c}" reports 1 before 0. A failed match reports none, and neither does an
// empty group, as "{a?}b" on "b" shows.
TEST_F(MaskSequential, ResultsAndGroups) {
  const Row rows[] = {
      {"{a+}", "aaa", 3, {{0, 0, 2}}, 0},
      {"{a}{b}", "ab", 2, {{0, 0, 0}, {1, 1, 1}}, 0},
      {"{a?}b", "b", 1, {}, 0},
      {"{a{b}c}", "abc", 3, {{1, 1, 1}, {0, 0, 2}}, 0},
      {"{ab|a}", "ab", 1, {{0, 0, 0}}, 0}, // y is tried before x
      {"{a|ab}", "ab", 2, {{0, 0, 1}}, 0},
      {"{a}b", "a", -1, {}, 0},   // never a beginning
      {"{A}", "a", -1, {}, 1},    // case is never ignored
      {"{(a*)*}", "b", 0, {}, 0}, // the empty loop ends
      {"{(a|b)*}c", "abbac", 5, {{0, 0, 3}}, 0},
      {"x{/d+}y", "x123y", 5, {{0, 1, 3}}, 0},
      {"{/D+}", "ab", 2, {{0, 0, 1}}, 0}, // a negated class never takes the end
      {"{a}*", "aaa", 3, {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}}, 0},
      {"{.*}", "ab\ncd", 2, {{0, 0, 1}}, 0},
      {"{^a$}", "a", 1, {{0, 0, 0}}, 0},
      {"{a/b}", "ab", -1, {}, 0},
      {"{/w+/b}", "ab cd", 2, {{0, 0, 1}}, 0},
      {"{[a-c]+}", "abcd", 3, {{0, 0, 2}}, 0},
      {"{[^a-c]}", "d", 1, {{0, 0, 0}}, 0},
      {"{a}~b", "ab", 2, {{0, 0, 0}}, 0},  // negation is passed through here
      {"{a*}a", "aaa", 3, {{0, 0, 1}}, 0}, // greedy, then backtracks
  };
  for (const Row& r : rows) {
    Compiled c(r.pattern);
    ASSERT_EQ(c.result, 0) << r.pattern;
    // Guards the table's purpose: a pattern without this mark in its first node would not be
    // testing the sequential matcher.
    ASSERT_EQ(c.nodes[0].value, 'd') << r.pattern;
    std::vector<Group> got;
    char completion[VOKMASK_COMPLETION_SIZE] = "kept";
    EXPECT_EQ(vokmaskMatch(r.text, c.nodes, 0, record, &got, completion, r.casei), r.result)
        << "'" << r.pattern << "' on '" << r.text << "'";
    EXPECT_EQ(got, r.groups) << "'" << r.pattern << "' on '" << r.text << "'";
    EXPECT_STREQ(completion, "kept"); // the sequential matcher leaves it alone
  }
}

// The match is tried only at the start index, so 0 fails on the 'a' instead of moving on to the
// first 'b'.
TEST_F(MaskSequential, StartPositionAndNoCallback) {
  Compiled c("{b+}");
  ASSERT_EQ(c.result, 0);
  EXPECT_EQ(vokmaskMatch("abb", c.nodes, 1, nullptr, nullptr, nullptr, 0), 2);
  EXPECT_EQ(vokmaskMatch("abb", c.nodes, 0, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(vokmaskMatch("abb", c.nodes, 3, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(vokmaskMatch("abb", c.nodes, 4, nullptr, nullptr, nullptr, 0), -1);
}

TEST_F(MaskSequential, ReportingEmptiesTheListOfMatches) {
  // This older record must vanish when the match reports its groups; otherwise it would be read
  // first below.
  vokmaskAddMatch(5, 1, 2, "", nullptr);
  Compiled c("{a}");
  ASSERT_EQ(c.result, 0);
  EXPECT_EQ(vokmaskMatch("a", c.nodes, 0, vokmaskAddMatch, nullptr, nullptr, 0), 1);
  signed char g = 0;
  int first = -1, length = -1;
  ASSERT_EQ(vokmaskNextMatch(&g, &first, &length), 1);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(first, 0);
  // The callback receives the inclusive indexes 0 and 0, and the list stores them as a length of
  // 1.
  EXPECT_EQ(length, 1);
  EXPECT_EQ(vokmaskNextMatch(nullptr, nullptr, nullptr), 0);
}

TEST_F(MaskSequential, GroupNumbersAboveOneHundredTwentySevenAreSignedBytes) {
  std::string p;
  for (int i = 0; i < 201; ++i)
    p += "{a}";
  Compiled c(p.c_str());
  ASSERT_EQ(c.result, 0);
  std::vector<Group> got;
  std::string text(201, 'a');
  EXPECT_EQ(vokmaskMatch(text.c_str(), c.nodes, 0, record, &got, nullptr, 0), 201);
  ASSERT_EQ(got.size(), 201u);
  EXPECT_EQ(got[127], Group(127, 127, 127));
  // The callback takes the number as a signed char, so group 200 arrives as 200 - 256 = -56. Group
  // 127 is the last to keep its value.
  EXPECT_EQ(got[200], Group(static_cast<signed char>(200), 200, 200));
}

TEST_F(MaskSequential, LongTextsDoNotExhaustTheStack) {
  std::string text(100000, 'x');
  Compiled c("{.*}");
  ASSERT_EQ(c.result, 0);
  std::vector<Group> got;
  EXPECT_EQ(vokmaskMatch(text.c_str(), c.nodes, 0, record, &got, nullptr, 0), 100000);
  EXPECT_EQ(got, (std::vector<Group>{{0, 0, 99999}}));
}

TEST_F(MaskSequential, ExponentialPatternsAreAnsweredInFull) {
  // Each 'a' may be taken by either branch: the tree of paths is 2^n, but a
  // state that failed once is not searched again.
  std::string text(2000, 'a');
  Compiled c("{(a|a)*}b");
  ASSERT_EQ(c.result, 0);
  // A text that ends too early is no match here, where the parallel matcher would call it a
  // beginning.
  EXPECT_EQ(vokmaskMatch(text.c_str(), c.nodes, 0, nullptr, nullptr, nullptr, 0), VOKMASK_NOMATCH);
  std::vector<Group> got;
  std::string withB = text + "b";
  EXPECT_EQ(vokmaskMatch(withB.c_str(), c.nodes, 0, record, &got, nullptr, 0), 2001);
  // The group ends at 1999, before the 'b' at index 2000.
  EXPECT_EQ(got, (std::vector<Group>{{0, 0, 1999}}));
}

} // namespace
