// Input masks on elements: attaching to texts and editable lists, the
// keystroke check through the mask's edit callback with the text before
// the keystroke in VALUE and SELECTION, integer and real limits, autofill,
// case, the previous callback and MATCH_CB, and the checks and getters of
// stored values. One text is typed into on the screen as a user would.
#include <string>
#include <vector>

#include "platform/user.h"
#include "tests/controls/ctl_lib_fixture.h"

namespace {
using ctl_test::ControlsTest;
using ctl_test::log;

int previousAction(VokElement*, int key, char* text) {
  log().push_back("previous " + std::to_string(key) + " " + text);
  return VOK_DEFAULT;
}
int matched(VokElement*) {
  log().push_back("match");
  return VOK_DEFAULT;
}

struct MaskElementTest : ControlsTest {
  VokElement* text = nullptr;
  void SetUp() override {
    ControlsTest::SetUp();
    VokRegisterFunction("t_previous", vokFn(previousAction));
    VokRegisterFunction("t_matched", vokFn(matched));
    text = VokCreateText("t_previous");
    VokSetAttribute(text, "vokmaskMATCH_CB", "t_matched");
  }
  void TearDown() override {
    if (text && !dialog) VokDestroy(text);
    ControlsTest::TearDown();
  }
  // The toolkit's call after a keystroke: VALUE and SELECTION still give
  // the text and the caret from before it.
  int type(const char* before, int caret, int key, const char* after) {
    VokSetAttributeRawCopy(text, "VALUE", before);
    const std::string sel = std::to_string(caret + 1) + ":" + std::to_string(caret + 1);
    VokSetAttributeRawCopy(text, "SELECTION", sel.c_str());
    std::string t = after;
    return vokFnAs<VokTextCb>(VokFindFunction("vokmaskACTION"))(text, key, t.data());
  }
  std::vector<std::string> take() {
    std::vector<std::string> l = log();
    log().clear();
    return l;
  }
};

TEST_F(MaskElementTest, AttachingTakesTheEditCallbackOver) {
  EXPECT_EQ(VokMaskSet(text, "(", 0, 0), 0); // does not compile: nothing changes
  EXPECT_STREQ(VokGetAttribute(text, "ACTION"), "t_previous");
  EXPECT_EQ(VokGetAttribute(text, "vokmaskMASK"), nullptr);
  ASSERT_EQ(VokMaskSet(text, "/d/d", 1, 1), 1);
  EXPECT_STREQ(VokGetAttribute(text, "ACTION"), "vokmaskACTION");
  EXPECT_STREQ(VokGetAttribute(text, "vokmaskMASK"), "/d/d");
  EXPECT_STREQ(VokGetAttribute(text, "vokmaskInternalMask"), "/d/d");
  EXPECT_NE(VokGetAttribute(text, "vokmaskInternalMachine"), nullptr);
  EXPECT_STREQ(VokGetAttribute(text, "vokmaskAUTOFILL"), "YES");
  EXPECT_STREQ(VokGetAttribute(text, "vokmaskCASE"), "YES");
  EXPECT_EQ(VokGetAttribute(text, "vokmaskTYPE"), nullptr);
  // A second mask keeps the first callback as the previous one.
  ASSERT_EQ(VokMaskSetInt(text, 0, -3, 40), 1);
  EXPECT_STREQ(VokGetAttribute(text, "vokmaskMASK"), "[+/-]?/d+");
  EXPECT_STREQ(VokGetAttribute(text, "vokmaskTYPE"), "I");
  EXPECT_STREQ(VokGetAttribute(text, "vokmaskMIN"), "-3");
  EXPECT_STREQ(VokGetAttribute(text, "vokmaskMAX"), "40");
  EXPECT_EQ(VokGetAttribute(text, "vokmaskAUTOFILL"), nullptr);
  EXPECT_EQ(VokGetAttribute(text, "vokmaskCASE"), nullptr);
  EXPECT_EQ(type("", 0, '7', "7"), VOK_DEFAULT);
  EXPECT_EQ(take(), (std::vector<std::string>{"previous 55 7", "match"}));
  ASSERT_EQ(VokMaskSetFloat(text, 0, 0.5f, 2.0f), 1);
  EXPECT_STREQ(VokGetAttribute(text, "vokmaskMASK"), "(/d+/.?/d*|/./d+)");
  EXPECT_STREQ(VokGetAttribute(text, "vokmaskMIN"), "0.500000");
  EXPECT_STREQ(VokGetAttribute(text, "vokmaskTYPE"), "F");
  // An editable list's callback is EDIT_CB.
  VokElement* list = VokCreateList(nullptr);
  VokSetAttribute(list, "EDIT_CB", "t_previous");
  ASSERT_EQ(VokMaskSet(list, "a+", 0, 0), 1);
  EXPECT_STREQ(VokGetAttribute(list, "EDIT_CB"), "vokmaskACTION");
  std::string t = "aa";
  EXPECT_EQ(vokFnAs<VokTextCb>(VokFindFunction("vokmaskACTION"))(list, 'a', t.data()), VOK_DEFAULT);
  t = "ab";
  EXPECT_EQ(vokFnAs<VokTextCb>(VokFindFunction("vokmaskACTION"))(list, 'b', t.data()), VOK_IGNORE);
  // The list has no vokmaskMATCH_CB of its own or from a parent.
  EXPECT_EQ(take(), (std::vector<std::string>{"previous 97 aa"}));
  VokDestroy(list);
}

struct Keystroke {
  const char* before;
  int caret;
  int key;
  const char* after;
  int result;
};

TEST_F(MaskElementTest, IntegerLimits) {
  struct Table {
    int min, max;
    std::vector<Keystroke> keys;
  } tables[] = {
      {0,
       255,
       {{"", 0, '2', "2", VOK_DEFAULT},
        {"2", 1, '5', "25", VOK_DEFAULT},
        {"25", 2, '5', "255", VOK_DEFAULT},
        {"25", 2, '6', "256", VOK_IGNORE}, // a number, but above the limit
        {"2", 1, 'a', "2a", VOK_IGNORE},
        {"2", 1, '-', "2-", VOK_IGNORE},
        {"", 0, '-', "-", VOK_IGNORE},                         // no sign with a minimum of 0
        {"2", 1, K_BS, "", VOK_DEFAULT},                       // "" reads 0
        {"", 0, '9', "99999999999999999999999", VOK_IGNORE}}}, // no overflow either
      {10,
       99,
       {{"", 0, '1', "1", VOK_DEFAULT}, // below 10, but on the way to 10..19
        {"", 0, '9', "9", VOK_DEFAULT},
        {"12", 2, K_BS, "1", VOK_DEFAULT},
        {"12", 1, K_BS, "2", VOK_DEFAULT},
        {"1", 1, K_BS, "", VOK_DEFAULT},
        {"1", 1, '2', "12", VOK_DEFAULT},
        {"10", 2, '0', "100", VOK_IGNORE}, // every longer text is above 99
        {"", 0, '0', "0", VOK_DEFAULT},    // "05" reads 5 and "050" 50
        {"0", 1, '5', "05", VOK_DEFAULT}}},
      {200,
       255,
       {{"", 0, '2', "2", VOK_DEFAULT},
        {"", 0, '1', "1", VOK_IGNORE}, // 1, 10..19, 100..199, 1000.. all miss
        {"", 0, '3', "3", VOK_IGNORE},
        {"2", 1, '6', "26", VOK_IGNORE},
        {"2", 1, '5', "25", VOK_DEFAULT},
        {"25", 2, '6', "256", VOK_IGNORE}}},
      {-99,
       -10,
       {{"", 0, '-', "-", VOK_DEFAULT},
        {"-", 1, '5', "-5", VOK_DEFAULT},
        {"-5", 2, '0', "-500", VOK_IGNORE},
        {"", 0, '5', "5", VOK_IGNORE}, // only negative values lie in the range
        {"", 0, '+', "+", VOK_IGNORE}}},
      {-5,
       5,
       {{"", 0, '-', "-", VOK_DEFAULT}, // "-" alone reads 0
        {"", 0, '+', "+", VOK_DEFAULT},
        {"-", 1, '5', "-5", VOK_DEFAULT},
        {"-", 1, '9', "-9", VOK_IGNORE},
        {"", 0, '+', "+-", VOK_IGNORE}}},
  };
  for (const Table& t : tables) {
    ASSERT_EQ(VokMaskSetInt(text, 0, t.min, t.max), 1);
    for (const Keystroke& k : t.keys)
      EXPECT_EQ(type(k.before, k.caret, k.key, k.after), k.result)
          << t.min << ".." << t.max << ": \"" << k.before << "\" -> \"" << k.after << "\"";
  }
}

TEST_F(MaskElementTest, RealLimits) {
  ASSERT_EQ(VokMaskSetFloat(text, 0, 0.0f, 10.0f), 1);
  const Keystroke keys[] = {
      {"", 0, '.', ".", VOK_DEFAULT},      {".", 1, '5', ".5", VOK_DEFAULT},
      {"5", 1, '.', "5.", VOK_DEFAULT},    {"5.2", 3, '5', "5.25", VOK_DEFAULT},
      {"5.2", 3, '.', "5.2.", VOK_IGNORE}, {"5.2.", 4, '1', "5.2.1", VOK_IGNORE},
      {"", 0, '-', "-", VOK_IGNORE},       {"9", 1, '9', "99", VOK_IGNORE},
      {"10", 2, '.', "10.", VOK_DEFAULT},  {"10.", 3, '1', "10.1", VOK_IGNORE},
  };
  for (const Keystroke& k : keys)
    EXPECT_EQ(type(k.before, k.caret, k.key, k.after), k.result) << k.after;
  // A text out of range is kept while typing on can still bring it in.
  ASSERT_EQ(VokMaskSetFloat(text, 0, 10.0f, 99.0f), 1);
  const Keystroke far[] = {
      {"", 0, '5', "5", VOK_DEFAULT},      {"5", 1, '.', "5.", VOK_IGNORE},
      {"", 0, '.', ".", VOK_IGNORE},       {"1", 1, '0', "10", VOK_DEFAULT},
      {"10", 2, '.', "10.", VOK_DEFAULT},  {"99", 2, '.', "99.", VOK_DEFAULT},
      {"99.", 3, '5', "99.5", VOK_IGNORE}, {"99", 2, '9', "999", VOK_IGNORE},
  };
  for (const Keystroke& k : far)
    EXPECT_EQ(type(k.before, k.caret, k.key, k.after), k.result) << "10..99: " << k.after;
  // A negative minimum allows a sign; limits compared as reals.
  ASSERT_EQ(VokMaskSetFloat(text, 0, -1.5f, 1.5f), 1);
  EXPECT_EQ(type("", 0, '-', "-"), VOK_DEFAULT);
  EXPECT_EQ(type("-1.", 3, '5', "-1.5"), VOK_DEFAULT);
  EXPECT_EQ(type("-1.", 3, '6', "-1.6"), VOK_IGNORE);
  // Limits too large for a short "%f" text are kept whole.
  ASSERT_EQ(VokMaskSetFloat(text, 0, -1e8f, 1e30f), 1);
  EXPECT_STREQ(VokGetAttribute(text, "vokmaskMIN"), "-100000000.000000");
  EXPECT_EQ(type("", 0, '-', "-9999"), VOK_DEFAULT);
}

// A text kept only because it can still reach the range is not a match.
TEST_F(MaskElementTest, PrefixOutOfRangeIsNoMatch) {
  ASSERT_EQ(VokMaskSetInt(text, 0, 10, 99), 1);
  take();
  EXPECT_EQ(type("", 0, '5', "5"), VOK_DEFAULT);
  EXPECT_EQ(take(), (std::vector<std::string>{"previous 53 5"}));
  EXPECT_EQ(type("5", 1, '0', "50"), VOK_DEFAULT);
  EXPECT_EQ(take(), (std::vector<std::string>{"previous 48 50", "match"}));
  // The stored value is still judged by the limits.
  VokSetAttribute(text, "VALUE", "5");
  EXPECT_EQ(VokMaskCheck(text), 0);
  VokSetAttribute(text, "VALUE", "50");
  EXPECT_EQ(VokMaskCheck(text), 1);
}

TEST_F(MaskElementTest, AutofillAddsForcedLiterals) {
  ASSERT_EQ(VokMaskSet(text, "/d/d:/d/d", 1, 0), 1);
  EXPECT_EQ(type("", 0, '1', "1"), VOK_DEFAULT);
  EXPECT_EQ(take(), (std::vector<std::string>{"previous 49 1"}));
  // The colon the pattern forces next is appended and the caret put after it.
  EXPECT_EQ(type("1", 1, '2', "12"), VOK_DEFAULT);
  EXPECT_STREQ(VokGetAttribute(text, "VALUE"), "12:");
  EXPECT_STREQ(VokGetAttribute(text, "CARET"), "4");
  EXPECT_EQ(take(), (std::vector<std::string>{"previous 50 12:"}));
  VokSetAttribute(text, "CARET", "1");
  EXPECT_EQ(type("12:", 3, '3', "12:3"), VOK_DEFAULT);
  EXPECT_STREQ(VokGetAttribute(text, "CARET"), "1"); // nothing added: left alone
  EXPECT_EQ(type("12:3", 4, '4', "12:34"), VOK_DEFAULT);
  EXPECT_EQ(take(), (std::vector<std::string>{"previous 51 12:3", "previous 52 12:34", "match"}));
  // Backspace at the end of "12:" takes the colon away for good.
  EXPECT_EQ(type("12:", 3, K_BS, "12"), VOK_DEFAULT);
  EXPECT_STREQ(VokGetAttribute(text, "CARET"), "1");
  // A digit at the end where the colon must come is refused ...
  EXPECT_EQ(type("12", 2, '3', "123"), VOK_IGNORE);
  // ... but inside the text it is retried with the colon after it and the
  // rest of the text behind: "1|2" + '3' gives "13:2", the caret after ':'.
  EXPECT_EQ(type("12", 1, '3', "132"), VOK_DEFAULT);
  EXPECT_STREQ(VokGetAttribute(text, "VALUE"), "13:2");
  EXPECT_STREQ(VokGetAttribute(text, "CARET"), "4");
  // A letter is refused even with autofill.
  EXPECT_EQ(type("12", 2, 'x', "12x"), VOK_IGNORE);
  // Without autofill the colon must be typed.
  ASSERT_EQ(VokMaskSet(text, "/d/d:/d/d", 0, 0), 1);
  EXPECT_EQ(type("12", 2, '3', "123"), VOK_IGNORE);
  EXPECT_EQ(type("12", 2, ':', "12:"), VOK_DEFAULT);
}

TEST_F(MaskElementTest, CaseAndLongTexts) {
  ASSERT_EQ(VokMaskSet(text, "abc", 0, 1), 1);
  EXPECT_EQ(type("AB", 2, 'C', "ABC"), VOK_DEFAULT);
  ASSERT_EQ(VokMaskSet(text, "abc", 0, 0), 1);
  EXPECT_EQ(type("", 0, 'A', "A"), VOK_IGNORE);
  EXPECT_EQ(type("", 0, 'a', "a"), VOK_DEFAULT);
  // Far beyond 199 characters: checked whole, no overrun.
  ASSERT_EQ(VokMaskSet(text, "/d+", 1, 0), 1);
  const std::string digits(5000, '7');
  EXPECT_EQ(type(digits.c_str(), 5000, '7', (digits + "7").c_str()), VOK_DEFAULT);
  EXPECT_EQ(type(digits.c_str(), 5000, 'x', (digits + "x").c_str()), VOK_IGNORE);
  // No text at all is accepted as it is.
  EXPECT_EQ(vokFnAs<VokTextCb>(VokFindFunction("vokmaskACTION"))(text, 'a', nullptr), VOK_DEFAULT);
}

TEST_F(MaskElementTest, ChangedOrBrokenMaskAttribute) {
  ASSERT_EQ(VokMaskSet(text, "a", 0, 0), 1);
  VokSetAttribute(text, "vokmaskMASK", "b"); // compiled at the next check
  EXPECT_EQ(type("", 0, 'a', "a"), VOK_IGNORE);
  EXPECT_EQ(type("", 0, 'b', "b"), VOK_DEFAULT);
  EXPECT_STREQ(VokGetAttribute(text, "vokmaskInternalMask"), "b");
  VokSetAttribute(text, "vokmaskMASK", "(("); // unmasked while it does not compile
  EXPECT_EQ(type("", 0, 'z', "z"), VOK_DEFAULT);
  VokSetAttribute(text, "VALUE", "zz");
  EXPECT_EQ(VokMaskCheck(text), 1);
  VokSetAttribute(text, "vokmaskMATCH_CB", "not_registered_anywhere");
  VokSetAttribute(text, "vokmaskMASK", "z+");
  take();
  EXPECT_EQ(type("z", 1, 'z', "zz"), VOK_DEFAULT);
  EXPECT_EQ(take(), (std::vector<std::string>{"previous 122 zz"}));
}

TEST_F(MaskElementTest, StoredValuesAndGetters) {
  VokElement* bare = VokCreateText(nullptr);
  EXPECT_EQ(VokMaskCheck(bare), 1); // no mask
  VokDestroy(bare);
  ASSERT_EQ(VokMaskSet(text, "/d/d:/d/d", 1, 0), 1);
  EXPECT_EQ(VokMaskCheck(text), 1); // no value
  struct Row {
    const char* value;
    int check;
  } rows[] = {{"12:34", 1}, {"12:", 0}, {"1234", 0}, {"", 0}, {"12:345", 0}};
  for (const Row& r : rows) {
    VokSetAttribute(text, "VALUE", r.value);
    EXPECT_EQ(VokMaskCheck(text), r.check) << r.value;
    char out[32] = "old";
    EXPECT_EQ(VokMaskGet(text, out), r.check);
    EXPECT_STREQ(out, r.value);
  }
  ASSERT_EQ(VokMaskSetInt(text, 0, 0, 100), 1);
  int n = 7;
  VokSetAttribute(text, "VALUE", "");
  EXPECT_EQ(VokMaskGetInt(text, &n), 0);
  EXPECT_EQ(n, 0);
  VokSetAttribute(text, "VALUE", "42");
  EXPECT_EQ(VokMaskGetInt(text, &n), 1);
  EXPECT_EQ(n, 42);
  VokSetAttribute(text, "VALUE", "420");
  n = 7;
  EXPECT_EQ(VokMaskGetInt(text, &n), 0);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(VokMaskSetFloat(text, 0, 0.0f, 1.0f), 1);
  VokSetAttribute(text, "VALUE", "0.25");
  double d = 9;
  float f = 9;
  EXPECT_EQ(VokMaskGetDouble(text, &d), 1);
  EXPECT_DOUBLE_EQ(d, 0.25);
  EXPECT_EQ(VokMaskGetFloat(text, &f), 1);
  EXPECT_FLOAT_EQ(f, 0.25f);
  VokSetAttribute(text, "VALUE", "1.5");
  EXPECT_EQ(VokMaskGetDouble(text, &d), 0);
  EXPECT_EQ(d, 0);
}

// Typed on the screen: the text's own procedure applies each key and asks
// the mask, which undoes what it refuses.
TEST_F(MaskElementTest, TypingIntoAShownText) {
  ASSERT_EQ(VokMaskSetInt(text, 0, 0, 255), 1);
  show(text);
  text = nullptr; // the dialog owns it now
  VokElement* field = VokNextChild(dialog, nullptr);
  VokSetFocus(field);
  bvTestPump();
  for (int vk : {'2', '5', '6', 'A', '5'}) {
    bvTestKeyPress(vk);
    bvTestPump();
  }
  EXPECT_STREQ(VokGetAttribute(field, "VALUE"), "255");
}

// A field of 10 to 99 can be filled one digit at a time.
TEST_F(MaskElementTest, TypingTwoDigitsIntoARangeFrom10) {
  ASSERT_EQ(VokMaskSetInt(text, 0, 10, 99), 1);
  show(text);
  text = nullptr; // the dialog owns it now
  VokElement* field = VokNextChild(dialog, nullptr);
  VokSetFocus(field);
  bvTestPump();
  for (int vk : {'4', '2', '7'}) {
    bvTestKeyPress(vk);
    bvTestPump();
  }
  EXPECT_STREQ(VokGetAttribute(field, "VALUE"), "42");
}

} // namespace
