/*
 * Checks the keyboard handling of IsDialogMessageA: Tab, arrows, Enter, Escape and Alt with a
 * letter. The first fixture uses plain child windows whose WM_GETDLGCODE answers come from a
 * table, so a test can make any of them act as a radio button, a push button or a control that
 * wants keys. The second uses real controls, where the mnemonics in their texts matter. Both queue
 * keys and then run a message loop that offers each message to the dialog before dispatching it,
 * and results are read from the focus and the recorded messages.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/standard_controls.h"
#include "tests/platform/user_recorder.h"

namespace {

// Controls answer WM_GETDLGCODE with what their id says, and count asks.
std::map<HWND, LRESULT> g_codes;
// Counts every query handled by the fixture's answer, whichever window was asked, so tests set it
// to 0 just before the keys they measure.
int g_asks = 0;

class DialogTest : public WindowTest {
protected:
  HWND dlg = nullptr;
  std::vector<HWND> c;
  void SetUp() override {
    WindowTest::SetUp();
    // These globals outlive a test, so entries for windows of an earlier one must go.
    g_codes.clear();
    g_asks = 0;
    dlg = top(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    rec.answer[WM_GETDLGCODE] = [](HWND h, WPARAM, LPARAM) -> LRESULT {
      ++g_asks;
      auto it = g_codes.find(h);
      // A window without an entry answers 0 and so claims no special treatment.
      return it == g_codes.end() ? 0 : it->second;
    };
    // 0 tab+group, 1 tab, 2 hidden tab, 3 disabled tab, 4 group (radio), 5 radio, 6 radio, 7
    // group+tab
    const DWORD styles[] = {WS_TABSTOP | WS_GROUP, WS_TABSTOP, WS_TABSTOP, WS_TABSTOP | WS_DISABLED,
                            WS_GROUP | WS_TABSTOP, 0,          0,          WS_GROUP | WS_TABSTOP};
    // Ids are 100 plus the index, so c[1] is 101 and c[7] is 107, which the Enter tests rely on.
    // Index 2 is the only one made without WS_VISIBLE.
    for (int i = 0; i < 8; ++i) {
      DWORD vis = i == 2 ? 0 : WS_VISIBLE;
      c.push_back(child(dlg, 100 + i, i * 30, 0, 20, 20, WS_CHILD | vis | styles[i]));
    }
    for (int i = 4; i <= 6; ++i)
      g_codes[c[i]] = DLGC_RADIOBUTTON | DLGC_BUTTON;
    rec.log.clear();
  }
  // Queues the whole key sequence before any of it is processed. The key state follows the
  // messages as they are retrieved, so Shift still counts as held when Tab reaches the dialog,
  // although its release is already waiting.
  void press(int vk, bool shift = false) {
    if (shift) bvTestKey(VK_SHIFT, true);
    bvTestKeyPress(vk);
    if (shift) bvTestKey(VK_SHIFT, false);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessageA(dlg, &m)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
  }
  int focusIndex() {
    HWND f = GetFocus();
    for (std::size_t i = 0; i < c.size(); ++i)
      if (c[i] == f) return static_cast<int>(i);
    // The focus is on none of the children, which matches no expected index.
    return -1;
  }
};

TEST_F(DialogTest, TabVisitsShownEnabledTabStopsAndWraps) {
  SetFocus(c[0]);
  // From 0 the walk skips the hidden 2 and the disabled 3, then 5 and 6, which have no WS_TABSTOP,
  // and wraps from 7 to 0.
  const int forward[] = {1, 4, 7, 0, 1};
  for (int want : forward) {
    press(VK_TAB);
    EXPECT_EQ(focusIndex(), want);
  }
  const int back[] = {0, 7, 4};
  for (int want : back) {
    press(VK_TAB, true);
    EXPECT_EQ(focusIndex(), want);
  }
}

// The group runs from 4 up to, but not including, 7, where the next WS_GROUP stands. Moving onto a
// radio button also clicks it: 6 is reached twice, by Right and by the wrapping Up, hence two
// BM_CLICK, while 5 is reached once.
TEST_F(DialogTest, ArrowsMoveWithinTheGroupAndClickRadios) {
  SetFocus(c[4]);
  rec.log.clear();
  press(VK_DOWN);
  EXPECT_EQ(focusIndex(), 5);
  press(VK_RIGHT);
  EXPECT_EQ(focusIndex(), 6);
  press(VK_DOWN); // wraps inside the group
  EXPECT_EQ(focusIndex(), 4);
  press(VK_UP);
  EXPECT_EQ(focusIndex(), 6);
  EXPECT_EQ(rec.of(c[5], {BM_CLICK}).size(), 1u);
  EXPECT_EQ(rec.of(c[6], {BM_CLICK}).size(), 2u);
}

TEST_F(DialogTest, ControlsThatWantKeysKeepThem) {
  // With these flags the dialog leaves Tab and the arrows to the control, so Tab arrives as a key
  // and then as a character, and the focus stays.
  g_codes[c[1]] = DLGC_WANTTAB | DLGC_WANTARROWS;
  SetFocus(c[1]);
  g_asks = 0;
  rec.log.clear();
  press(VK_TAB);
  EXPECT_EQ(focusIndex(), 1);
  EXPECT_EQ(g_asks, 2); // once for the key down, once for the tab character
  EXPECT_EQ(rec.of(c[1], {WM_KEYDOWN, WM_CHAR}), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
  press(VK_DOWN);
  EXPECT_EQ(focusIndex(), 1);
}

// With no default button named, Enter gives IDOK, unless the focus is on a push button, whose own
// id then counts. Escape gives IDCANCEL even with a push button focused.
TEST_F(DialogTest, EnterAndEscapeBecomeCommands) {
  struct Row {
    LRESULT focusCode;
    int vk;
    WORD id;
  };
  const Row rows[] = {
      {0, VK_RETURN, IDOK},
      {DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON, VK_RETURN, 101}, // the focused push button
      {DLGC_DEFPUSHBUTTON | DLGC_BUTTON, VK_ESCAPE, IDCANCEL},
  };
  for (const Row& r : rows) {
    g_codes[c[1]] = r.focusCode;
    SetFocus(c[1]);
    g_asks = 0;
    rec.log.clear();
    press(r.vk);
    auto it = std::find_if(rec.log.begin(), rec.log.end(),
                           [&](const Recorded& x) { return x.msg == WM_COMMAND; });
    ASSERT_NE(it, rec.log.end()) << r.vk;
    EXPECT_EQ(it->hwnd, dlg);
    EXPECT_EQ(LOWORD(it->wp), r.id);
    EXPECT_EQ(HIWORD(it->wp), BN_CLICKED);
    EXPECT_EQ(g_asks, 1) << "one WM_GETDLGCODE per key down";
  }
  // DM_GETDEFID names another default.
  g_codes[c[1]] = 0;
  rec.answer[DM_GETDEFID] = [](HWND, WPARAM, LPARAM) -> LRESULT {
    return MAKELONG(107, DC_HASDEFID);
  };
  rec.log.clear();
  press(VK_RETURN);
  auto it = std::find_if(rec.log.begin(), rec.log.end(),
                         [&](const Recorded& x) { return x.msg == WM_COMMAND; });
  ASSERT_NE(it, rec.log.end());
  EXPECT_EQ(LOWORD(it->wp), 107);
  // The command carries the handle of the control with the default id, 107, which is c[7].
  EXPECT_EQ(it->lp, reinterpret_cast<LPARAM>(c[7]));
}

TEST_F(DialogTest, MessagesOfOtherWindowsAreNotTaken) {
  HWND other = top(WS_POPUP | WS_VISIBLE, 400, 0, 50, 50);
  // The message is for a window outside dlg, so even Tab must be left to the caller.
  MSG m{other, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessageA(dlg, &m));
  EXPECT_FALSE(IsDialogMessageA(nullptr, &m));
}

// Alt with a letter over real controls: buttons, a check box, radio
// buttons and labels, some of them unable to take it.
class MnemonicTest : public WindowTest {
protected:
  HWND dlg = nullptr;
  // Sorted by key, not by creation, so it says nothing about the order in which the dialog
  // searches.
  std::map<std::string, HWND> w;
  void SetUp() override {
    WindowTest::SetUp();
    dlg = top(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    // The order of the rows is the order of the search: a label passes its letter on to a control
    // after it. "Fish && &Chips" has C as its letter, because "&&" stands for a plain ampersand.
    // "gap" is followed by a disabled edit, so its letter must reach the one after that.
    const struct {
      const char* key;
      const char* cls;
      const char* text;
      DWORD style;
    } made[] = {
        {"first", "EDIT", "", WS_TABSTOP},
        {"label", "STATIC", "&Second:", 0},
        {"second", "EDIT", "", WS_TABSTOP},
        {"apply", "BUTTON", "&Apply", WS_TABSTOP | BS_PUSHBUTTON},
        {"owner", "BUTTON", "&Owner", WS_TABSTOP | BS_OWNERDRAW},
        {"bold", "BUTTON", "&Bold", WS_TABSTOP | BS_AUTOCHECKBOX},
        {"red", "BUTTON", "&Red", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
        {"green", "BUTTON", "&Green", BS_AUTORADIOBUTTON},
        {"fish", "BUTTON", "Fish && &Chips", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON},
        {"off", "BUTTON", "&Disabled", WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON},
        {"plain", "STATIC", "&Tal e qual", SS_NOPREFIX},
        {"gap", "STATIC", "&Under:", 0},
        {"skipped", "EDIT", "", WS_TABSTOP | WS_DISABLED},
        {"under", "EDIT", "", WS_TABSTOP},
    };
    int id = 200;
    for (const auto& m : made) {
      // Ids count from 200 and set the position too: "apply" is 203 and sits at y = 10 + 3 * 20 =
      // 70.
      w[m.key] = CreateWindowExA(
          0, m.cls, m.text, WS_CHILD | WS_VISIBLE | m.style, 10, 10 + (id - 200) * 20, 120, 18, dlg,
          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
      ++id;
    }
    SetFocus(w["first"]);
    bvTestPump();
    rec.log.clear();
  }
  void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessageA(dlg, &m)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
  }
  // The letter is pressed and released while Alt is down, and nothing is pumped until the whole
  // sequence is queued.
  void alt(int vk, bool shift = false) {
    bvTestKey(VK_MENU, true);
    if (shift) bvTestKey(VK_SHIFT, true);
    bvTestKeyPress(vk);
    if (shift) bvTestKey(VK_SHIFT, false);
    bvTestKey(VK_MENU, false);
    pump();
  }
  // The controls whose click the dialog heard, by their keys.
  std::string clicked() {
    std::string s;
    for (const Recorded& r : rec.log)
      if (r.hwnd == dlg && r.msg == WM_COMMAND && HIWORD(r.wp) == BN_CLICKED)
        for (auto& [key, h] : w)
          if (reinterpret_cast<LPARAM>(h) == r.lp) s += (s.empty() ? "" : " ") + key;
    return s;
  }
  std::string focused() {
    for (auto& [key, h] : w)
      if (GetFocus() == h) return key;
    return GetFocus() == dlg ? "dialog" : "none";
  }
  // The key must be one from the table: operator[] would add an unknown one with a null handle,
  // which focused() would then match when no window has the focus.
  bool checked(const char* key) { return SendMessageA(w[key], BM_GETCHECK, 0, 0) == BST_CHECKED; }
};

TEST_F(MnemonicTest, AltWithALetterPressesTurnsOrMovesOn) {
  // Rows depend on each other, since the focus carries over. F, D and T find nothing and leave it
  // on "fish", where C had put it; Q likewise leaves it on "under".
  const struct {
    int vk;
    bool shift;
    const char* clicked; // what the dialog heard pressed
    const char* focus;   // where the focus is afterwards
  } rows[] = {
      {'A', false, "apply", "apply"}, {'O', false, "owner", "owner"}, {'B', false, "bold", "bold"},
      {'B', true, "bold", "bold"},    {'G', false, "green", "green"}, {'R', false, "red", "red"},
      {'S', false, "", "second"},     {'C', false, "fish", "fish"},   {'F', false, "", "fish"},
      {'D', false, "", "fish"},       {'T', false, "", "fish"},       {'U', false, "", "under"},
      {'Q', false, "", "under"},
  };
  bool bold = false;
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(1, static_cast<char>(r.vk)) + (r.shift ? " with Shift" : ""));
    rec.log.clear();
    alt(r.vk, r.shift);
    EXPECT_EQ(clicked(), r.clicked);
    EXPECT_EQ(focused(), r.focus);
    if (r.vk == 'B') {
      // B comes twice, without and with Shift, so the box goes on and then off again.
      bold = !bold;
      EXPECT_EQ(checked("bold"), bold) << "each Alt+B turns the check box";
    }
    if (r.vk == 'G' || r.vk == 'R') {
      // Green is turned on first and red second, so the R row also shows that green goes off with
      // it.
      EXPECT_EQ(checked("green"), r.vk == 'G');
      EXPECT_EQ(checked("red"), r.vk == 'R');
    }
  }
  // Letters typed without Alt go to the text that has the focus.
  SetFocus(w["second"]);
  bvTestKeyPress('A');
  pump();
  char text[8] = "";
  GetWindowTextA(w["second"], text, sizeof text);
  EXPECT_STREQ(text, "a");
  EXPECT_EQ(clicked(), "");
}

TEST_F(MnemonicTest, TheSearchBeginsAfterTheFocusAndGoesRound) {
  // Two labels with one letter: the one after the focus wins, then the other.
  HWND again = CreateWindowExA(0, "STATIC", "&Sobre:", WS_CHILD | WS_VISIBLE, 200, 10, 80, 18, dlg,
                               reinterpret_cast<HMENU>(300), nullptr, nullptr);
  HWND last = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 200, 30, 80, 18,
                              dlg, reinterpret_cast<HMENU>(301), nullptr, nullptr);
  ASSERT_NE(again, nullptr);
  // The focus starts on "first", so "&Second:" is met before "&Sobre:". From "second" the next
  // match is "&Sobre:", and from its edit the search wraps to the start.
  alt('S');
  EXPECT_EQ(focused(), "second");
  alt('S');
  // The two extra windows are not in w, so focused() could not name this one.
  EXPECT_EQ(GetFocus(), last);
  alt('S');
  EXPECT_EQ(focused(), "second");
}

} // namespace
