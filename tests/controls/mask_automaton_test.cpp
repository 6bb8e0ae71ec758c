// The remembered automaton and the search's skipping of positions must give
// exactly what the plain step-by-step run gives: results, completions,
// found positions, records and group reports, over random patterns and
// texts, on patterns met again and on patterns that push the automaton out
// of its memory.
#include "tests/controls/mask_fixture.h"

#include "controls/mask/mask_internal.h"

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct MaskAutomaton : MaskTest {
  void TearDown() override {
    vokmaskRememberSteps = true;
    vokmaskWideCompare = true;
    vokmaskShuffleSteps = 2;
    MaskTest::TearDown();
  }
};

using Rng = std::mt19937;

int pick(Rng& rng, int n) {
  return static_cast<int>(rng() % static_cast<unsigned>(n));
}

// A random pattern over the whole language: literals of both cases, high
// bytes, escapes and numeric escapes, sets with ranges and negation,
// classes, anchors, postfixes, alternation, groups when asked for, and
// negation.
std::string randomPattern(Rng& rng, int depth, bool groups) {
  static const char* atoms[] = {
      "a",    "b",     "B",     "1",     " ",     "/n",     "\xE9", ".",    "/w",   "/W",
      "/d",   "/D",    "/s",    "/S",    "/b",    "/l",     "/L",   "^",    "$",    "[ab]",
      "[^a]", "[a-c]", "[A-Z]", "[^ ]",  "[/-b]", "[1-9a]", "[]",   "[^]",  "/x41", "/097",
      "/.",   "?",     "-",     "[a^b]", "~a",    "ab",     "Ab1",  "[/n]", "/t",   ":",
  };
  std::string out;
  int factors = 1 + pick(rng, 4);
  for (int i = 0; i < factors; ++i) {
    std::string f;
    int k = pick(rng, 10);
    if (depth < 3 && k == 0)
      f = "(" + randomPattern(rng, depth + 1, groups) + ")";
    else if (depth < 3 && groups && k == 1)
      f = "{" + randomPattern(rng, depth + 1, groups) + "}";
    else
      f = atoms[pick(rng, sizeof atoms / sizeof *atoms)];
    switch (pick(rng, 6)) {
    case 0: f += "*"; break;
    case 1: f += "+"; break;
    case 2: f += "?"; break;
    default: break;
    }
    out += f;
  }
  if (depth < 3 && pick(rng, 4) == 0) out += "|" + randomPattern(rng, depth + 1, groups);
  return out;
}

std::string randomText(Rng& rng, int maxLength) {
  static const char alphabet[] = "aabbAB1 9:\n-\xE9\xFF_.";
  std::string t;
  int n = pick(rng, maxLength + 1);
  for (int i = 0; i < n; ++i)
    t += alphabet[pick(rng, sizeof alphabet - 1)];
  return t;
}

struct MatchOutcome {
  int result;
  std::string completion;
};

MatchOutcome matchWith(bool remember, const char* text, const VokMaskNode* nodes, int start,
                       int casei) {
  vokmaskRememberSteps = remember;
  char completion[VOKMASK_COMPLETION_SIZE];
  std::memset(completion, 'z', sizeof completion);
  completion[VOKMASK_COMPLETION_SIZE - 1] = '\0';
  int r = vokmaskMatch(text, nodes, start, nullptr, nullptr, completion, casei);
  vokmaskRememberSteps = true;
  return {r, completion};
}

TEST_F(MaskAutomaton, MatchesAgreeWithTheStepByStepRun) {
  Rng rng(2024);
  int compiled = 0, matched = 0, partial = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string pattern = randomPattern(rng, 0, false);
    Compiled c(pattern.c_str());
    ASSERT_TRUE(c.result == 0 || c.result == -3) << pattern;
    if (c.result != 0) continue;
    ++compiled;
    // Several texts per pattern, so later ones run on remembered steps.
    for (int t = 0; t < 6; ++t) {
      std::string text = randomText(rng, t < 3 ? 12 : 120);
      int start = pick(rng, 4);
      int casei = pick(rng, 2);
      MatchOutcome plain = matchWith(false, text.c_str(), c.nodes, start, casei);
      MatchOutcome fast = matchWith(true, text.c_str(), c.nodes, start, casei);
      ASSERT_EQ(plain.result, fast.result)
          << pattern << " on '" << text << "' from " << start << " casei " << casei;
      ASSERT_EQ(plain.completion, fast.completion) << pattern << " on '" << text << "'";
      if (plain.result >= 0) ++matched;
      if (plain.result == VOKMASK_PARTIAL) ++partial;
    }
  }
  // The generator reaches every kind of answer.
  EXPECT_GT(compiled, 2000);
  EXPECT_GT(matched, 1000);
  EXPECT_GT(partial, 300);
}

TEST_F(MaskAutomaton, ManyPatternsInTurnAndReusedArrays) {
  // More patterns than the cache remembers, taken in turn, each compiled
  // anew (a freed array is often handed out again for the next pattern).
  Rng rng(31);
  std::vector<std::string> patterns;
  while (patterns.size() < 20) {
    std::string p = randomPattern(rng, 0, false);
    Compiled c(p.c_str());
    if (c.result == 0) patterns.push_back(p);
  }
  for (int round = 0; round < 400; ++round) {
    const std::string& pattern = patterns[static_cast<size_t>(pick(rng, 20))];
    Compiled c(pattern.c_str());
    std::string text = randomText(rng, 40);
    int casei = pick(rng, 2);
    MatchOutcome plain = matchWith(false, text.c_str(), c.nodes, 0, casei);
    MatchOutcome fast = matchWith(true, text.c_str(), c.nodes, 0, casei);
    ASSERT_EQ(plain.result, fast.result) << pattern << " on '" << text << "'";
    ASSERT_EQ(plain.completion, fast.completion) << pattern;
  }
}

TEST_F(MaskAutomaton, AutomatonOutOfMemoryGoesOnStepByStep) {
  // The 13th character from the end is an 'a': 2^13 states, beyond what one
  // automaton holds, on every match.
  std::string pattern = "(a|b)*a";
  for (int i = 0; i < 12; ++i)
    pattern += "(a|b)";
  Compiled c(pattern.c_str());
  ASSERT_EQ(c.result, 0);
  Rng rng(8);
  for (int t = 0; t < 6; ++t) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
      text += "ab"[rng() % 2];
    for (int cut : {20000, 19999, 12345}) {
      std::string s = text.substr(0, static_cast<size_t>(cut));
      MatchOutcome plain = matchWith(false, s.c_str(), c.nodes, 0, 0);
      MatchOutcome fast = matchWith(true, s.c_str(), c.nodes, 0, 0);
      ASSERT_EQ(plain.result, fast.result);
      ASSERT_EQ(plain.completion, fast.completion);
      // The loop is alive at the end of the text: the whole text or -4.
      EXPECT_EQ(fast.result, s[static_cast<size_t>(cut - 13)] == 'a' ? cut : -4);
    }
  }
}

TEST_F(MaskAutomaton, StatesBeyondThePairsGoOnOneStepAtATime) {
  // Nine letters, each its own class, and an 'a' ten places from the end:
  // over a thousand states, more than the two-steps-at-once words are kept
  // for; the answers stay those of the step-by-step run before and after.
  std::string pattern = "(a|b|c|d|e|f|g|h|i)*a";
  for (int i = 0; i < 10; ++i)
    pattern += "(a|b|c|d|e|f|g|h|i)";
  Compiled c(pattern.c_str());
  ASSERT_EQ(c.result, 0);
  Rng rng(12);
  for (int t = 0; t < 40; ++t) {
    std::string text;
    const int n = 200 + pick(rng, 3000);
    for (int i = 0; i < n; ++i)
      text += "abcdefghi"[pick(rng, 9)];
    MatchOutcome plain = matchWith(false, text.c_str(), c.nodes, 0, 0);
    MatchOutcome fast = matchWith(true, text.c_str(), c.nodes, 0, 0);
    ASSERT_EQ(plain.result, fast.result) << t;
    ASSERT_EQ(plain.completion, fast.completion) << t;
  }
}

TEST_F(MaskAutomaton, PairsKeptWhileTheStatesGrow) {
  // An 'a' k + 1 places from the end: 2^(k+1) states over a few classes, so
  // the two-steps-at-once columns are laid out again for each larger room
  // of states, in the middle of matches; every answer stays the plain run's.
  for (int k = 3; k <= 6; ++k) {
    std::string pattern = "(a|b)*a";
    for (int i = 0; i < k; ++i)
      pattern += "(a|b)";
    Compiled c(pattern.c_str());
    ASSERT_EQ(c.result, 0);
    Rng rng(static_cast<unsigned>(k));
    for (int t = 0; t < 30; ++t) {
      std::string text;
      const int n = 1 + pick(rng, 600);
      for (int i = 0; i < n; ++i)
        text += "ab"[pick(rng, 2)];
      // Now and then a byte no state takes, so that some matches end early.
      if (t % 3 == 0) text[static_cast<size_t>(pick(rng, n))] = 'c';
      MatchOutcome plain = matchWith(false, text.c_str(), c.nodes, 0, 0);
      MatchOutcome fast = matchWith(true, text.c_str(), c.nodes, 0, 0);
      ASSERT_EQ(plain.result, fast.result) << pattern << " on '" << text << "'";
      ASSERT_EQ(plain.completion, fast.completion) << pattern << " on '" << text << "'";
    }
  }
}

// What a search leaves: result, found position, records and the groups
// reported to the callback.
using Report = std::tuple<int, int, int>;
struct SearchOutcome {
  int result;
  int found;
  std::string completion;
  std::vector<Report> records;
  std::vector<Report> groups;
};

int recordGroup(signed char group, int first, int last, const char*, void* data) {
  static_cast<std::vector<Report>*>(data)->emplace_back(group, first, last);
  return 0;
}

SearchOutcome searchWith(bool remember, const std::string& text, const std::string& pattern,
                         int start, bool withCompletion, int casei) {
  vokmaskResetState();
  vokmaskRememberSteps = remember;
  SearchOutcome o;
  char completion[VOKMASK_COMPLETION_SIZE] = "untouched";
  o.found = -99;
  o.result = vokmaskSearch(&o.found, text.c_str(), pattern.c_str(), start, recordGroup, &o.groups,
                           withCompletion ? completion : nullptr, casei);
  o.completion = completion;
  signed char g;
  int first, length;
  while (vokmaskNextMatch(&g, &first, &length))
    o.records.emplace_back(g, first, length);
  vokmaskRememberSteps = true;
  return o;
}

TEST_F(MaskAutomaton, SearchesAgreeWithTheStepByStepRun) {
  Rng rng(4711);
  int found = 0;
  for (int round = 0; round < 2500; ++round) {
    bool groups = pick(rng, 3) == 0;
    std::string pattern = randomPattern(rng, 0, groups);
    static const char* modes[] = {"", "", "%", "@"};
    pattern = modes[pick(rng, 4)] + pattern;
    std::string text = randomText(rng, 80);
    int start = pick(rng, 5);
    bool withCompletion = pick(rng, 4) == 0;
    int casei = pick(rng, 2);
    SearchOutcome plain = searchWith(false, text, pattern, start, withCompletion, casei);
    SearchOutcome fast = searchWith(true, text, pattern, start, withCompletion, casei);
    ASSERT_EQ(plain.result, fast.result) << pattern << " in '" << text << "' from " << start;
    ASSERT_EQ(plain.found, fast.found) << pattern << " in '" << text << "'";
    ASSERT_EQ(plain.completion, fast.completion) << pattern << " in '" << text << "'";
    ASSERT_EQ(plain.records, fast.records) << pattern << " in '" << text << "'";
    ASSERT_EQ(plain.groups, fast.groups) << pattern << " in '" << text << "'";
    if (plain.result >= 0) ++found;
  }
  EXPECT_GT(found, 800);
}

TEST_F(MaskAutomaton, SearchSkipsOnlyWhereNoMatchCanStart) {
  // Patterns whose matches start with a few byte ranges, with a required
  // literal, with a literal at a fixed distance from the start (found
  // directly, or a letter in both cases with casei, past a word boundary
  // or a set), or anywhere, over texts long enough for the sixteen-byte scan.
  const char* patterns[] = {"%/d/d//(0[1-9]|1[0-2])",
                            "[A-Z][a-z]+/d+",
                            "%/d/d:/d/d",
                            "%/d:",
                            "%[a-c]/dA",
                            "%/w/b:",
                            "%[^ ]/b/b//",
                            "%(ab|c)x",
                            "%a*:",
                            "%[a-c_]/w*",
                            "%x*",
                            "%/b/w",
                            "%~a",
                            "ABC",
                            "%[^a-z]b"};
  Rng rng(99);
  for (const char* pattern : patterns)
    for (int round = 0; round < 60; ++round) {
      std::string text;
      int n = pick(rng, 300);
      for (int i = 0; i < n; ++i)
        text += "ab cABC12/0:_x\n\xE9"[pick(rng, 16)];
      int casei = pick(rng, 2);
      SearchOutcome plain = searchWith(false, text, pattern, 0, false, casei);
      SearchOutcome fast = searchWith(true, text, pattern, 0, false, casei);
      ASSERT_EQ(plain.result, fast.result) << pattern << " in '" << text << "'";
      ASSERT_EQ(plain.found, fast.found) << pattern;
      ASSERT_EQ(plain.records, fast.records) << pattern;
    }
}

// Long runs of the bytes a state stays on, and of chains of steps, with the
// byte that ends them anywhere in the sixteen-byte blocks: matches and
// searches give what the step-by-step run gives. Sets of one to five
// ranges, high bytes, both cases.
TEST_F(MaskAutomaton, LongRunsAgreeWithTheStepByStepRun) {
  struct Case {
    const char* pattern;
    const char* alphabet; // mostly what the loop takes, then the others
  } cases[] = {
      {"[a-c]+", "abcabcabcAd\n"},
      {"/w+x", "aZ09_q_x- \xE9"},
      {"[0-9A-Fa-f]*;", "09afAF7c;g"},
      {"[^ ]+ ", "xyz\xE9\xFF"
                 "1  "},
      {"[\xE0-\xFF]+a", "\xE0\xF5\xFF"
                        "a\xDF"},
      {"[a-eg-ik-mo-qs-u]*z", "abcghiklmopqstuz"},
      {"[a-z\xC0-\xDF_0-9]*.", "az_09\xC0\xDF"
                               "-A"},
      {"(cat|dog|bird)+", "catdogbird"},
      {"[+/-]?/d+(./d+)?", "-0123456789.."},
      {"/d/d//(0[1-9]|1[0-2])///d/d/d/d", "0123456789//"},
      {"(a|b)*c(d|e)", "ababcdce"},
  };
  Rng rng(57);
  for (const Case& k : cases) {
    Compiled c(k.pattern);
    ASSERT_EQ(c.result, 0) << k.pattern;
    const std::string alphabet = k.alphabet;
    for (int round = 0; round < 150; ++round) {
      std::string text;
      const int n = pick(rng, 200);
      // Runs of the loop's own bytes (the first part of the alphabet), each
      // ended by any byte of the alphabet.
      const size_t own = std::max<size_t>(1, alphabet.size() * 3 / 4);
      while (static_cast<int>(text.size()) < n) {
        const int run = pick(rng, 48);
        for (int i = 0; i < run; ++i)
          text += alphabet[static_cast<size_t>(pick(rng, static_cast<int>(own)))];
        text += alphabet[static_cast<size_t>(pick(rng, static_cast<int>(alphabet.size())))];
      }
      for (int start : {0, 1, 5}) {
        const int casei = pick(rng, 2);
        MatchOutcome plain = matchWith(false, text.c_str(), c.nodes, start, casei);
        MatchOutcome fast = matchWith(true, text.c_str(), c.nodes, start, casei);
        ASSERT_EQ(plain.result, fast.result) << k.pattern << " on '" << text << "' from " << start;
        ASSERT_EQ(plain.completion, fast.completion) << k.pattern << " on '" << text << "'";
      }
      const std::string all = std::string("%") + k.pattern;
      SearchOutcome plain = searchWith(false, text, all, 0, false, 0);
      SearchOutcome fast = searchWith(true, text, all, 0, false, 0);
      ASSERT_EQ(plain.result, fast.result) << all << " in '" << text << "'";
      ASSERT_EQ(plain.found, fast.found) << all << " in '" << text << "'";
      ASSERT_EQ(plain.records, fast.records) << all << " in '" << text << "'";
    }
  }
}

TEST_F(MaskAutomaton, ShuffledStepsAgreeWithTheStepByStepRun) {
  // Texts long enough for the shuffles (past the first bytes of a match,
  // over several rounds, ending at every place of a round), with each kind
  // of step the processor has: two bytes a shuffle, one, none. Matches
  // and searches both; a search's attempts start all over the text.
  Rng rng(99);
  std::vector<std::string> patterns = {"(cat|dog|bird)+", "(ab|a)*b?", "[a-c]*(a|b)c+",
                                       "(a|b)+ 1",        "/w+ /d*:",  "(ab|9)*/b-?"};
  for (int i = 0; i < 300; ++i)
    patterns.push_back(randomPattern(rng, 0, false));
  for (int level = 0; level <= 2; ++level) {
    vokmaskResetState();
    vokmaskShuffleSteps = level;
    for (size_t p = 0; p < patterns.size(); ++p) {
      Compiled c(patterns[p].c_str());
      if (c.result != 0) continue;
      for (int t = 0; t < 4; ++t) {
        std::string text;
        const int n = p < 6 ? 16 + pick(rng, 400) : pick(rng, 200);
        while (static_cast<int>(text.size()) < n) {
          if (p == 0) {
            static const char* words[] = {"cat", "dog", "bird"};
            text += words[pick(rng, 3)];
            if (pick(rng, 60) == 0) text += "x";
          } else {
            text += "aabbcc1 9:-_\n\xE9"[pick(rng, 14)];
          }
        }
        const int start = pick(rng, 4);
        const int casei = pick(rng, 2);
        MatchOutcome plain = matchWith(false, text.c_str(), c.nodes, start, casei);
        MatchOutcome fast = matchWith(true, text.c_str(), c.nodes, start, casei);
        ASSERT_EQ(plain.result, fast.result)
            << patterns[p] << " on '" << text << "' from " << start << " level " << level;
        ASSERT_EQ(plain.completion, fast.completion) << patterns[p] << " on '" << text << "'";
        const std::string all = "%" + patterns[p];
        SearchOutcome plainAll = searchWith(false, text, all, 0, false, casei);
        SearchOutcome fastAll = searchWith(true, text, all, 0, false, casei);
        ASSERT_EQ(plainAll.result, fastAll.result) << all << " in '" << text << "'";
        ASSERT_EQ(plainAll.found, fastAll.found) << all << " in '" << text << "'";
        ASSERT_EQ(plainAll.records, fastAll.records) << all << " in '" << text << "'";
      }
    }
  }
}

TEST_F(MaskAutomaton, CaseFoldingIsPartOfWhatIsRemembered) {
  // The same pattern with and without casei, one after the other.
  Compiled c("[A-C]x+Y|q");
  ASSERT_EQ(c.result, 0);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(matchWith(true, "bxxy", c.nodes, 0, 1).result, 4);
    EXPECT_EQ(matchWith(true, "bxxy", c.nodes, 0, 0).result, -1);
    EXPECT_EQ(matchWith(true, "BxxY", c.nodes, 0, 0).result, 4);
    EXPECT_EQ(matchWith(true, "BXX", c.nodes, 0, 1).result, -4);
  }
  int found = -1;
  EXPECT_EQ(vokmaskSearch(&found, "zz bxxy", "[A-C]x+Y", 0, nullptr, nullptr, nullptr, 1), 4);
  EXPECT_EQ(found, 3);
  EXPECT_EQ(vokmaskSearch(&found, "zz bxxy", "[A-C]x+Y", 0, nullptr, nullptr, nullptr, 0), -1);
}

} // namespace

namespace {

// A copy of a compiled pattern in a new array whose padding bytes (the
// three after each node's value) are filled with fill.
std::vector<unsigned char> copyWithPadding(const VokMaskNode* nodes, unsigned char fill) {
  const size_t total = static_cast<size_t>(nodes[0].alt);
  // One node of room in front, so the copy is not 16-byte aligned.
  std::vector<unsigned char> bytes((total + 1) * sizeof(VokMaskNode), fill);
  unsigned char* at = bytes.data() + 4;
  for (size_t i = 0; i < total; ++i) {
    VokMaskNode* n = reinterpret_cast<VokMaskNode*>(at + i * sizeof(VokMaskNode));
    n->value = nodes[i].value;
    n->kind = nodes[i].kind;
    n->next = nodes[i].next;
    n->alt = nodes[i].alt;
  }
  return bytes;
}

const VokMaskNode* nodesIn(const std::vector<unsigned char>& bytes) {
  return reinterpret_cast<const VokMaskNode*>(bytes.data() + 4);
}

} // namespace

TEST_F(MaskAutomaton, PatternsAreKnownByEveryFieldOfEveryNodeAndNotByPadding) {
  // Patterns of 3 to 15 nodes, so each length of the compare's last words
  // is met; each is looked up again from a copy with other padding, then
  // with one field of one node changed, for every node and every field.
  // Both compares: 32 bytes at a time (where the processor has them) and 16.
  const char* patterns[] = {"a",       "ab",        "abc",       "a|b",     "[ab]c",
                            "a*b+c?",  "(ab|cd)+e", "/d/d:/d/d", "x[^y]z*", "(a|b|c|d)e",
                            "[a-z]+q", "ab|cd|ef",  "a.b.c.d.e"};
  for (int wide = 0; wide < 2; ++wide)
    for (const char* pattern : patterns) {
      vokmaskWideCompare = wide != 0;
      Compiled c(pattern);
      ASSERT_EQ(c.result, 0) << pattern;
      VokMaskAutomaton* own = vokmaskAutomatonFor(c.nodes, 0);
      ASSERT_NE(own, nullptr) << pattern;
      const std::vector<unsigned char> other = copyWithPadding(c.nodes, 0xA5);
      EXPECT_EQ(vokmaskAutomatonFor(nodesIn(other), 0), own) << pattern;
      const int total = c.nodes[0].alt;
      for (int n = 0; n < total; ++n) {
        // The header's alt is the number of nodes: another length is another
        // pattern before any node is compared.
        for (int field = 0; field < (n == 0 ? 3 : 4); ++field) {
          std::vector<unsigned char> changed = copyWithPadding(c.nodes, 0);
          VokMaskNode* node = const_cast<VokMaskNode*>(nodesIn(changed)) + n;
          switch (field) {
          case 0: node->value = static_cast<signed char>(node->value ^ 0x40); break;
          case 1: node->kind ^= 0x10000; break;
          case 2: node->next ^= 0x1000000; break;
          default: node->alt ^= 0x2; break;
          }
          VokMaskAutomaton* a = vokmaskAutomatonFor(nodesIn(changed), 0);
          EXPECT_NE(a, own) << pattern << " node " << n << " field " << field;
          // The original is still known after the changed one took an entry.
          EXPECT_EQ(vokmaskAutomatonFor(c.nodes, 0), own) << pattern;
          vokmaskAutomataFree();
          own = vokmaskAutomatonFor(c.nodes, 0);
          ASSERT_NE(own, nullptr);
        }
      }
      vokmaskAutomataFree();
    }
  vokmaskWideCompare = true;
}
