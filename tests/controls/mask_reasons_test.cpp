// Why a mask pattern does not compile: the compiler's result stays the
// language's (-3 for a syntax error), and the controls' reason says what is
// wrong and where, counted from 0 in the pattern.
#include "tests/controls/mask_fixture.h"

#include "bivista/reason.h"
#include "controls/mask/mask_internal.h"

#include <string>

namespace {

using MaskReasons = MaskTest;

// Compiles a pattern that must fail and returns the reason as a string of its own, so the caller
// does not depend on the reason's storage.
std::string reasonOf(const std::string& pattern) {
  // Without this, a reason left by the previous pattern could pass for this one's.
  bvReasonClear(BV_REASON_CONTROLS);
  // Starts as a non-null dummy that is never dereferenced, so the null check below proves that a
  // failed compile clears the pointer itself.
  VokMaskNode* nodes = reinterpret_cast<VokMaskNode*>(0x1);
  int r = vokmaskCompile(pattern.c_str(), &nodes);
  EXPECT_EQ(r, VOKMASK_SYNTAX) << pattern;
  EXPECT_EQ(nodes, nullptr) << pattern;
  const char* why = bvReason(BV_REASON_CONTROLS);
  // A std::string must not be built from a null pointer, so a missing reason becomes text that no
  // case expects.
  return why ? why : "(none)";
}

// The position is that of the character at fault, not of the place where the compiler gave up: in
// "(a|b)/d(x" it is 7, the second '('. In "[a-c-e]" it is 4, because 'c' already ends a range and
// cannot begin another. The 30 braces fail at 29, the thirtieth one.
TEST_F(MaskReasons, EachSyntaxErrorSaysWhatAndWhere) {
  struct Case {
    std::string pattern;
    const char* reason;
  } cases[] = {
      {"", "empty pattern at 0"},
      {"(a|b)/d(x", "unbalanced '(' at 7"},
      {"(a", "unbalanced '(' at 0"},
      {"(a}", "unbalanced '(' at 0"},
      {"a|(", "unbalanced '(' at 2"},
      {"{a", "unbalanced '{' at 0"},
      {"x{(a)", "unbalanced '{' at 1"},
      {"[a", "unbalanced '[' at 0"},
      {"ab[c\nd]", "unbalanced '[' at 2"},
      {"]", "unbalanced ']' at 0"},
      {"a]", "unbalanced ']' at 1"},
      {"a|", "empty alternative after '|' at 1"},
      {"|a", "empty alternative before '|' at 0"},
      {"a||b", "empty alternative before '|' at 2"},
      {"(|a)", "empty alternative before '|' at 1"},
      {"()", "nothing before ')' at 1"},
      {"{}", "nothing before '}' at 1"},
      {"{a|}", "nothing before '}' at 3"},
      {"~", "nothing after '~' at 0"},
      {"*a", "'*' repeats nothing at 0"},
      {"+a", "'+' repeats nothing at 0"},
      {"a**", "'*' after a repeat at 2"},
      {"a*+", "'+' after a repeat at 2"},
      {"[-a]", "'-' with no first character at 1"},
      {"[^-a]", "'-' with no first character at 2"},
      {"[a-c-e]", "'-' with no first character at 4"},
      {"[$-a]", "'-' with no first character at 2"},
      {"[a-]", "'-' with no last character at 2"},
      {"[a-", "'-' with no last character at 2"},
      {"[a-/", "'/' ends the pattern at 3"},
      {"[a/", "'/' ends the pattern at 2"},
      {"ab/", "'/' ends the pattern at 2"},
      {"a/x4", "escape needs 2 hexadecimal digits at 1"},
      {"/x4g", "escape needs 2 hexadecimal digits at 0"},
      {"/o7", "escape needs 3 octal digits at 0"},
      {"/o778", "escape needs 3 octal digits at 0"},
      {"/12", "escape needs 3 decimal digits at 0"},
      {"/1a2", "escape needs 3 decimal digits at 0"},
      {"/300", "escape above 255 at 0"},
      {"/o400", "escape above 255 at 0"},
      {std::string(30, '{') + "a" + std::string(30, '}'), "groups nested too deep at 29"},
      {std::string(2001, '~') + "a", "nesting too deep at 1999"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reasonOf(c.pattern), c.reason) << c.pattern;

  std::string many;
  for (int i = 0; i < 257; ++i)
    many += "{a}";
  // Each "{a}" takes three characters, so 768 = 256 * 3 is the brace of the 257th group; the 256
  // before it are accepted.
  EXPECT_EQ(reasonOf(many), "too many groups at 768");
  bvReasonClear(BV_REASON_CONTROLS);
  VokMaskNode* nodes = nullptr;
  EXPECT_EQ(vokmaskCompile(nullptr, &nodes), VOKMASK_SYNTAX);
  // A null pattern has no characters to point at, so this reason carries no position.
  EXPECT_STREQ(bvReason(BV_REASON_CONTROLS), "no pattern");
}

// The metacharacter table is process-wide; the fixture's reset puts it back for the tests that
// follow.
TEST_F(MaskReasons, TheReasonNamesTheMetacharacterInUse) {
  ASSERT_EQ(vokmaskSetMetachar(VOKMASK_M_OPEN, '<'), 1);
  ASSERT_EQ(vokmaskSetMetachar(VOKMASK_M_CLOSE, '>'), 1);
  EXPECT_EQ(reasonOf("x<a"), "unbalanced '<' at 1");
  EXPECT_EQ(reasonOf("<>"), "nothing before '>' at 1");
}

// An unmatched ')' is no syntax error, unlike an unmatched ']', so it must not leave a reason
// either.
TEST_F(MaskReasons, APatternThatCompilesLeavesNoReason) {
  bvReasonClear(BV_REASON_CONTROLS);
  Compiled c("a)bc");
  EXPECT_EQ(c.result, 0);
  EXPECT_EQ(bvReason(BV_REASON_CONTROLS), nullptr);
}

} // namespace
