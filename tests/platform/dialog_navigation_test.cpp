#include <gtest/gtest.h>

#include "tests/platform/user_recorder.h"

namespace {

// Controls answer WM_GETDLGCODE with what their id says, and count asks.
std::map<HWND, LRESULT> g_codes;
int g_asks = 0;

class DialogTest : public WindowTest {
protected:
  HWND dlg = nullptr;
  std::vector<HWND> c;
  void SetUp() override {
    WindowTest::SetUp();
    g_codes.clear();
    g_asks = 0;
    dlg = top(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    rec.answer[WM_GETDLGCODE] = [](HWND h, WPARAM, LPARAM) -> LRESULT {
      ++g_asks;
      auto it = g_codes.find(h);
      return it == g_codes.end() ? 0 : it->second;
    };
    // 0 tab+group, 1 tab, 2 hidden tab, 3 disabled tab, 4 group (radio), 5 radio, 6 radio, 7
    // group+tab
    const DWORD styles[] = {WS_TABSTOP | WS_GROUP, WS_TABSTOP, WS_TABSTOP, WS_TABSTOP | WS_DISABLED,
                            WS_GROUP | WS_TABSTOP, 0,          0,          WS_GROUP | WS_TABSTOP};
    for (int i = 0; i < 8; ++i) {
      DWORD vis = i == 2 ? 0 : WS_VISIBLE;
      c.push_back(child(dlg, 100 + i, i * 30, 0, 20, 20, WS_CHILD | vis | styles[i]));
    }
    for (int i = 4; i <= 6; ++i)
      g_codes[c[i]] = DLGC_RADIOBUTTON | DLGC_BUTTON;
    rec.log.clear();
  }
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
    return -1;
  }
};

TEST_F(DialogTest, TabVisitsShownEnabledTabStopsAndWraps) {
  SetFocus(c[0]);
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
  EXPECT_EQ(it->lp, reinterpret_cast<LPARAM>(c[7]));
}

TEST_F(DialogTest, MessagesOfOtherWindowsAreNotTaken) {
  HWND other = top(WS_POPUP | WS_VISIBLE, 400, 0, 50, 50);
  MSG m{other, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessageA(dlg, &m));
  EXPECT_FALSE(IsDialogMessageA(nullptr, &m));
}

} // namespace
