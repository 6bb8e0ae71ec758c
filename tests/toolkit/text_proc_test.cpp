// The text procedure: every typed character, navigation key, cut and paste
// offered to ACTION with the text it produces; refusals put the control
// back exactly; replacements; masks checked on every change; caret reports.
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "toolkit/win/text_mask.h"

namespace {

using drv_test::DriverTest;
using Calls = std::vector<std::string>;

// What textCb returns to the driver. It is a global because callbacks are registered as plain
// functions with nowhere to carry state, and SetUp resets it so that no test inherits a refusal.
int answer = VOK_DEFAULT;
std::string valueInside;

// Notes the character code and the text the change would produce, and keeps VALUE as it reads
// during the call, so a test can compare the state before with the text offered.
int textCb(VokElement* e, int c, char* now) {
  const char* v = VokGetAttributeLocal(e, "VALUE");
  valueInside = v ? v : "(unset)";
  drv_test::note("text " + std::to_string(c) + " [" + now + "]");
  return answer;
}
int maskCb(VokElement*, int state) {
  drv_test::note("mask " + std::to_string(state));
  return VOK_DEFAULT;
}
int caretCb(VokElement*, int line, int column) {
  drv_test::note("caret " + std::to_string(line) + "," + std::to_string(column));
  return VOK_DEFAULT;
}

class TextTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    answer = VOK_DEFAULT;
    VokRegisterFunction("text", vokFn(&textCb));
    VokRegisterFunction("mask", vokFn(&maskCb));
    VokRegisterFunction("caret", vokFn(&caretCb));
  }
  // Opens a dialog holding just this control, gives it the focus so that key presses reach it, and
  // handles the pending events. The calls noted so far are cleared last, so a test sees only what
  // its own input causes.
  VokElement* text(const char* attributes, bool multiline = false) {
    VokElement* t = multiline ? VokCreateMultiline(nullptr) : VokCreateText(nullptr);
    VokSetAttributes(t, "RASTERSIZE=200x60");
    if (*attributes) VokSetAttributes(t, attributes);
    VokElement* d = keep(VokCreateDialog(t));
    EXPECT_EQ(VokShowAt(d, 100, 100), 0);
    SetFocus(win(t));
    VokFlushEvents();
    calls().clear();
    return t;
  }
  static std::string content(VokElement* t) {
    char buf[512] = "";
    GetWindowTextA(win(t), buf, sizeof buf);
    return buf;
  }
  static void sel(VokElement* t, int* a, int* b) {
    DWORD x = 0, y = 0;
    SendMessageA(win(t), EM_GETSEL, reinterpret_cast<WPARAM>(&x), reinterpret_cast<LPARAM>(&y));
    *a = static_cast<int>(x);
    *b = static_cast<int>(y);
  }
  // Letter keys have the upper-case code as their virtual key, so 'x' (120) is pressed as 88 and
  // arrives as a small x with no Shift held. Digits are their own key code. Events are handled
  // after each key so that the next one meets the finished text.
  static void type(const char* s) {
    for (; *s; ++s) {
      char c = *s;
      int vk = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
      bvTestKeyPress(vk);
      VokFlushEvents();
    }
  }
};

// One x is typed between b and c under each kind of answer: accepted, refused, replaced by the
// character returned, or passed on. The callback is offered "abxcd" each time, whatever is
// answered.
TEST_F(TextTest, TypedCharacterTable) {
  struct Row {
    int answer;
    const char* after;
    const char* call;
  } rows[] = {
      {VOK_DEFAULT, "abXcd", "text 120 [abxcd]"},
      {VOK_IGNORE, "abcd", "text 120 [abxcd]"},
      {'Q', "abQcd", "text 120 [abxcd]"},
      {VOK_PASS_ON, "abxcd", "text 120 [abxcd]"},
  };
  for (const Row& r : rows) {
    VokElement* t = text("ACTION=text, VALUE=abcd");
    SendMessageA(win(t), EM_SETSEL, 2, 2);
    answer = r.answer;
    valueInside.clear();
    type("x");
    std::string expect = r.after;
    if (r.answer == VOK_DEFAULT) expect = "abxcd";
    EXPECT_EQ(content(t), expect) << r.answer;
    EXPECT_EQ(calls(), Calls{r.call}) << r.answer;
    EXPECT_EQ(valueInside, "abcd") << "VALUE inside the callback is the text before";
    // The attribute must not be left on the element once the key has been handled.
    EXPECT_EQ(VokGetAttributeLocal(t, "IGNORE_DRIVER_VOKWIN"), nullptr);
    int a, b;
    sel(t, &a, &b);
    // A refusal leaves the caret at 2, where it was; the other answers leave one more character
    // before it, so it stands at 3.
    EXPECT_EQ(a, r.answer == VOK_IGNORE ? 2 : 3) << r.answer;
    EXPECT_EQ(a, b) << r.answer;
  }
}

TEST_F(TextTest, RefusedKeyPutsSelectionBack) {
  VokElement* t = text("ACTION=text, VALUE=hello");
  // The selection covers "ell", which a typed z would replace. A refusal must restore both the
  // text and the selection, not just a caret.
  SendMessageA(win(t), EM_SETSEL, 1, 4);
  answer = VOK_IGNORE;
  type("z");
  EXPECT_EQ(content(t), "hello");
  int a, b;
  sel(t, &a, &b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 4);
  calls().clear();
  SendMessageA(win(t), EM_SETSEL, 3, 3);
  bvTestKeyPress(VK_LEFT);
  VokFlushEvents();
  // A navigation key is offered too, as code 331 and with the text unchanged, and refusing it
  // keeps the caret from moving.
  EXPECT_EQ(calls(), Calls{"text 331 [hello]"});
  sel(t, &a, &b);
  EXPECT_EQ(a, 3) << "the refused Left leaves the caret";
}

// In a single line Enter is offered with the text unchanged and adds nothing. In a multiline the
// callback sees the new line as one "\n", while the control itself holds "\r\n".
TEST_F(TextTest, EnterInTextAndMultiline) {
  VokElement* t = text("ACTION=text, VALUE=ab");
  SendMessageA(win(t), EM_SETSEL, 2, 2);
  bvTestKeyPress(VK_RETURN);
  VokFlushEvents();
  EXPECT_EQ(calls(), Calls{"text 13 [ab]"});
  EXPECT_EQ(content(t), "ab");
  VokElement* m = text("ACTION=text, VALUE=ab", true);
  SendMessageA(win(m), EM_SETSEL, 2, 2);
  bvTestKeyPress(VK_RETURN);
  VokFlushEvents();
  EXPECT_EQ(calls(), Calls{"text 13 [ab\n]"});
  EXPECT_EQ(content(m), "ab\r\n");
}

TEST_F(TextTest, PasteAndCutOfferedOnce) {
  VokElement* t = text("ACTION=text, VALUE=abc");
  SendMessageA(win(t), EM_SETSEL, 0, 2);
  SendMessageA(win(t), WM_COPY, 0, 0);
  SendMessageA(win(t), EM_SETSEL, 3, 3);
  // With "ab" on the clipboard and the caret after "abc", the paste offers "abcab" as one call
  // with code 22, not one call for each character.
  keyWith(VK_CONTROL, 'V');
  EXPECT_EQ(calls(), Calls{"text 22 [abcab]"});
  EXPECT_EQ(content(t), "abcab");
  calls().clear();
  answer = VOK_IGNORE;
  SendMessageA(win(t), WM_PASTE, 0, 0);
  EXPECT_EQ(calls(), Calls{"text 22 [abcabab]"});
  EXPECT_EQ(content(t), "abcab") << "the refused paste is removed again";
  calls().clear();
  answer = VOK_DEFAULT;
  // Selects the first "a", so that cutting it leaves "bcab".
  SendMessageA(win(t), EM_SETSEL, 0, 1);
  keyWith(VK_SHIFT, VK_DELETE);
  // Shift+Delete is the control's cut, and is offered as one (never as
  // its virtual key 46, which reads as a typed ".").
  EXPECT_EQ(calls(), Calls{"text 24 [bcab]"}) << "Shift+Delete cuts once";
  // The caret goes behind the four characters left, so pasting the cut "a" gives "bcaba".
  SendMessageA(win(t), EM_SETSEL, 4, 4);
  calls().clear();
  SendMessageA(win(t), WM_PASTE, 0, 0);
  EXPECT_EQ(content(t), "bcaba") << "what Shift+Delete cut is on the clipboard";
}

TEST_F(TextTest, DeleteKeysTable) {
  struct Row {
    int modifier; // 0: none
    int answer;
    const char* call;
    const char* after;
  } rows[] = {
      {0, VOK_DEFAULT, "text 339 [acde]", "acde"},
      {0, VOK_IGNORE, "text 339 [acde]", "abcde"},
      {VK_SHIFT, VOK_DEFAULT, "text 24 [ade]", "ade"},
      {VK_SHIFT, VOK_IGNORE, "text 24 [ade]", "abcde"},
  };
  for (const Row& r : rows) {
    // Each row opens a control of its own, so the text and selection of one row can't affect the
    // next.
    VokElement* t = text("ACTION=text, VALUE=abcde");
    // Delete removes the character after the caret; Shift+Delete cuts "bc".
    if (r.modifier)
      SendMessageA(win(t), EM_SETSEL, 1, 3);
    else
      SendMessageA(win(t), EM_SETSEL, 1, 1);
    answer = r.answer;
    if (r.modifier)
      keyWith(r.modifier, VK_DELETE);
    else
      key(VK_DELETE);
    EXPECT_EQ(calls(), Calls{r.call}) << r.call << " answered " << r.answer;
    // A refused cut must bring "bc" back in its place, just as a refused Delete keeps the b.
    EXPECT_EQ(content(t), r.after) << r.call << " answered " << r.answer;
  }
}

TEST_F(TextTest, DigitsOnlyMaskRestoresAndWalksCaretBack) {
  VokElement* t = text("MASK_CB=mask, VALUE=12");
  // The mask record as the MASK setter makes it.
  struct Record {
    VokTextMaskNode* chain;
    int state;
  } record{vokTextMaskCompile("\\9#"), 0};
  ASSERT_NE(record.chain, nullptr);
  // The element gets only the address of the local record. It must be detached before the record
  // goes out of scope and before the chain is freed, which is why the test ends in that order.
  VokSetAttributeRaw(t, "__VOKWIN_TXTINFO__", &record);
  SendMessageA(win(t), EM_SETSEL, 1, 1);
  type("a");
  EXPECT_EQ(content(t), "12");
  int a, b;
  sel(t, &a, &b);
  EXPECT_EQ(a, 1) << "the caret is back where the key was pressed";
  EXPECT_EQ(calls(), Calls{"mask 0"});
  calls().clear();
  // A digit passes the mask at caret 1, turning "12" into "172", and the callback is not told of
  // it.
  type("7");
  EXPECT_EQ(content(t), "172");
  EXPECT_EQ(calls(), Calls{}) << "no key strokes of the driver's own";
  VokSetAttributeRaw(t, "__VOKWIN_TXTINFO__", nullptr);
  vokTextMaskNodeFree(record.chain);
}

TEST_F(TextTest, ForcedCharactersKeepLongTexts) {
  // One character short of the 61 in the mask, so the next digit completes the run and makes the
  // mask add its "-". The result is 62 characters long, and the caret goes behind them.
  std::string longText(60, '1');
  VokElement* t = text("");
  VokSetAttribute(t, "VALUE", longText.c_str());
  struct Record {
    VokTextMaskNode* chain;
    int state;
  } record{vokTextMaskCompile("\\(61-61)#-#"), 0};
  ASSERT_NE(record.chain, nullptr);
  VokSetAttributeRaw(t, "__VOKWIN_TXTINFO__", &record);
  SendMessageA(win(t), EM_SETSEL, 60, 60);
  type("1");
  // The whole text stays and the forced character follows it.
  EXPECT_EQ(content(t), std::string(61, '1') + "-");
  int a, b;
  sel(t, &a, &b);
  EXPECT_EQ(a, 62) << "the caret goes to the end";
  VokSetAttributeRaw(t, "__VOKWIN_TXTINFO__", nullptr);
  vokTextMaskNodeFree(record.chain);
}

TEST_F(TextTest, CaretReportedOncePerMove) {
  VokElement* t = text("CARET_CB=caret, VALUE=abc");
  SendMessageA(win(t), EM_SETSEL, 3, 3);
  click(t, 1, 5);
  click(t, 1, 5);
  // Offsets count from 0 and reported columns from 1, so offset 3 shows as column 4. The second
  // click lands where the caret already is and adds no report.
  EXPECT_EQ(calls(), (Calls{"caret 1,4", "caret 1,1"}));
}

TEST_F(TextTest, ASecondOpenAfterCloseStartsClean) {
  struct Record {
    VokTextMaskNode* chain;
    int state;
  } record{vokTextMaskCompile("\\9#"), 0};
  ASSERT_NE(record.chain, nullptr);
  VokElement* t = text("MASK_CB=mask, VALUE=12");
  VokSetAttributeRaw(t, "__VOKWIN_TXTINFO__", &record);
  SendMessageA(win(t), EM_SETSEL, 1, 1);
  // A rejected letter whose key is still down when the toolkit closes.
  bvTestKey('A', true);
  VokFlushEvents();
  ASSERT_EQ(content(t), "12") << "the letter was refused";
  // The record belongs to the test and is used again after the toolkit reopens, so it is taken off
  // the element before that is destroyed.
  VokSetAttributeRaw(t, "__VOKWIN_TXTINFO__", nullptr);
  for (VokElement* e : owned)
    VokDestroy(e);
  // The elements are gone, so the fixture's list must not keep pointers to them.
  owned.clear();
  VokClose();
  // The key comes up while the toolkit is closed, so the new session gets neither its press nor
  // its release.
  bvTestKey('A', false);
  ASSERT_EQ(VokOpen(), 0);
  // The functions registered before the close have to be registered again for the new session.
  drv_test::registerCallbacks();
  VokRegisterFunction("mask", vokFn(&maskCb));
  // The new session knows nothing of that key: a digit typed at the end is
  // kept there, and no refusal is reported for it.
  VokElement* u = text("MASK_CB=mask, VALUE=12");
  VokSetAttributeRaw(u, "__VOKWIN_TXTINFO__", &record);
  SendMessageA(win(u), EM_SETSEL, 2, 2);
  type("3");
  EXPECT_EQ(content(u), "123");
  int a, b;
  sel(u, &a, &b);
  EXPECT_EQ(a, 3) << "the caret stays after the digit";
  EXPECT_EQ(calls(), Calls{}) << "no refusal carried over from the closed session";
  VokSetAttributeRaw(u, "__VOKWIN_TXTINFO__", nullptr);
  vokTextMaskNodeFree(record.chain);
}

} // namespace
