/*
 * Compiles mask patterns and checks the resulting node array, in which nodes point to each other
 * by index. Node 0 is the header: its next is the entry node, its alt the node count and its value
 * a letter for the matcher. Expected layouts are written out node by node, so a change in the
 * order in which nodes are emitted shows up here even if matching still works. The metacharacter
 * table and the realloc hook are global, so tests that replace them put them back. The last tests
 * ration allocations to reach the out-of-memory paths of compiling and of recording matches.
 */
#include "tests/controls/mask_fixture.h"

#include "bivista/reason.h"
#include "controls/mask/mask_internal.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using MaskCompile = MaskTest;

// Every node is reachable only through indexes inside the array, the header
// counts the nodes, and the last node is the accept node.
void expectWellFormed(const VokMaskNode* n) {
  // The count includes header and accept node, so 2 is the least that makes n[count - 1] a node
  // other than the header. A failed ASSERT here leaves only this helper; the calling test goes on.
  int count = n[0].alt;
  ASSERT_GE(count, 2);
  EXPECT_EQ(n[0].kind, VOKMASK_JUMP);
  EXPECT_GT(n[0].next, 0);
  EXPECT_LT(n[0].next, count);
  EXPECT_EQ(n[count - 1].kind, VOKMASK_JUMP);
  EXPECT_EQ(n[count - 1].next, 0);
  EXPECT_EQ(n[count - 1].alt, 0);
  for (int i = 1; i < count - 1; ++i) {
    // A range keeps its upper character in next, for example '9' (57) in "0-9", so testing it as
    // an index would fail in a small array.
    switch (n[i].kind) {
    case VOKMASK_RANGE:
    case VOKMASK_MEMBER: break;
    default:
      EXPECT_GE(n[i].next, 0) << i;
      EXPECT_LT(n[i].next, count) << i;
      EXPECT_GE(n[i].alt, 0) << i;
      EXPECT_LT(n[i].alt, count) << i;
    }
  }
}

TEST_F(MaskCompile, ValidPatternsCompileIntoWellFormedArrays) {
  // An unopened ")" or "}" compiles, as in "a)bc", while an unopened "]" is in the error list of
  // the next test. Only the result and the links are checked here, not what each pattern matches.
  const char* ok[] = {"a",          "/d+",
                      "[+/-]?/d+",  "a|b|c",
                      "(a|b)c",     "a*",
                      "(ab)+",      "a?b",
                      "[a-z]",      "[a/-z]",
                      "[]",         "[^]",
                      "/x41",       "/065",
                      "//",         "/.",
                      "?",          "-",
                      "a??",        "x$",
                      "^",          "~a",
                      "{a}{b}",     "x{y}z",
                      "a*?",        "/e/n/t",
                      "[/e/n/t/]]", "[a^b$]",
                      "(a*)*",      "~a*",
                      "/o101",      "a)bc",
                      "a}bc",       "/w/W/s/S/d/D/b/l/L",
                      "[/--a]",     "{(a|b)*}c"};
  for (const char* p : ok) {
    Compiled c(p);
    ASSERT_EQ(c.result, 0) << p;
    expectWellFormed(c.nodes);
  }
}

TEST_F(MaskCompile, SyntaxErrorsReturnMinusThreeAndNoArray) {
  // The numeric cases sit around the byte limit: "/300" is decimal 300 and "/o400" is 256, the
  // first octal value that no longer fits.
  std::vector<std::string> bad = {
      "", "a|", "|a", "()", "(a", "(a}", "{a", "{}", "a**", "a*+", "*a", "+a", "]", "a]", "[a-]",
      "[-a]", "[^-a]", "[a", std::string("[a\nb]"), "/300", "/999", "/",
      // ends inside an escape or right after a range dash
      "/x4", "/x", "/o7", "/o77", "/o", "/1", "/12", "[a-", "[a-/", "[a/",
      // numeric escapes must be digits of their base, and fit a byte
      "/x4g", "/o778", "/o777", "/1a2", "/o400",
      // a range must start at a single character
      "[a-c-e]", "[$-a]", "a|(", "(|a)", "a||b", "{a|}"};
  for (const std::string& p : bad) {
    // The pointer starts as a non-null dummy, so finding nullptr afterwards proves that the
    // compiler wrote it on failure. It must not be dereferenced.
    VokMaskNode* nodes = reinterpret_cast<VokMaskNode*>(0x1);
    EXPECT_EQ(vokmaskCompile(p.c_str(), &nodes), VOKMASK_SYNTAX) << p;
    EXPECT_EQ(nodes, nullptr) << p;
  }
  VokMaskNode* nodes = nullptr;
  EXPECT_EQ(vokmaskCompile(nullptr, &nodes), VOKMASK_SYNTAX);
}

TEST_F(MaskCompile, HeaderNamesTheMatcher) {
  // Both patterns spell the same three letters, so the different header value can only come from
  // the braces.
  Compiled plain("xyz"), grouped("x{y}z");
  ASSERT_EQ(plain.result, 0);
  ASSERT_EQ(grouped.result, 0);
  EXPECT_EQ(plain.nodes[0].value, 'e');
  EXPECT_EQ(grouped.nodes[0].value, 'd');
}

TEST_F(MaskCompile, LiteralsAndSimpleSequenceLayout) {
  Compiled c("ab");
  ASSERT_EQ(c.result, 0);
  // header, 'a', 'b', accept
  ASSERT_EQ(c.nodes[0].alt, 4);
  EXPECT_EQ(c.nodes[0].next, 1);
  EXPECT_EQ(c.nodes[1].kind, VOKMASK_CHAR);
  EXPECT_EQ(c.nodes[1].value, 'a');
  // A literal has a single successor and stores it in both next and alt.
  EXPECT_EQ(c.nodes[1].next, 2);
  EXPECT_EQ(c.nodes[1].alt, 2);
  EXPECT_EQ(c.nodes[2].value, 'b');
  EXPECT_EQ(c.nodes[2].next, 3);
}

TEST_F(MaskCompile, StarLoopsThroughASplitThatEntersFirst) {
  // The split is stored behind its operand, so 'b' must link past 'a' straight to node 3. A link
  // to node 2 would demand at least one 'a'.
  Compiled c("ba*");
  ASSERT_EQ(c.result, 0);
  // 1 'b' -> 3, 2 'a' -> 3, 3 split leave 4 / enter 2, 4 accept
  EXPECT_EQ(c.nodes[1].next, 3);
  EXPECT_EQ(c.nodes[2].next, 3);
  EXPECT_EQ(c.nodes[3].kind, VOKMASK_JUMP);
  EXPECT_EQ(c.nodes[3].next, 4);
  EXPECT_EQ(c.nodes[3].alt, 2);
}

TEST_F(MaskCompile, AlternationBuildsSplitAndMeetingNode) {
  // The split is stored behind the first branch, which is why the entry is node 2 and not 1. The
  // meeting node has the same index in next and alt, so it offers no choice.
  Compiled c("a|b");
  ASSERT_EQ(c.result, 0);
  // 1 'a' -> 4, 2 split x=1 / y=3, 3 'b' -> 4, 4 meeting -> 5, 5 accept
  EXPECT_EQ(c.nodes[0].next, 2);
  EXPECT_EQ(c.nodes[2].next, 1);
  EXPECT_EQ(c.nodes[2].alt, 3);
  EXPECT_EQ(c.nodes[1].next, 4);
  EXPECT_EQ(c.nodes[3].next, 4);
  EXPECT_EQ(c.nodes[4].next, 5);
  EXPECT_EQ(c.nodes[4].alt, 5);
}

TEST_F(MaskCompile, NestedAlternationsNestTheirSplits) {
  Compiled c("a|b|c");
  ASSERT_EQ(c.result, 0);
  int outer = c.nodes[0].next;
  ASSERT_EQ(c.nodes[outer].kind, VOKMASK_JUMP);
  // The outer split's second way leads to another split, so the pattern is built as a|(b|c).
  // Following links instead of fixed indexes keeps this test independent of where the nodes lie.
  int inner = c.nodes[outer].alt;
  ASSERT_EQ(c.nodes[inner].kind, VOKMASK_JUMP);
  EXPECT_NE(c.nodes[inner].next, c.nodes[inner].alt);
  EXPECT_EQ(c.nodes[c.nodes[outer].next].value, 'a');
  EXPECT_EQ(c.nodes[c.nodes[inner].next].value, 'b');
  EXPECT_EQ(c.nodes[c.nodes[inner].alt].value, 'c');
}

TEST_F(MaskCompile, SetMembersRangesAndNegation) {
  // The escaped dash is a plain member, so "a/-z" gives the three members 'a', '-' and 'z', while
  // "0-9" gives one range node.
  Compiled c("[^a/-z0-9]");
  ASSERT_EQ(c.result, 0);
  const VokMaskNode* n = c.nodes;
  ASSERT_EQ(n[1].kind, VOKMASK_SET);
  // In a set node alt is the negation flag, not a link. expectWellFormed still accepts it, since 1
  // is below the smallest count it allows.
  EXPECT_EQ(n[1].alt, 1);
  EXPECT_EQ(n[2].kind, VOKMASK_MEMBER);
  EXPECT_EQ(n[2].value, 'a');
  EXPECT_EQ(n[3].kind, VOKMASK_MEMBER);
  EXPECT_EQ(n[3].value, '-');
  EXPECT_EQ(n[4].kind, VOKMASK_MEMBER);
  EXPECT_EQ(n[4].value, 'z');
  EXPECT_EQ(n[5].kind, VOKMASK_RANGE);
  EXPECT_EQ(n[5].value, '0');
  EXPECT_EQ(n[5].next, '9');
  EXPECT_EQ(n[6].kind, VOKMASK_JUMP);
  // The members lie directly behind the set node, and next skips them to reach what follows the
  // set.
  EXPECT_EQ(n[1].next, 6);
}

TEST_F(MaskCompile, EscapesGiveLiteralsAndClasses) {
  struct Row {
    const char* pattern;
    int kind;
    int value;
  } rows[] = {
      {"/x41", VOKMASK_CHAR, 'A'}, {"/065", VOKMASK_CHAR, 'A'}, {"/o101", VOKMASK_CHAR, 'A'},
      {"/255", VOKMASK_CHAR, -1},  {"/xff", VOKMASK_CHAR, -1},  {"/e", VOKMASK_CHAR, 27},
      {"/n", VOKMASK_CHAR, '\n'},  {"/t", VOKMASK_CHAR, '\t'},  {"//", VOKMASK_CHAR, '/'},
      {"/.", VOKMASK_CHAR, '.'},   {"/w", VOKMASK_CLASS, 0},    {"/L", VOKMASK_CLASS, 8},
      {"/b", VOKMASK_CLASS, 6},    {".", VOKMASK_ANY, 1},       {"^", VOKMASK_BOL, 1},
      {"$", VOKMASK_EOL, 1}};
  // Decimal 065, hex 41 and octal 101 all give 65, 'A'; the leading zero does not mean octal. Byte
  // 255 is expected as -1, its value as a signed 8-bit char.
  for (const Row& r : rows) {
    Compiled c(r.pattern);
    ASSERT_EQ(c.result, 0) << r.pattern;
    EXPECT_EQ(c.nodes[1].kind, r.kind) << r.pattern;
    EXPECT_EQ(c.nodes[1].value, r.value) << r.pattern;
  }
}

TEST_F(MaskCompile, GroupsAreNumberedInOpeningOrder) {
  Compiled c("{a{b}}{c}");
  ASSERT_EQ(c.result, 0);
  std::vector<int> opens;
  // Walking the array in index order also checks that the opening nodes are stored in the order of
  // their numbers, with the nested group 1 before group 2.
  for (int i = 1; i < c.nodes[0].alt; ++i)
    if (c.nodes[i].kind == VOKMASK_GROUP_OPEN) opens.push_back(c.nodes[i].value);
  EXPECT_EQ(opens, (std::vector<int>{0, 1, 2}));
}

TEST_F(MaskCompile, NegationWrapsItsFactor) {
  // The negation covers 'a' alone: nodes 1 to 3 are begin, 'a' and end, and 'b' follows outside.
  // The begin node's alt names its end node.
  Compiled c("~ab");
  ASSERT_EQ(c.result, 0);
  EXPECT_EQ(c.nodes[1].kind, VOKMASK_NOT_BEGIN);
  EXPECT_EQ(c.nodes[1].next, 2);
  EXPECT_EQ(c.nodes[1].alt, 3);
  EXPECT_EQ(c.nodes[3].kind, VOKMASK_NOT_END);
  EXPECT_EQ(c.nodes[4].value, 'b');
}

TEST_F(MaskCompile, GrowsPastThirtyNodes) {
  // Header and accept add two nodes, so 28 letters fill exactly 30 and 29 letters are the first to
  // go beyond.
  for (size_t n : {28u, 29u, 30u, 31u, 200u, 5000u}) {
    std::string p(n, 'q');
    Compiled c(p.c_str());
    ASSERT_EQ(c.result, 0) << n;
    EXPECT_EQ(c.nodes[0].alt, static_cast<int>(n) + 2);
    expectWellFormed(c.nodes);
  }
}

TEST_F(MaskCompile, GroupNestingIsBoundedByTheGroupStack) {
  auto nested = [](int depth) { return std::string(depth, '{') + "a" + std::string(depth, '}'); };
  // The string made by nested() is gone after this declaration, so only the result may be looked
  // at later.
  Compiled ok(nested(29).c_str());
  EXPECT_EQ(ok.result, 0);
  Compiled deep(nested(30).c_str());
  EXPECT_EQ(deep.result, VOKMASK_SYNTAX);
  // Many groups in a row are fine up to what the group counter holds.
  std::string many, tooMany;
  // Numbers start at 0, so 256 groups use 0 to 255 and the 257th is refused.
  for (int i = 0; i < 256; ++i)
    many += "{a}";
  tooMany = many + "{a}";
  Compiled m(many.c_str());
  EXPECT_EQ(m.result, 0);
  Compiled t(tooMany.c_str());
  EXPECT_EQ(t.result, VOKMASK_SYNTAX);
}

TEST_F(MaskCompile, DeepNestingIsAnErrorNotAStackOverflow) {
  std::string parens = std::string(100000, '(') + "a" + std::string(100000, ')');
  Compiled p(parens.c_str());
  EXPECT_EQ(p.result, VOKMASK_SYNTAX);
  std::string nots = std::string(100000, '~') + "a";
  Compiled n(nots.c_str());
  EXPECT_EQ(n.result, VOKMASK_SYNTAX);
  // 500 parentheses pass where 30 braces fail, so plain parentheses do not count against the group
  // stack.
  std::string fine = std::string(500, '(') + "a" + std::string(500, ')');
  Compiled f(fine.c_str());
  EXPECT_EQ(f.result, 0);
}

TEST_F(MaskCompile, MetacharacterTableIsReplaceable) {
  // The setter returns 0 for an index outside the table or a NUL character, and 1 when it has
  // replaced the entry.
  EXPECT_EQ(vokmaskSetMetachar(17, 'x'), 0);
  EXPECT_EQ(vokmaskSetMetachar(-1, 'x'), 0);
  EXPECT_EQ(vokmaskSetMetachar(9, '\0'), 0);
  EXPECT_EQ(vokmaskSetMetachar(9, '\\'), 1);
  EXPECT_EQ(matchOf("\\d+", "12").result, 2);
  // With the backslash as escape character, "/d" is two ordinary characters and matches itself,
  // length 2.
  EXPECT_EQ(matchOf("/d", "/d").result, 2);
  EXPECT_EQ(vokmaskSetMetachar(0, '#'), 1);
  EXPECT_EQ(matchOf("a#b", "b").result, 1);
  EXPECT_EQ(matchOf("a|b", "a|b").result, 3);
  vokmaskResetState();
  EXPECT_EQ(matchOf("/d+", "12").result, 2);
}

} // namespace

namespace {

int gAllowed = 0;
void* limitedRealloc(void* old, size_t size) {
  // Each call uses up one permit, whether it allocates or grows. As with realloc itself, a refusal
  // leaves the old block valid and still owned by the caller.
  if (gAllowed <= 0) return nullptr;
  --gAllowed;
  return std::realloc(old, size);
}

struct AllocatorGuard {
  // This initializer runs before the constructor body, so it captures the allocator in place
  // before limitedRealloc is installed.
  VokMaskRealloc saved = vokmaskRealloc;
  explicit AllocatorGuard(int allowed) {
    gAllowed = allowed;
    vokmaskRealloc = limitedRealloc;
  }
  ~AllocatorGuard() { vokmaskRealloc = saved; }
};

TEST_F(MaskCompile, NoMemoryForTheFirstArrayReturnsMinusTwo) {
  AllocatorGuard guard(0);
  VokMaskNode* nodes = nullptr;
  EXPECT_EQ(vokmaskCompile("abc", &nodes), VOKMASK_NOMEMORY);
  EXPECT_EQ(nodes, nullptr);
  EXPECT_STREQ(bvReason(BV_REASON_CONTROLS), "no memory for the pattern's nodes");
}

// The array that cannot grow is the compiler's failure, told to the caller;
// the process goes on, and the array as it was is freed (no leak under the
// sanitizers).
TEST_F(MaskCompile, NoMemoryToGrowReturnsMinusTwoWithTheReason) {
  std::string longPattern(100, 'a');
  {
    // The single permit pays for the first array; 100 letters need 102 nodes, so the refusal comes
    // while growing.
    AllocatorGuard guard(1);
    VokMaskNode* nodes = reinterpret_cast<VokMaskNode*>(0x1);
    EXPECT_EQ(vokmaskCompile(longPattern.c_str(), &nodes), VOKMASK_NOMEMORY);
    EXPECT_EQ(nodes, nullptr);
    EXPECT_STREQ(bvReason(BV_REASON_CONTROLS), "no memory for the pattern's nodes");
  }
  {
    // With room for the first array only, a short pattern still compiles.
    AllocatorGuard guard(1);
    // Five nodes fit the first array. Success with one permit also shows that finishing a compile
    // asks for no further reallocation.
    Compiled c("abc");
    EXPECT_EQ(c.result, 0);
  }
  Compiled c(longPattern.c_str());
  EXPECT_EQ(c.result, 0) << "memory back, the same pattern compiles";
}

// The list of matches that cannot grow drops the record and the search
// says so, instead of ending the process.
TEST_F(MaskCompile, NoMemoryForTheListOfMatchesFailsTheSearch) {
  int found = -1;
  {
    AllocatorGuard guard(1); // the pattern's array, then nothing more
    EXPECT_EQ(
        vokmaskSearch(&found, "x12-345y", "{/d+}-{/d+}", 0, vokmaskAddMatch, nullptr, nullptr, 0),
        VOKMASK_NOMEMORY);
    EXPECT_STREQ(bvReason(BV_REASON_CONTROLS), "no memory for the list of matches");
  }
  EXPECT_EQ(vokmaskNextMatch(nullptr, nullptr, nullptr), 0) << "nothing half-recorded";
  vokmaskResetState();
  // With the allocator restored the same search succeeds: 6 is the length of "12-345", and one
  // record can then be taken from the list.
  EXPECT_EQ(
      vokmaskSearch(&found, "x12-345y", "{/d+}-{/d+}", 0, vokmaskAddMatch, nullptr, nullptr, 0), 6);
  EXPECT_EQ(vokmaskNextMatch(nullptr, nullptr, nullptr), 1);
}

} // namespace
