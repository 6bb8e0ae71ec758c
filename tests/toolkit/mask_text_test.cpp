#include "toolkit/win/text_mask.h"
#include "toolkit/win/text_mask_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A compiled text mask that frees itself.
struct Mask {
  VokTextMaskNode* head;
  explicit Mask(const char* pattern) : head(vokTextMaskCompile(pattern)) {}
  ~Mask() { vokTextMaskNodeFree(head); }
  Mask(const Mask&) = delete;
  Mask& operator=(const Mask&) = delete;
};

struct Checked {
  int state;
  std::string forced;
};

Checked check(const Mask& m, const char* text, int room = 50) {
  char forced[512];
  std::memset(forced, 'z', sizeof forced);
  int r = vokTextMaskCheck(m.head, text, forced, room);
  return {r, forced};
}

struct Row {
  const char* pattern;
  const char* text;
  int state;
  const char* forced;
};

TEST(TextMask, CheckTable) {
  const Row rows[] = {
      {"\\(3-3)#-\\(4-4)#", "123-4567", 1, ""},
      {"\\(3-3)#-\\(4-4)#", "12", 2, ""},
      {"\\(3-3)#-\\(4-4)#", "12a", 0, ""},
      {"\\(3-3)#-\\(4-4)#", "123", 2, "-"},
      {"\\(3-3)#-\\(4-4)#", "123-", 2, ""},
      {"\\(3-3)#-\\(4-4)#", "123-45678", 0, ""},
      {"\\(3-3)#-\\(4-4)#", "", 2, ""},
      {"$\\(3-3)#-\\(4-4)#", "123", 2, ""},
      {"#", "", 1, ""},
      {"#", "5", 1, ""},
      {"#", "55", 0, ""},
      {"#", "a", 0, ""},
      {"[~0-9]", "x", 1, ""},
      {"[~0-9]", "5", 0, ""},
      {"[a-c]", "b", 1, ""},
      {"[a-c]", "d", 0, ""},
      {"[c-a]", "c", 1, ""},
      {"[c-a]", "-", 1, ""},
      {"[c-a]", "a", 1, ""},
      {"[c-a]", "b", 0, ""},
      {"\\5@", "abcde", 1, ""},
      {"\\5@", "abcdef", 0, ""},
      {"\\5@", "", 1, ""},
      {"\\(2-4)@", "a", 2, ""},
      {"\\(2-4)@", "ab", 1, ""},
      {"\\(2-4)@", "abcd", 1, ""},
      {"\\(2-4)@", "abcde", 0, ""},
      {"\\(4-2)@", "abc", 1, ""}, // the counts are put in order
      {"*", "?", 1, ""},
      {"\\*", "?", 0, ""},
      {"\\*", "*", 1, ""},
      {"\\#", "#", 1, ""},
      {"\\$", "$", 1, ""},
      {"a$", "a$", 1, ""},
      {"[#@]", "Q", 1, ""},
      {"[#@]", "-", 0, ""},
      {"[*]", "*", 1, ""},
      {"[\\]]", "]", 1, ""},
      {"\\3[ab]c", "ab", 1, "c"}, // the state is that of the text with the forced characters
      {"\\3[ab]c", "abc", 1, ""},
      // forced texts
      {"#-#", "5", 1, "-"}, // the digit after the separator is optional
      {"(##)", "", 2, "("},
      {"ab#", "", 1, "ab"}, // required characters are forced from the start
      {"ab#", "a", 1, "b"},
      {"a\\(3-3)bc", "a", 1, "bbbc"},
      {"a\\(3-3)bc", "ab", 1, "bbc"}, // only the repetitions not typed yet
      {"a\\(2-3)bc", "a", 2, ""},     // a varying count forces nothing
      {"#*-", "5", 2, ""},            // "any" cannot be forced
      {"##x", "1", 2, ""},            // two places forced "x" and "": none handed back
      {"##x", "12", 1, "x"},
      {"\\0x-", "", 1, "-"}, // a zero count adds nothing and the collection goes on
      // beginnings found on an earlier path are kept
      {"\\3#5ab", "5a", 1, "b"},
      {"\\3#5ab#", "5a", 1, "b"},
      {"\\3#5ab-\\(1-1)#", "5a", 2, "b-"},
  };
  for (const Row& r : rows) {
    Mask m(r.pattern);
    ASSERT_NE(m.head, nullptr) << r.pattern;
    Checked c = check(m, r.text);
    EXPECT_EQ(c.state, r.state) << "'" << r.pattern << "' on '" << r.text << "'";
    EXPECT_EQ(c.forced, r.forced) << "'" << r.pattern << "' on '" << r.text << "'";
  }
}

TEST(TextMask, InvalidPatternsCompileToNoMask) {
  const char* bad[] = {"[ab",
                       "ab]",
                       "[a[b]]",
                       "]",
                       "\\",
                       "a\\",
                       "\\3",
                       "\\3\\4#",
                       "\\(",
                       "\\(3",
                       "\\(3-",
                       "\\(3-4",
                       "\\(3-4]",
                       "\\(-4)",
                       "\\(3-)#",
                       "[a\\",
                       "\\(12345678-1)#",
                       "\\12345678#",
                       "#\\(2-2)"};
  for (const char* p : bad)
    EXPECT_EQ(vokTextMaskCompile(p), nullptr) << p;
  EXPECT_EQ(vokTextMaskCompile(nullptr), nullptr);
  // Seven digits are still a count.
  Mask seven("\\(1234567-1)#");
  EXPECT_NE(seven.head, nullptr);
}

TEST(TextMask, ChainLayout) {
  Mask m("\\(2-5)#x[~a-c]");
  ASSERT_NE(m.head, nullptr);
  EXPECT_EQ(m.head->kind, VOKTEXTMASK_HEAD);
  const VokTextMaskNode* n = m.head->next;
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->kind, VOKTEXTMASK_CLASS);
  EXPECT_EQ(n->minimum, 2);
  EXPECT_EQ(n->maximum, 5);
  EXPECT_STREQ(static_cast<VokTextMaskClass*>(n->data)->text, "0-9");
  n = n->next;
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->kind, VOKTEXTMASK_CHAR);
  EXPECT_EQ(*static_cast<char*>(n->data), 'x');
  EXPECT_EQ(n->minimum, 1);
  n = n->next;
  ASSERT_NE(n, nullptr);
  const VokTextMaskClass* k = static_cast<VokTextMaskClass*>(n->data);
  EXPECT_STREQ(k->text, "a-c");
  EXPECT_EQ(k->negated, 1);
  EXPECT_EQ(n->minimum, 0);
  EXPECT_EQ(n->maximum, 1);
  EXPECT_EQ(n->next, nullptr);
  Mask nofill("$#");
  ASSERT_NE(nofill.head, nullptr);
  EXPECT_EQ(nofill.head->kind, VOKTEXTMASK_HEAD_NOFILL);
}

TEST(TextMask, NullHeadAcceptsEverything) {
  char forced[8] = "stale";
  EXPECT_EQ(vokTextMaskCheck(nullptr, "anything", forced, sizeof forced), 1);
  EXPECT_STREQ(forced, "");
  EXPECT_EQ(vokTextMaskCheck(nullptr, "anything", nullptr, 0), 1);
}

TEST(TextMask, ForcedPlaceIsOptional) {
  Mask m("\\(3-3)#-\\(4-4)#");
  ASSERT_NE(m.head, nullptr);
  EXPECT_EQ(vokTextMaskCheck(m.head, "123", nullptr, 0), 2);
  EXPECT_EQ(vokTextMaskCheck(m.head, "123-4567", nullptr, 0), 1);
  EXPECT_EQ(vokTextMaskCheck(m.head, "1234", nullptr, 0), 0);
}

TEST(TextMask, LongClassesGrow) {
  // Expands to 36 characters; a long literal class as well.
  Mask a("[@@@@@@]");
  ASSERT_NE(a.head, nullptr);
  EXPECT_EQ(static_cast<VokTextMaskClass*>(a.head->next->data)->length, 36);
  EXPECT_EQ(check(a, "q").state, 1);
  std::string lit = "[" + std::string(100, 'k') + "z]";
  Mask b(lit.c_str());
  ASSERT_NE(b.head, nullptr);
  EXPECT_EQ(check(b, "z").state, 1);
  EXPECT_EQ(check(b, "y").state, 0);
}

TEST(TextMask, LongForcedTextsAreCutToThePlace) {
  // 100 forced characters into a place of 31 and one of 50.
  Mask m("#\\(100-100)x");
  ASSERT_NE(m.head, nullptr);
  char place[64];
  std::memset(place, '#', sizeof place);
  EXPECT_EQ(vokTextMaskCheck(m.head, "1", place, 32), 2);
  EXPECT_EQ(std::string(place), std::string(31, 'x'));
  EXPECT_EQ(place[32], '#'); // nothing written beyond the place
  // Filling in what came back and checking again goes on from there.
  std::string text = "1" + std::string(place);
  EXPECT_EQ(vokTextMaskCheck(m.head, text.c_str(), place, 50), 2);
  EXPECT_EQ(std::string(place), std::string(49, 'x'));
  text += place;
  EXPECT_EQ(vokTextMaskCheck(m.head, text.c_str(), place, 50), 1);
  EXPECT_EQ(std::string(place), std::string(20, 'x'));
}

TEST(TextMask, ManyChoicesAndLongChainsAreCheckedInFull) {
  // 40 optional runs of up to nine digits: 10^40 ways to split a text.
  std::string p;
  for (int i = 0; i < 40; ++i)
    p += "\\9#";
  p += "x";
  Mask m(p.c_str());
  ASSERT_NE(m.head, nullptr);
  std::string digits(300, '1');
  // More digits may follow, or the 'x': nothing is forced.
  EXPECT_EQ(check(m, digits.c_str()).state, 2);
  EXPECT_EQ(check(m, digits.c_str()).forced, "");
  EXPECT_EQ(check(m, std::string(360, '1').c_str()).forced, "x");
  EXPECT_EQ(check(m, (digits + "x").c_str()).state, 1);
  EXPECT_EQ(check(m, std::string(360, '1').c_str()).state, 1);
  EXPECT_EQ(check(m, std::string(361, '1').c_str()).state, 0);
  EXPECT_EQ(check(m, (digits + "y").c_str()).state, 0);
  // A very long fixed chain.
  std::string chain(50000, 'a');
  Mask c(chain.c_str());
  ASSERT_NE(c.head, nullptr);
  EXPECT_EQ(check(c, chain.c_str()).state, 1);
  EXPECT_EQ(check(c, "aaa").state, 2);
  EXPECT_EQ(check(c, (chain + "a").c_str()).state, 0);
}

TEST(TextMask, ParseCount) {
  int n = -1;
  EXPECT_EQ(vokTextMaskParseCount("x123y", 1, &n), 4);
  EXPECT_EQ(n, 123);
  EXPECT_EQ(vokTextMaskParseCount("xy", 1, &n), 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(vokTextMaskParseCount("9999999", 0, &n), 7);
  EXPECT_EQ(n, 9999999);
  EXPECT_EQ(vokTextMaskParseCount("99999999", 0, &n), -1);
}

} // namespace
