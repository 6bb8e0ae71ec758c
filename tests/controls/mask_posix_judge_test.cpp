// The parallel matcher's longest match checked against the C library's
// POSIX extended regular expressions (leftmost-longest), an independent
// implementation, on random patterns and texts drawn from a fixed seed.
#include "tests/controls/mask_fixture.h"

#include <regex.h>

#include <random>
#include <string>

namespace {

using MaskPosixJudge = MaskTest;

// Random pattern in the syntax both languages share for these operators.
std::string randomPattern(std::mt19937& rng, int depth) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string out;
  int factors = 1 + pick(3);
  for (int i = 0; i < factors; ++i) {
    std::string f;
    int kind = depth > 2 ? pick(3) : pick(6);
    switch (kind) {
    case 0: f = std::string(1, "abc"[pick(3)]); break;
    case 1: f = pick(2) ? "[ab]" : "[^a]"; break;
    case 2: f = "."; break;
    default: f = "(" + randomPattern(rng, depth + 1) + ")"; break;
    }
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

TEST_F(MaskPosixJudge, LongestMatchAgreesWithPosixRegex) {
  std::mt19937 rng(20261215);
  int compared = 0, partial = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string pattern = randomPattern(rng, 0);
    Compiled ours(pattern.c_str());
    ASSERT_EQ(ours.result, 0) << pattern;
    regex_t re;
    std::string anchored = "^(" + pattern + ")";
    ASSERT_EQ(regcomp(&re, anchored.c_str(), REG_EXTENDED), 0) << anchored;
    for (int t = 0; t < 8; ++t) {
      std::string text;
      int n = static_cast<int>(rng() % 7);
      for (int i = 0; i < n; ++i)
        text += "abc"[rng() % 3];
      regmatch_t m[1];
      bool matched = regexec(&re, text.c_str(), 1, m, 0) == 0;
      int r = vokmaskMatch(text.c_str(), ours.nodes, 0, nullptr, nullptr, nullptr, 0);
      if (r >= 0) {
        EXPECT_TRUE(matched) << pattern << " on '" << text << "'";
        if (matched) {
          EXPECT_EQ(r, m[0].rm_eo) << pattern << " on '" << text << "'";
        }
      } else if (r == VOKMASK_NOMATCH) {
        EXPECT_FALSE(matched) << pattern << " on '" << text << "'";
      } else {
        // The text ended while the pattern could go on: it is not matched whole.
        EXPECT_EQ(r, VOKMASK_PARTIAL);
        EXPECT_TRUE(!matched || m[0].rm_eo < static_cast<regoff_t>(text.size()))
            << pattern << " on '" << text << "'";
        ++partial;
      }
      ++compared;
    }
    regfree(&re);
  }
  EXPECT_EQ(compared, 24000);
  EXPECT_GT(partial, 100); // the table reached every kind of result
}

} // namespace
