// Keyboard: the key names and codes, virtual keys under the modifiers and
// the two layouts, key callbacks up the tree with K_ANY and pass-on, the
// close key, and the dialog's own keys (Enter, Esc, Tab).
#include <map>
#include <string>
#include <vector>

#include "driver_fixture.h"

namespace {

using drv_test::answerOf;
using drv_test::DriverTest;
using Calls = std::vector<std::string>;

// A key name and its code, filled from the toolkit's own key table so that an added key is tested
// without changing this code.
struct Entry {
  const char* name;
  int code;
};
// VOK_KEY_TABLE applies the macro it is given to each of its entries. The # turns the name into a
// string.
#define VOK_KEY_ENTRY(name, code) {#name, code},
const Entry kTable[] = {VOK_KEY_TABLE(VOK_KEY_ENTRY)};
#undef VOK_KEY_ENTRY

// Several names may share a code. Every name must lead to its code, but a code leads back only to
// the name listed first.
TEST(KeyNames, EveryNameAndTheFirstNameOfEveryCode) {
  std::map<int, const char*> first;
  for (const Entry& e : kTable) {
    EXPECT_EQ(vokKeyCode(e.name), e.code) << e.name;
    // emplace leaves an existing entry alone, so the first name of each code is the one kept.
    first.emplace(e.code, e.name);
  }
  for (const auto& [code, name] : first)
    EXPECT_STREQ(vokKeyName(code), name) << code;
  EXPECT_STREQ(vokKeyName(8), "K_BS");
  EXPECT_STREQ(vokKeyName(96), "K_grave");
  // A code without a name of its own comes back as the character itself, here 233, which is E9 in
  // hexadecimal.
  EXPECT_STREQ(vokKeyName(233), "\xE9");
  EXPECT_EQ(vokKeyCode("K_F5"), 319);
  // A name the table does not know counts as its first character: S is 83.
  EXPECT_EQ(vokKeyCode("Save"), 83);
  EXPECT_EQ(vokKeyCode("x"), 120);
  EXPECT_EQ(vokKeyCode("K_x"), 120);
}

// A virtual key, the modifiers held and the keyboard layout, with the code they must give. The
// layouts are the Windows language identifiers 0x0409 for US English and 0x0416 for Brazilian
// Portuguese. A code of 0 means that the combination has no key.
struct KeyCase {
  int vk;
  bool shift, ctrl, alt, caps;
  DWORD layout;
  int code;
};

// The key state follows the key messages the toolkit's thread takes from
// its queue, so the keys go to a focused control.
class KeyTranslation : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    VokElement* text = VokCreateText("");
    ASSERT_EQ(VokShow(keep(VokCreateDialog(text))), 0);
    VokSetFocus(text);
  }
  // Key states and the layout are put back before the toolkit closes, also when a row has failed,
  // so no modifier stays down.
  void TearDown() override {
    for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
      bvTestKey(vk, false);
    bvTestSetKeyboardLayout(0x0409);
    DriverTest::TearDown();
  }
};

TEST_F(KeyTranslation, VirtualKeysUnderModifiersAndLayouts) {
  // Characters above 127 appear as negative codes because they pass through a signed char: 231 -
  // 256 = -25. Shift and Caps Lock cancel each other on letters, so A with both gives 97, the
  // small letter.
  const KeyCase cases[] = {
      {'A', false, false, false, false, 0x0409, 97},
      {'A', true, false, false, false, 0x0409, 65},
      {'A', false, true, false, false, 0x0409, 1},
      {'A', false, false, true, false, 0x0409, 286},
      {'A', false, false, false, true, 0x0409, 65},
      {'A', true, false, false, true, 0x0409, 97},
      // Caps Lock shifts letters only.
      {VK_LEFT, false, false, false, true, 0x0409, K_LEFT},
      {VK_HOME, false, false, false, true, 0x0409, K_HOME},
      {VK_TAB, false, false, false, true, 0x0409, K_TAB},
      {VK_RETURN, false, false, false, true, 0x0409, K_CR},
      {'1', false, false, false, true, 0x0409, '1'},
      {VK_DELETE, false, false, false, true, 0x0409, K_DEL},
      {VK_LEFT, true, false, false, false, 0x0409, K_sLEFT},
      {VK_F10, false, true, false, false, 0x0409, K_cF10},
      {0x7A, true, false, false, false, 0x0409, K_sF11},
      {'2', true, false, false, false, 0x0409, '@'},
      {'0', true, false, false, false, 0x0409, ')'},
      {VK_NUMPAD0, false, false, true, false, 0x0409, K_m0},
      {VK_OEM_1, true, false, false, false, 0x0409, ':'},
      {VK_DELETE, true, false, false, false, 0x0409, 0},
      {0x07, false, false, false, false, 0x0409, 0},
      // AltGr is Ctrl with Alt.
      {'2', false, true, true, false, 0x0416, -78},
      {'2', false, true, true, false, 0x0409, 0},
      {VK_OEM_1, false, false, false, false, 0x0416, -25},
      {VK_OEM_1, false, false, false, true, 0x0416, -57},
      {0xC1, true, false, false, false, 0x0416, '?'},
      {0xC1, false, false, false, false, 0x0409, 0},
  };
  for (const KeyCase& c : cases) {
    bvTestSetKeyboardLayout(c.layout);
    // The flag is passed as the key's state, so a modifier left down by the previous row is
    // released here.
    bvTestKey(VK_SHIFT, c.shift);
    bvTestKey(VK_CONTROL, c.ctrl);
    bvTestKey(VK_MENU, c.alt);
    // Caps Lock is a toggle whose state is the low bit of GetKeyState. It is pressed only when
    // that differs from the row, since pressing it each time would flip it back.
    if (((GetKeyState(VK_CAPITAL) & 1) != 0) != c.caps) bvTestKeyPress(VK_CAPITAL);
    // GetKeyState changes only as the thread takes key messages from its queue, so the modifiers
    // have no effect until they are flushed.
    VokFlushEvents();
    EXPECT_EQ(vokwinKeyFromVirtual(c.vk), c.code)
        << "vk " << c.vk << " shift " << c.shift << " ctrl " << c.ctrl << " alt " << c.alt
        << " caps " << c.caps << " layout " << c.layout;
  }
  // The last row may leave the toggle on, which releasing keys in TearDown would not undo.
  if (GetKeyState(VK_CAPITAL) & 1) bvTestKeyPress(VK_CAPITAL);
  VokFlushEvents();
}

// Always asks for the search to go on, so the next callback up the tree gets the same key.
int passOn(VokElement* e, int code) {
  drv_test::note("pass " + drv_test::nameOf(e) + " " + std::to_string(code));
  return VOK_PASS_ON;
}

// A dialog with a text and two buttons in a box, the focus on the text. Key callbacks are searched
// from the focused element upwards, so they can be set on any level.
class KeyHook : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    VokRegisterFunction("pass", vokFn(&passOn));
    text = VokCreateText("");
    VokSetName("text", text);
    ok = VokCreateButton("Ok", "action");
    VokSetName("ok", ok);
    cancel = VokCreateButton("Cancel", "action");
    VokSetName("cancel", cancel);
    box = VokCreateVbox(text, ok, cancel, nullptr);
    VokSetName("box", box);
    dialog = keep(VokCreateDialog(box));
    VokSetName("dialog", dialog);
    VokSetAttributes(dialog, "TITLE=keys, CLOSE_CB=close");
    ASSERT_EQ(VokShow(dialog), 0);
    VokSetFocus(text);
    VokFlushEvents();
    calls().clear();
  }
  // Reads the native control, which shows whether a character got through to it after the key
  // callbacks had run.
  std::string textValue() {
    char buf[64] = "";
    GetWindowTextA(win(text), buf, sizeof buf);
    return buf;
  }
  VokElement *text = nullptr, *ok = nullptr, *cancel = nullptr, *box = nullptr, *dialog = nullptr;
};

// The callback sits on the dialog but is called with the focused text, as the log shows. VOK_CLOSE
// from a key does not hide the dialog directly: CLOSE_CB is asked first, and its default answer
// then hides it.
TEST_F(KeyHook, CtrlF10OnTheDialogClosesThroughItsCloseHandling) {
  VokSetAttribute(dialog, "K_cF10", "key");
  answerOf(drv_test::kKey) = VOK_CLOSE;
  keyWith(VK_CONTROL, VK_F10);
  answerOf(drv_test::kKey) = VOK_DEFAULT;
  EXPECT_EQ(calls(), (Calls{"key text 359", "close dialog"}));
  EXPECT_FALSE(IsWindowVisible(win(dialog)));
}

TEST_F(KeyHook, AnyKeyIgnoredSwallowsTheCharacter) {
  VokSetAttribute(text, "K_ANY", "key");
  // VOK_IGNORE has to keep the character from the control as well, not just end the search.
  answerOf(drv_test::kKey) = VOK_IGNORE;
  key('A');
  EXPECT_EQ(textValue(), "");
  answerOf(drv_test::kKey) = VOK_DEFAULT;
  key('B');
  // The second key is let through, and the text holds only b, so the first one was not merely
  // delayed.
  EXPECT_EQ(textValue(), "b");
  EXPECT_EQ(calls(), (Calls{"key text 97", "key text 98"}));
}

// K_a on the text is more specific than the inherited K_ANY, so it is called first. Its
// VOK_PASS_ON moves the search up, where K_ANY answers with the default and ends it, giving one
// call and not one per level.
TEST_F(KeyHook, PassOnClimbsWithTheFocusedElement) {
  VokSetAttribute(text, "K_a", "pass");
  VokSetAttribute(dialog, "K_ANY", "key");
  key('A');
  // The text's own name, then the box and the dialog inherit K_ANY.
  EXPECT_EQ(calls(), (Calls{"pass text 97", "key text 97"}));
  // Called directly, without a key press. The text has no K_b, so K_ANY is used.
  EXPECT_EQ(VokCallKeyCallbacks(text, 98), VOK_DEFAULT);
  EXPECT_EQ(calls().back(), "key text 98");
  VokSetAttribute(text, "K_c", "not-registered");
  EXPECT_EQ(VokCallKeyCallbacks(text, 99), 0) << "an unknown name ends the search";
}

TEST_F(KeyHook, NothingIsRaisedWhileANativeBoxIsOpen) {
  VokSetAttribute(dialog, "K_ANY", "key");
  // Begin and end must be paired: keys are left alone between them, and the last check shows that
  // the callbacks work again afterwards.
  vokwinMessageBoxBegin();
  key('A');
  vokwinMessageBoxEnd();
  EXPECT_EQ(calls(), Calls{});
  key('A');
  EXPECT_EQ(calls(), Calls{"key text 97"});
}

// Enter goes to DEFAULTENTER only while no button has the focus, so it picks ok from the text but
// cancel from the cancel button. Esc runs DEFAULTESC from anywhere.
TEST_F(KeyHook, EnterActivatesTheFocusedButtonAndEscTheDefault) {
  VokSetAttributes(dialog, "DEFAULTENTER=ok, DEFAULTESC=cancel");
  key(VK_RETURN);
  EXPECT_EQ(calls(), Calls{"action ok"});
  calls().clear();
  VokSetFocus(cancel);
  VokFlushEvents();
  key(VK_RETURN);
  EXPECT_EQ(calls(), Calls{"action cancel"}) << "the focused button, not DEFAULTENTER";
  calls().clear();
  VokSetFocus(text);
  VokFlushEvents();
  answerOf(drv_test::kAction) = VOK_CLOSE;
  key(VK_ESCAPE);
  answerOf(drv_test::kAction) = VOK_DEFAULT;
  // The VOK_CLOSE of an action ends the dialog without asking CLOSE_CB, unlike the same answer
  // from a key callback.
  EXPECT_EQ(calls(), Calls{"action cancel"});
  EXPECT_FALSE(IsWindowVisible(win(dialog))) << "Esc's close result ends the dialog";
}

// The focus is in the edit control inside the combo box, so a close sent to the focused window or
// its parent would hit the wrong one. It has to reach the dialog.
TEST_F(DriverTest, CloseKeyInAnEditableListClosesTheDialogNotTheCombo) {
  VokElement* list = VokCreateList("");
  VokSetAttributes(list, "1=a, 2=b, EDITBOX=YES, DROPDOWN=YES");
  VokElement* d = keep(VokCreateDialog(list));
  VokSetAttributes(d, "TITLE=combo, CLOSE_CB=close, K_cF10=key");
  ASSERT_EQ(VokShow(d), 0);
  VokSetFocus(list);
  VokFlushEvents();
  // This attribute holds a window handle stored as a pointer, not text, so it is cast back and
  // must never be read as a string.
  auto* edit =
      reinterpret_cast<HWND>(const_cast<char*>(VokGetAttributeLocal(list, "_EDITBOX_VOKWIN")));
  ASSERT_EQ(GetFocus(), edit);
  calls().clear();
  answerOf(drv_test::kKey) = VOK_CLOSE;
  keyWith(VK_CONTROL, VK_F10);
  answerOf(drv_test::kKey) = VOK_DEFAULT;
  // The inner edit control belongs to no element of its own. Its keys are reported for the list.
  EXPECT_EQ(calls(), (Calls{"key list 359", "close dialog"}));
  EXPECT_TRUE(IsWindow(win(list))) << "the combo box still exists";
  EXPECT_TRUE(IsWindow(edit));
  EXPECT_FALSE(IsWindowVisible(win(d)));
}

TEST_F(DriverTest, CanvasKeysReachKeypressAndTabLandsOnTheRadiosToggle) {
  // KEYPRESS_CB passes the code and then 1 for a press or 0 for a release, so the callback with
  // two integers fits.
  VokRegisterFunction("keypress", vokFn(&drv_test::sizeCb<drv_test::kKey>));
  VokElement* canvas = VokCreateCanvas("");
  VokSetAttributes(canvas, "KEYPRESS_CB=keypress, RASTERSIZE=40x30");
  VokSetName("canvas", canvas);
  VokElement* a = VokCreateToggle("a", "");
  VokElement* b = VokCreateToggle("b", "");
  VokSetAttribute(b, "VALUE", "ON");
  VokElement* d = keep(VokCreateDialog(
      VokCreateVbox(canvas, VokCreateRadio(VokCreateVbox(a, b, nullptr)), nullptr)));
  ASSERT_EQ(VokShow(d), 0);
  // A canvas is focused by a click, and keys reach it only after that.
  click(canvas, 5, 5);
  EXPECT_EQ(VokGetFocus(), canvas);
  calls().clear();
  key(VK_HOME);
  EXPECT_EQ(calls(), (Calls{"key canvas 327 1", "key canvas 327 0"}));
  key(VK_TAB);
  // In a radio group Tab stops at the toggle that is on, so a is skipped although it comes first.
  EXPECT_EQ(VokGetFocus(), b);
}

} // namespace
