// On long texts the parallel matcher remembers its steps; every result and
// completion must be the ones of the plain step-by-step run.
#include "tests/controls/mask_fixture.h"

#include "controls/mask/mask_internal.h"

#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The switch is a global that the tests turn off and on; it is set back here so that a failed
// assertion cannot leave it off for later tests.
struct MaskStepCache : MaskTest {
  void TearDown() override {
    vokmaskRememberSteps = true;
    MaskTest::TearDown();
  }
};

// Builds a pattern of one to four factors, each an atom or a bracketed pattern. Recursion stops at
// depth 3, and a factor gets at most one repeat sign, because a second one such as "a**" does not
// compile.
std::string randomPattern(std::mt19937& rng, int depth) {
  static const char* atoms[] = {"a",  "b",  " ", "/n", "[ab]", "[^a]", ".",     "/w", "/W",
                                "/b", "/d", "^", "$",  "/s",   "A",    "[A-B]", "1"};
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string out;
  int factors = 1 + pick(4);
  for (int i = 0; i < factors; ++i) {
    std::string f = depth < 3 && pick(4) == 0 ? "(" + randomPattern(rng, depth + 1) + ")"
                                              : atoms[pick(sizeof atoms / sizeof *atoms)];
    switch (pick(5)) {
    case 0: f += "*"; break;
    case 1: f += "+"; break;
    case 2: f += "?"; break;
    default: break;
    }
    out += f;
  }
  if (depth < 3 && pick(4) == 0) out += "|" + randomPattern(rng, depth + 1);
  return out;
}

// Runs the same compiled pattern twice on the same text, with remembered steps off and then on.
// The fixed seed makes a failing pattern come up again on the next run.
TEST_F(MaskStepCache, SameResultsAsTheStepByStepRun) {
  std::mt19937 rng(77);
  int longMatches = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string pattern = randomPattern(rng, 0);
    Compiled c(pattern.c_str());
    ASSERT_EQ(c.result, 0) << pattern;
    for (int t = 0; t < 4; ++t) {
      std::string text;
      // 64 to 263 characters, so a start of 0 to 2 always lies inside the text.
      int n = 64 + static_cast<int>(rng() % 200);
      for (int i = 0; i < n; ++i)
        text += "aab b\nA1"[rng() % 8];
      int start = static_cast<int>(rng() % 3);
      int casei = static_cast<int>(rng() % 2);
      char plain[VOKMASK_COMPLETION_SIZE], cached[VOKMASK_COMPLETION_SIZE];
      vokmaskRememberSteps = false;
      int r1 = vokmaskMatch(text.c_str(), c.nodes, start, nullptr, nullptr, plain, casei);
      vokmaskRememberSteps = true;
      int r2 = vokmaskMatch(text.c_str(), c.nodes, start, nullptr, nullptr, cached, casei);
      ASSERT_EQ(r1, r2) << pattern << " on '" << text << "' from " << start << " casei " << casei;
      ASSERT_STREQ(plain, cached) << pattern;
      if (r1 >= 64) ++longMatches;
    }
  }
  // Guards against a run in which the patterns fail early and the comparison proves little.
  EXPECT_GT(longMatches, 50); // the remembered steps were used over long stretches
}

// After each letter the matcher must know which of the last eight were an 'a', up to 2^8 = 256
// combinations, and random letters visit many of them.
TEST_F(MaskStepCache, ManyStatesFallBackToStepByStep) {
  // The n-th character from the end is an 'a': 2^n states.
  std::string pattern = "(a|b)*a(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)c";
  Compiled c(pattern.c_str());
  ASSERT_EQ(c.result, 0);
  std::mt19937 rng(5);
  for (int t = 0; t < 20; ++t) {
    std::string text;
    for (int i = 0; i < 500; ++i)
      text += "ab"[rng() % 2];
    std::string withEnd = text + "c";
    // Without the 'c' the text ends inside the pattern; with it the match is decided. Both
    // outcomes must agree.
    for (const std::string* s : {&text, &withEnd}) {
      vokmaskRememberSteps = false;
      int r1 = vokmaskMatch(s->c_str(), c.nodes, 0, nullptr, nullptr, nullptr, 0);
      vokmaskRememberSteps = true;
      int r2 = vokmaskMatch(s->c_str(), c.nodes, 0, nullptr, nullptr, nullptr, 0);
      EXPECT_EQ(r1, r2);
    }
    // An independent check of the result: the 'c' is the last of 501 characters, seven free
    // letters precede it, and the required 'a' sits before those, at index 501 - 9 = 492.
    bool eighthFromEndIsA = withEnd[withEnd.size() - 9] == 'a';
    EXPECT_EQ(vokmaskMatch(withEnd.c_str(), c.nodes, 0, nullptr, nullptr, nullptr, 0),
              eighthFromEndIsA ? 501 : -1);
  }
}

// Reading moves the list's position forward, so each search's records have to be fetched before
// the next reset discards them.
std::vector<std::tuple<int, int, int>> drain() {
  std::vector<std::tuple<int, int, int>> out;
  signed char g;
  int first, length;
  while (vokmaskNextMatch(&g, &first, &length))
    out.emplace_back(g, first, length);
  return out;
}

TEST_F(MaskStepCache, SearchesShareTheirStepsWithoutChangingResults) {
  std::mt19937 rng(991);
  for (int round = 0; round < 600; ++round) {
    // The comparison picks the character: '@' in one case of three, otherwise '%'. The next line
    // replaces a third of the patterns by ones without a prefix, so all three search modes are
    // compared.
    std::string pattern = "%@"[rng() % 3 == 0] + randomPattern(rng, 0);
    if (rng() % 3 == 0) pattern = randomPattern(rng, 0);
    std::string text;
    // Texts may be empty or shorter than the start position here, so those paths are compared too.
    int n = static_cast<int>(rng() % 300);
    for (int i = 0; i < n; ++i)
      text += "aab b\nA1"[rng() % 8];
    int start = static_cast<int>(rng() % 4);
    int casei = static_cast<int>(rng() % 2);
    int found1 = -9, found2 = -9;
    vokmaskResetState();
    vokmaskRememberSteps = false;
    int r1 = vokmaskSearch(&found1, text.c_str(), pattern.c_str(), start, nullptr, nullptr, nullptr,
                           casei);
    auto list1 = drain();
    // The second search must not reuse the pattern compiled by the first or see its records; both
    // begin from the same state.
    vokmaskResetState();
    vokmaskRememberSteps = true;
    int r2 = vokmaskSearch(&found2, text.c_str(), pattern.c_str(), start, nullptr, nullptr, nullptr,
                           casei);
    auto list2 = drain();
    ASSERT_EQ(r1, r2) << pattern << " in '" << text << "'";
    // Both variables begin at -9, so the comparison also holds if neither search sets a position.
    ASSERT_EQ(found1, found2) << pattern;
    ASSERT_EQ(list1, list2) << pattern;
  }
}

} // namespace
