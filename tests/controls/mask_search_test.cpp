#include "tests/controls/mask_fixture.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

using MaskSearch = MaskTest;
using Record = std::tuple<int, int, int>;

std::vector<Record> readMatches() {
  std::vector<Record> out;
  signed char g;
  int first, length;
  while (vokmaskNextMatch(&g, &first, &length))
    out.emplace_back(g, first, length);
  return out;
}

struct Row {
  const char* pattern;
  const char* text;
  int start;
  int result;
  int found;
  std::vector<Record> records;
};

TEST_F(MaskSearch, ModesResultsAndRecords) {
  const Row rows[] = {
      {"%a", "banana", 0, 1, 1, {{0, 1, 1}, {0, 3, 1}, {0, 5, 1}}},
      {"@a", "banana", 0, -1, 0, {}},
      {"@b", "banana", 0, 1, 0, {}},
      {"@an", "banana", 1, 2, 1, {}},
      {"an", "banana", 0, 2, 1, {{0, 1, 2}}},
      {"an", "banana", 2, 2, 3, {{0, 3, 2}}},
      {"%an", "banana", 0, 2, 1, {{0, 1, 2}}}, // goes on one past each match
      {"%x", "abc", 0, -1, 0, {}},
      {"x", "abc", 0, -1, 0, {}},
      {"%/d+", "a12b345", 0, 2, 1, {{0, 1, 2}, {0, 4, 3}}},
      {"%x*", "ab", 0, 0, 0, {{0, 0, 0}, {0, 1, 0}}},
      {"{a}", "banana", 0, 1, 1, {}},    // patterns with groups add no record
      {"/d/d", "a1", 0, -1, 0, {}},      // a beginning is no match
      {"@/d/d", "1", 0, -4, 0, {}},      // except in anchored mode
      {"a", "banana", 6, -1, 6, {}},     // start at the end
      {"a", "banana", 100, -1, 100, {}}, // start past the end
      {"%a", "banana", 100, -1, 100, {}},
      {"@a", "banana", 100, -1, 100, {}},
      {"a*", "banana", 6, 0, 6, {{0, 6, 0}}}, // the first attempt is made at the end
      {"a", "banana", -3, -1, -3, {}},
  };
  for (const Row& r : rows) {
    vokmaskResetState();
    int found = -99;
    int result = vokmaskSearch(&found, r.text, r.pattern, r.start, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(result, r.result) << "'" << r.pattern << "' in '" << r.text << "' from " << r.start;
    EXPECT_EQ(found, r.found) << "'" << r.pattern << "' in '" << r.text << "' from " << r.start;
    EXPECT_EQ(readMatches(), r.records) << "'" << r.pattern << "' in '" << r.text << "'";
  }
}

TEST_F(MaskSearch, CompileErrorsAreReturned) {
  int found = -99;
  EXPECT_EQ(vokmaskSearch(&found, "abc", "%(", 0, nullptr, nullptr, nullptr, 0), VOKMASK_SYNTAX);
  EXPECT_EQ(vokmaskSearch(&found, "abc", "", 0, nullptr, nullptr, nullptr, 0), VOKMASK_SYNTAX);
  EXPECT_EQ(vokmaskSearch(&found, "abc", "@", 0, nullptr, nullptr, nullptr, 0), VOKMASK_SYNTAX);
  EXPECT_EQ(vokmaskSearch(&found, "abc", nullptr, 0, nullptr, nullptr, nullptr, 0), VOKMASK_SYNTAX);
  // A failed search leaves searching possible.
  EXPECT_EQ(vokmaskSearch(&found, "abc", "b", 0, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(found, 1);
}

TEST_F(MaskSearch, CompletionAndCaseReachTheMatcher) {
  int found;
  char completion[VOKMASK_COMPLETION_SIZE];
  EXPECT_EQ(vokmaskSearch(&found, "A", "@a:b", 0, nullptr, nullptr, completion, 1),
            VOKMASK_PARTIAL);
  EXPECT_STREQ(completion, ":b");
  EXPECT_EQ(vokmaskSearch(&found, "xABC", "abc", 0, nullptr, nullptr, nullptr, 1), 3);
  EXPECT_EQ(found, 1);
}

TEST_F(MaskSearch, SamePatternTextIsCompiledOnce) {
  // The cached compilation is used even after the table changed; another
  // text is compiled afresh and replaces the cache.
  int found;
  EXPECT_EQ(vokmaskSearch(&found, "a1", "a/d", 0, nullptr, nullptr, nullptr, 0), 2);
  ASSERT_EQ(vokmaskSetMetachar(9, '\\'), 1);
  EXPECT_EQ(vokmaskSearch(&found, "a1", "a/d", 0, nullptr, nullptr, nullptr, 0), 2);
  EXPECT_EQ(vokmaskSearch(&found, "a1", "%a/d", 0, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(vokmaskSearch(&found, "a/d", "a/d", 0, nullptr, nullptr, nullptr, 0), 3);
}

TEST_F(MaskSearch, LongPatternsAreNotCached) {
  std::string p = "a/d" + std::string(300, 'x');
  std::string text = "a1" + std::string(300, 'x');
  int found;
  EXPECT_EQ(vokmaskSearch(&found, text.c_str(), p.c_str(), 0, nullptr, nullptr, nullptr, 0), 302);
  ASSERT_EQ(vokmaskSetMetachar(9, '\\'), 1);
  EXPECT_EQ(vokmaskSearch(&found, text.c_str(), p.c_str(), 0, nullptr, nullptr, nullptr, 0), -1);
}

struct Nested {
  int inner = -99;
  int innerFound = -99;
};

int nestedSearch(signed char, int first, int, const char* text, void* data) {
  Nested* n = static_cast<Nested*>(data);
  n->inner = vokmaskSearch(&n->innerFound, text, "c/d", first, nullptr, nullptr, nullptr, 0);
  return 0;
}

TEST_F(MaskSearch, NestedSearchDoesNotReplaceTheCache) {
  Nested n;
  int found;
  EXPECT_EQ(vokmaskSearch(&found, "xb1c2", "{b/d}", 0, nestedSearch, &n, nullptr, 0), 2);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(n.inner, 2);
  EXPECT_EQ(n.innerFound, 3);
  // The outer pattern is still the cached one: a table change does not reach it.
  ASSERT_EQ(vokmaskSetMetachar(9, '\\'), 1);
  EXPECT_EQ(vokmaskSearch(&found, "xb1c2", "{b/d}", 0, nullptr, nullptr, nullptr, 0), 2);
  EXPECT_EQ(vokmaskSearch(&found, "xc1", "c/d", 0, nullptr, nullptr, nullptr, 0), -1);
}

TEST_F(MaskSearch, ListOfMatchesGrowsAndIsReadInOrder) {
  for (int i = 0; i < 100000; ++i)
    ASSERT_EQ(vokmaskAddMatch(static_cast<signed char>(i), i, i + (i % 7), "", nullptr), 0);
  int n = 0;
  signed char g;
  int first, length;
  bool inOrder = true;
  while (vokmaskNextMatch(&g, &first, &length)) {
    inOrder = inOrder && g == static_cast<signed char>(n) && first == n && length == n % 7 + 1;
    ++n;
  }
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(n, 100000);
  EXPECT_EQ(vokmaskNextMatch(&g, &first, &length), 0);
  // Records added later are read on from where reading stopped.
  vokmaskAddMatch(1, 4, 5, "", nullptr);
  EXPECT_EQ(readMatches(), (std::vector<Record>{{1, 4, 2}}));
}

TEST_F(MaskSearch, EmptyingTheListStartsReadingAgain) {
  vokmaskAddMatch(0, 0, 0, "", nullptr);
  vokmaskAddMatch(0, 1, 1, "", nullptr);
  vokmaskAddMatch(0, 2, 2, "", nullptr);
  EXPECT_EQ(readMatches().size(), 3u);
  Compiled c("{a}");
  ASSERT_EQ(c.result, 0);
  EXPECT_EQ(vokmaskMatch("a", c.nodes, 0, vokmaskAddMatch, nullptr, nullptr, 0), 1);
  EXPECT_EQ(readMatches(), (std::vector<Record>{{0, 0, 1}}));
}

TEST_F(MaskSearch, AddMatchCollectsTheGroupsOfASearch) {
  int found;
  vokmaskAddMatch(9, 0, 0, "", nullptr); // emptied by the group report
  EXPECT_EQ(
      vokmaskSearch(&found, "x12-345y", "{/d+}-{/d+}", 0, vokmaskAddMatch, nullptr, nullptr, 0), 6);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(readMatches(), (std::vector<Record>{{0, 1, 2}, {1, 4, 3}}));
}

TEST_F(MaskSearch, SearchBeyondItsWorkBudgetReportsNoMatch) {
  // Every attempt runs to the end of the text through more states than the
  // remembered steps hold, and fails there: quadratic work, cut off by the
  // search's budget before the one match at the last position.
  std::string text;
  for (int i = 0; i < 20000; ++i)
    text += "ab"[(i * 7 + i / 3) % 2];
  text += "x";
  const char* pattern = "(a|b)*a(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)c|x";
  int found = -9;
  EXPECT_EQ(vokmaskSearch(&found, text.c_str(), pattern, 0, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(found, 0);
  // Within the budget the same search finds it.
  std::string shortText = text.substr(text.size() - 200);
  EXPECT_EQ(vokmaskSearch(&found, shortText.c_str(), pattern, 0, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(found, 199);
}

TEST_F(MaskSearch, ResetClearsListAndCache) {
  int found;
  vokmaskSearch(&found, "aaa", "%a", 0, nullptr, nullptr, nullptr, 0);
  vokmaskResetState();
  EXPECT_EQ(vokmaskNextMatch(nullptr, nullptr, nullptr), 0);
}

} // namespace
