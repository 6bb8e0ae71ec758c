/*
 * Checks the result and completion that vokmaskMatch gives for patterns without '{' groups. The
 * table's rows go through matchOf, which compiles the pattern and runs it; the other tests call
 * the matcher directly to cover null arguments, a completion longer than its buffer, very large
 * patterns and very long texts. A result of 0 or more is the matched length, -4 (VOKMASK_PARTIAL)
 * says the text ended while the pattern could go on, and -1 (VOKMASK_NOMATCH) says there is no
 * match. The fixture resets the process-wide state around each test.
 */
#include "tests/controls/mask_fixture.h"

#include <string>

namespace {

using MaskParallel = MaskTest;

struct Row {
  const char* pattern;
  const char* text;
  int result;
  // Filled only when a single literal continuation lies ahead: "(a|b)c" on "a" expects "c", but
  // "a(b|c)" on "a" expects nothing, because two characters could follow.
  const char* completion;
  // Index where the match must begin; the result counts from there. For "b" on "ab", 1 gives 1,
  // and 2, the end of the text, is still tried and gives a beginning, while 3 and -1 give no
  // match.
  int start;
  int casei;
};

// The longest match wins, not the first alternative: "a|ab" on "abx" gives 2. A beginning that
// uses up the text outranks a shorter match, so "ab|abcd" on "abc" gives -4 rather than 2; but a
// match of the whole text outranks a possible continuation, so the same pattern on "ab" gives 2.
TEST_F(MaskParallel, ResultsAndCompletions) {
  const Row rows[] = {
      // beginnings, complete and longer texts, dead texts
      {"/d/d", "1", -4, "", 0, 0},
      {"/d/d", "12", 2, "", 0, 0},
      {"/d/d", "12x", 2, "", 0, 0},
      {"/d/d", "x", -1, "", 0, 0},
      {"/d/d", "", -4, "", 0, 0},
      {"/d+", "0", 1, "", 0, 0},
      {"/d+", "123", 3, "", 0, 0},
      {"[+/-]?/d+", "-5", 2, "", 0, 0},
      {"[+/-]?/d+", "+5", 2, "", 0, 0},
      // completion: one literal alternative ahead
      {"ab|abcd", "abc", -4, "d", 0, 0},
      {"ab|abcd", "ab", 2, "", 0, 0},
      {"a:b", "a", -4, ":b", 0, 0},
      {"/d/d:/d/d", "12", -4, ":", 0, 0},
      {"a(b|c)", "a", -4, "", 0, 0},
      {"a/d", "a", -4, "", 0, 0},
      {"(a|b)c", "a", -4, "c", 0, 0},
      {"a+", "", -4, "a", 0, 0},
      {"a*b|a", "aaa", -4, "", 0, 0},
      {"a|ab", "abx", 2, "", 0, 0},
      {"a)bc", "abc", 1, "", 0, 0},
      {"a??", "?", 1, "", 0, 0}, // a second '?' is a literal
      {"a??", "a?", 2, "", 0, 0},
      {"a*?", "aa?", 3, "", 0, 0},
      {"?", "?", 1, "", 0, 0},
      {"-", "-", 1, "", 0, 0},
      {"ab?c", "a", -4, "", 0, 0},
      {"a(bc)?d", "a", -4, "", 0, 0},
      {"a[b]c", "ab", -4, "c", 0, 0},
      // anchors and zero-width tests
      {"x$", "x", 1, "", 0, 0},
      {"x$", "x\n", 1, "", 0, 0},
      {"x$", "xy", -1, "", 0, 0},
      {"^", "", 0, "", 0, 0},
      {"^a", "ba", -1, "", 1, 0},
      {"^a", "\na", 1, "", 1, 0},
      {"/w+/b", "abc", 3, "", 0, 0},
      {"/w+/b", "abc def", 3, "", 0, 0},
      {"a/b", "ab", -1, "", 0, 0},
      {"a*", "", 0, "", 0, 0},
      {"a*", "aaab", 3, "", 0, 0},
      // sets
      {"[abc]", "b", 1, "", 0, 0},
      {"[abc]", "d", -1, "", 0, 0},
      {"[^abc]", "d", 1, "", 0, 0},
      {"[^abc]", "a", -1, "", 0, 0},
      {"[^abc]", "", -4, "", 0, 0},
      {"[a/-z]", "-", 1, "", 0, 0},
      {"[a/-z]", "m", -1, "", 0, 0},
      {"[a-z]", "m", 1, "", 0, 0},
      {"[z-a]", "m", -1, "", 0, 0},
      {"[a^b]", "^", -1, "", 0, 0},
      {"[]", "a", -1, "", 0, 0},
      {"[^]", "a", 1, "", 0, 0},
      {"[^]", "\n", 1, "", 0, 0},
      {"[/n]", "\n", 1, "", 0, 0},
      {"[/xff]", "x", 1, "", 0, 0},
      {"[\xe0-\xff]", "\xe9", 1, "", 0, 0},
      {"[\xe0-\xff]", "a", -1, "", 0, 0},
      // any character, numeric escapes, classes
      {".", "\n", -1, "", 0, 0},
      {".", "a", 1, "", 0, 0},
      {"/x41", "A", 1, "", 0, 0},
      {"/065", "A", 1, "", 0, 0},
      {"/o101", "A", 1, "", 0, 0},
      {"/D", "1", -1, "", 0, 0},
      {"/D", "a", 1, "", 0, 0},
      {"/D", "", -4, "", 0, 0},
      {"/l", "\xe9", -1, "", 0, 0},
      {"/L", "\xe9", 1, "", 0, 0},
      {"/s", "\xff", 1, "", 0, 0},
      {"/s", "\t", 1, "", 0, 0},
      {"/S", " ", -1, "", 0, 0},
      {"/w", "_", 1, "", 0, 0},
      {"/W", "_", -1, "", 0, 0},
      {"/W", "-", 1, "", 0, 0},
      // case folding
      {"ABC", "abc", 3, "", 0, 1},
      {"ABC", "abc", -1, "", 0, 0},
      {"[A-C]", "b", 1, "", 0, 1},
      {"[A-C]", "b", -1, "", 0, 0},
      {"[^A-C]", "b", -1, "", 0, 1},
      {"abc", "ABC", 3, "", 0, 1},
      {"AB", "a", -4, "B", 0, 1},
      // start position
      {"b", "ab", 1, "", 1, 0},
      {"b", "ab", -4, "b", 2, 0},
      {"b", "ab", -1, "", 3, 0},
      {"b", "ab", -1, "", -1, 0},
      // negation: the parallel matcher has no transition through it
      {"~a", "a", -1, "", 0, 0},
      {"b|~a", "b", 1, "", 0, 0},
  };
  for (const Row& r : rows) {
    Outcome o = matchOf(r.pattern, r.text, r.start, r.casei);
    EXPECT_EQ(o.result, r.result) << "'" << r.pattern << "' on '" << r.text << "' from " << r.start;
    // matchOf fills the buffer with 'z' beforehand, so an expected empty completion also proves
    // that the matcher wrote the terminator.
    EXPECT_EQ(o.completion, r.completion) << "'" << r.pattern << "' on '" << r.text << "'";
  }
}

TEST_F(MaskParallel, CompletionPlaceIsOptionalAndEmptiedFirst) {
  Compiled c("a:b");
  ASSERT_EQ(c.result, 0);
  EXPECT_EQ(vokmaskMatch("a", c.nodes, 0, nullptr, nullptr, nullptr, 0), VOKMASK_PARTIAL);
  // The old content must be gone even though a complete match has nothing to offer.
  char completion[VOKMASK_COMPLETION_SIZE] = "stale";
  EXPECT_EQ(vokmaskMatch("a:b", c.nodes, 0, nullptr, nullptr, completion, 0), 3);
  EXPECT_STREQ(completion, "");
  EXPECT_EQ(vokmaskMatch(nullptr, c.nodes, 0, nullptr, nullptr, completion, 0), VOKMASK_NOMATCH);
  EXPECT_EQ(vokmaskMatch("a", nullptr, 0, nullptr, nullptr, completion, 0), VOKMASK_NOMATCH);
}

// The lengths expected below need VOKMASK_COMPLETION_SIZE - 1 to lie between 167 and 249: two full
// pieces must leave some of the 500 'y' over, and the third piece must hold all that is left.
TEST_F(MaskParallel, LongCompletionIsCutToThePlace) {
  std::string pattern = "x" + std::string(500, 'y');
  Compiled c(pattern.c_str());
  ASSERT_EQ(c.result, 0);
  // The 16 extra bytes keep their '#' unless the matcher writes past the size it was promised.
  char completion[VOKMASK_COMPLETION_SIZE + 16];
  std::memset(completion, '#', sizeof completion);
  EXPECT_EQ(vokmaskMatch("x", c.nodes, 0, nullptr, nullptr, completion, 0), VOKMASK_PARTIAL);
  EXPECT_EQ(std::strlen(completion), static_cast<size_t>(VOKMASK_COMPLETION_SIZE - 1));
  EXPECT_EQ(completion[VOKMASK_COMPLETION_SIZE], '#'); // nothing written beyond the place
  // Appending the cut completion still leaves a valid beginning.
  std::string typed = "x" + std::string(completion);
  EXPECT_EQ(vokmaskMatch(typed.c_str(), c.nodes, 0, nullptr, nullptr, completion, 0),
            VOKMASK_PARTIAL);
  EXPECT_EQ(std::strlen(completion), static_cast<size_t>(VOKMASK_COMPLETION_SIZE - 1));
  typed += completion;
  EXPECT_EQ(vokmaskMatch(typed.c_str(), c.nodes, 0, nullptr, nullptr, completion, 0),
            VOKMASK_PARTIAL);
  EXPECT_EQ(std::strlen(completion), 500u - 2 * (VOKMASK_COMPLETION_SIZE - 1));
  typed += completion;
  EXPECT_EQ(vokmaskMatch(typed.c_str(), c.nodes, 0, nullptr, nullptr, completion, 0), 501);
}

TEST_F(MaskParallel, PatternsLargerThanTheFixedListsMatch) {
  // 1500 alternatives are live at once.
  std::string pattern;
  for (int i = 0; i < 1500; ++i)
    pattern += (i ? "|" : "") + std::string("a") + std::to_string(i);
  Compiled c(pattern.c_str());
  ASSERT_EQ(c.result, 0);
  // Makes sure the compiled pattern is really large, otherwise the matches below would prove
  // little.
  ASSERT_GT(c.nodes[0].alt, 1000);
  EXPECT_EQ(vokmaskMatch("a1499", c.nodes, 0, nullptr, nullptr, nullptr, 0), 5);
  // "a14" is an alternative itself and also begins "a140" to "a149"; the complete match is
  // reported, not the beginning.
  EXPECT_EQ(vokmaskMatch("a14", c.nodes, 0, nullptr, nullptr, nullptr, 0), 3);
  EXPECT_EQ(vokmaskMatch("a", c.nodes, 0, nullptr, nullptr, nullptr, 0), VOKMASK_PARTIAL);
  EXPECT_EQ(vokmaskMatch("b", c.nodes, 0, nullptr, nullptr, nullptr, 0), VOKMASK_NOMATCH);
}

// The run of 'a' can be split between "a" and "aa", or among the nested stars, in a huge number of
// ways. No time is measured: a matcher that tried each split would simply not finish.
TEST_F(MaskParallel, LongTextsRunInLinearTime) {
  std::string text(200000, 'a');
  Compiled c("(a|aa)*b|(a*)*c");
  ASSERT_EQ(c.result, 0);
  EXPECT_EQ(vokmaskMatch(text.c_str(), c.nodes, 0, nullptr, nullptr, nullptr, 0), VOKMASK_PARTIAL);
  text += "c";
  EXPECT_EQ(vokmaskMatch(text.c_str(), c.nodes, 0, nullptr, nullptr, nullptr, 0), 200001);
}

} // namespace
