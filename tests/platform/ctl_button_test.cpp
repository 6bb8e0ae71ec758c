/*
 * Exercises BUTTON controls with injected mouse and key input and with direct messages, then
 * checks their state, the notifications their parent receives and the pixels they paint. Controls
 * are made as children of the fixture's parent, and codes(id) gives the notifications logged in
 * rec for one control. Raw input is only queued, so a test must pump before it looks at the
 * outcome, and it clears rec.log where earlier notifications would confuse the count. An entry in
 * rec.answer lets a test supply the parent's reply to one message, as owner drawing and background
 * brushes need.
 */
#include "tests/platform/ctl_fixture.h"

namespace {

class ButtonTest : public ControlTest {};

struct ClickCase {
  DWORD style;
  std::vector<LRESULT> checksAfterClicks; // BM_GETCHECK after each click
};

TEST_F(ButtonTest, ClicksChangeTheCheckOfAutoStylesOnlyAndAlwaysNotify) {
  // Values are 0 unchecked, 1 checked and 2 indeterminate. An auto check box goes 0, 1, 0, 1 and
  // an auto three-state box 0, 1, 2, 0, while an auto radio button stays at 1 when clicked again.
  // The styles without AUTO leave the check to their parent, so it stays 0.
  const ClickCase cases[] = {
      {BS_PUSHBUTTON, {0, 0}},      {BS_CHECKBOX, {0, 0}}, {BS_AUTOCHECKBOX, {1, 0, 1}},
      {BS_AUTO3STATE, {1, 2, 0}},   {BS_3STATE, {0}},      {BS_RADIOBUTTON, {0}},
      {BS_AUTORADIOBUTTON, {1, 1}},
  };
  int id = 20;
  for (const ClickCase& c : cases) {
    HWND b = make("BUTTON", "Go", c.style, 10, 10, 80, 24, id);
    ASSERT_NE(b, nullptr);
    for (size_t i = 0; i < c.checksAfterClicks.size(); ++i) {
      rec.log.clear();
      // Clicks far apart in time are not double clicks.
      bvTestAdvanceClock(1000);
      click(b);
      EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), c.checksAfterClicks[i])
          << "style " << c.style << " click " << i;
      // Exactly one notification for each click, also for the styles whose check did not move.
      EXPECT_EQ(codes(id), std::vector<int>{BN_CLICKED}) << "style " << c.style;
    }
    DestroyWindow(b);
    ++id;
  }
}

TEST_F(ButtonTest, AutoRadioButtonsUncheckTheRestOfTheirGroupOnly) {
  // WS_GROUP starts a group that runs until the next control with that style, so the first three
  // belong together and the fourth is on its own.
  HWND r1 = make("BUTTON", "a", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 10, 80, 20, 1);
  HWND r2 = make("BUTTON", "b", BS_AUTORADIOBUTTON, 10, 40, 80, 20, 2);
  HWND r3 = make("BUTTON", "c", BS_AUTORADIOBUTTON, 10, 70, 80, 20, 3);
  HWND other = make("BUTTON", "d", BS_AUTORADIOBUTTON | WS_GROUP, 10, 100, 80, 20, 4);
  // Both groups begin with a checked button: the click on r3 must clear r1 and leave the other
  // group alone.
  SendMessageA(r1, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(other, BM_SETCHECK, BST_CHECKED, 0);
  click(r3);
  EXPECT_EQ(SendMessageA(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(r3, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(other, BM_GETCHECK, 0, 0), BST_CHECKED);
  // The checked radio is the group's tab stop.
  EXPECT_TRUE(GetWindowLongA(r3, GWL_STYLE) & WS_TABSTOP);
  // The style has moved: r1 was created with it and r3 without.
  EXPECT_FALSE(GetWindowLongA(r1, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(ButtonTest, ArrowKeysInADialogMoveAndCheckAutoRadios) {
  HWND r1 = make("BUTTON", "a", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 10, 80, 20, 1);
  HWND r2 = make("BUTTON", "b", BS_AUTORADIOBUTTON, 10, 40, 80, 20, 2);
  SendMessageA(r1, BM_SETCHECK, BST_CHECKED, 0);
  SetFocus(r1);
  bvTestKeyPress(VK_DOWN);
  MSG m;
  // The dialog code must see each message first, since it is what turns the arrow key into a move
  // within the group. Only messages it does not take are dispatched.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessageA(parent, &m)) DispatchMessageA(&m);
  EXPECT_EQ(GetFocus(), r2);
  EXPECT_EQ(SendMessageA(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ButtonTest, ReleasingOutsideCancelsTheClick) {
  HWND b = make("BUTTON", "Go", BS_PUSHBUTTON, 10, 10, 80, 24, 7);
  POINT p = centre(b);
  bvTestMouseMove(p.x, p.y);
  // Press and release are injected apart so that the state between them can be examined.
  bvTestMouseButton(0, true);
  bvTestPump();
  EXPECT_EQ(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  EXPECT_EQ(GetCapture(), b);
  // This point lies outside the button. The pushed look goes, but the capture still brings the
  // release to the button, which then gives the capture up without notifying.
  bvTestMouseMove(300, 250);
  bvTestPump();
  EXPECT_EQ(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  bvTestMouseButton(0, false);
  bvTestPump();
  EXPECT_TRUE(codes(7).empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ButtonTest, DoubleClickNotifiesOnlyWithNotifyStyle) {
  struct Case {
    DWORD style;
    std::vector<int> codes;
  };
  // With BS_NOTIFY a push button reports focus and double clicks; without it the second press
  // counts as another plain click. An auto radio button reports the double click even without that
  // style.
  const Case cases[] = {
      {BS_PUSHBUTTON | BS_NOTIFY, {BN_SETFOCUS, BN_CLICKED, BN_DOUBLECLICKED}},
      {BS_PUSHBUTTON, {BN_CLICKED, BN_CLICKED}},
      {BS_AUTORADIOBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
  };
  int id = 30;
  for (const Case& c : cases) {
    HWND b = make("BUTTON", "Go", c.style, 10, 10, 80, 24, id);
    rec.log.clear();
    // Separates the first click from the last one of the previous case. No time is added between
    // the two clicks below, so they form a double click.
    bvTestAdvanceClock(1000);
    POINT p = centre(b);
    bvTestMouseClick(p.x, p.y);
    bvTestMouseClick(p.x, p.y);
    bvTestPump();
    EXPECT_EQ(codes(id), c.codes) << "style " << c.style;
    SetFocus(parent);
    DestroyWindow(b);
    ++id;
  }
}

TEST_F(ButtonTest, SpaceBarAndBmClickClickTheFocusedButton) {
  HWND b = make("BUTTON", "Go", BS_AUTOCHECKBOX, 10, 10, 80, 24, 8);
  SetFocus(b);
  press(VK_SPACE);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageA(b, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(codes(8), (std::vector<int>{BN_CLICKED, BN_CLICKED}));
  // A disabled button ignores BM_CLICK, so the count stays at the two clicks made before.
  EnableWindow(b, FALSE);
  SendMessageA(b, BM_CLICK, 0, 0);
  EXPECT_EQ(codes(8).size(), 2u);
}

TEST_F(ButtonTest, SetCheckKeepsToTheStatesTheStyleHas) {
  HWND two = make("BUTTON", "", BS_CHECKBOX, 10, 10, 80, 20, 1);
  HWND three = make("BUTTON", "", BS_3STATE, 10, 40, 80, 20, 2);
  HWND push = make("BUTTON", "", BS_PUSHBUTTON, 10, 70, 80, 20, 3);
  // A style with two states turns indeterminate into checked, one with three keeps it, and a push
  // button has no check to set.
  SendMessageA(two, BM_SETCHECK, BST_INDETERMINATE, 0);
  SendMessageA(three, BM_SETCHECK, BST_INDETERMINATE, 0);
  SendMessageA(push, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageA(two, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(three, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  EXPECT_EQ(SendMessageA(push, BM_GETCHECK, 0, 0), 0);
  SendMessageA(push, BM_SETSTATE, TRUE, 0);
  // The whole value is compared, so this also shows that no check or focus bit is set.
  EXPECT_EQ(SendMessageA(push, BM_GETSTATE, 0, 0), BST_PUSHED);
}

TEST_F(ButtonTest, DialogCodesByKind) {
  // Dialog code asks for these bits to find default buttons and radio buttons. An owner-drawn
  // button reports itself as a button and nothing more, and a group box as static text.
  const std::pair<DWORD, LRESULT> cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_AUTOCHECKBOX, DLGC_BUTTON},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_GROUPBOX, DLGC_STATIC},
      {BS_OWNERDRAW, DLGC_BUTTON},
  };
  for (auto& c : cases) {
    HWND b = make("BUTTON", "", c.first, 0, 0, 50, 20);
    EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), c.second) << c.first;
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, GroupBoxLetsClicksThroughToItsParent) {
  HWND g = make("BUTTON", "Group", BS_GROUPBOX, 10, 10, 200, 100, 5);
  EXPECT_EQ(WindowFromPoint(centre(g)), parent);
  // This answer makes the search for a window go on to what lies beneath, which is how the parent
  // is found at the box's centre.
  EXPECT_EQ(SendMessageA(g, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

// At namespace level so that the WM_DRAWITEM handler, which captures nothing, can reach it. Clear
// it before each stage whose draws are to be counted.
std::vector<DRAWITEMSTRUCT> g_draws;

TEST_F(ButtonTest, OwnerDrawnButtonsGetDrawItemWithTheirState) {
  g_draws.clear();
  rec.answer[WM_DRAWITEM] = [](HWND, WPARAM, LPARAM lp) -> LRESULT {
    // Copied whole, because the structure is only good while the message is being handled.
    g_draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
    return TRUE;
  };
  HWND b = make("BUTTON", "", BS_OWNERDRAW, 10, 10, 60, 30, 42);
  ASSERT_FALSE(g_draws.empty());
  EXPECT_EQ(g_draws.back().CtlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(g_draws.back().CtlID, 42u);
  EXPECT_EQ(g_draws.back().itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_EQ(g_draws.back().hwndItem, b);
  EXPECT_EQ(g_draws.back().rcItem.right, 60);
  // Drops the draws made at creation, so that indexes 0 and 1 below are those of the press.
  g_draws.clear();
  POINT p = centre(b);
  bvTestMouseMove(p.x, p.y);
  bvTestMouseButton(0, true);
  bvTestPump();
  // Focus first, then the press.
  ASSERT_GE(g_draws.size(), 2u);
  EXPECT_EQ(g_draws[0].itemAction, static_cast<UINT>(ODA_FOCUS));
  EXPECT_TRUE(g_draws[0].itemState & ODS_FOCUS);
  EXPECT_EQ(g_draws[1].itemAction, static_cast<UINT>(ODA_SELECT));
  EXPECT_EQ(g_draws[1].itemState & (ODS_SELECTED | ODS_FOCUS),
            static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
  g_draws.clear();
  bvTestMouseButton(0, false);
  bvTestPump();
  ASSERT_FALSE(g_draws.empty());
  EXPECT_FALSE(g_draws[0].itemState & ODS_SELECTED);
  EXPECT_EQ(codes(42), std::vector<int>{BN_CLICKED});
  EnableWindow(b, FALSE);
  g_draws.clear();
  // A full repaint is asked for after the list is cleared, so the record checked comes from a
  // button already disabled.
  InvalidateRect(b, nullptr, TRUE);
  bvTestPump();
  ASSERT_FALSE(g_draws.empty());
  EXPECT_TRUE(g_draws.back().itemState & ODS_DISABLED);
}

TEST_F(ButtonTest, CheckMarkAndFocusRectangleArePainted) {
  const std::uint32_t ink = px(GetSysColor(COLOR_WINDOWTEXT));
  const std::uint32_t face = px(GetSysColor(COLOR_BTNFACE));
  HWND box = make("BUTTON", "", BS_AUTOCHECKBOX, 10, 10, 20, 20, 1);
  // The box is 13 pixels high, centred: rows 3..15, white inside its edge.
  auto boxInk = [&] {
    int n = 0;
    for (int y = 3; y < 16; ++y)
      for (int x = 0; x < 13; ++x)
        n += bvTestWindowPixel(box, x, y) == ink;
    return n;
  };
  EXPECT_EQ(boxInk(), 0);
  // The middle of the box: columns 0 to 12 centre on 6 and rows 3 to 15 on 9.
  EXPECT_EQ(bvTestWindowPixel(box, 6, 9), px(GetSysColor(COLOR_WINDOW)));
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  // A lower bound, which proves that a mark is there without fixing its exact shape.
  EXPECT_GE(boxInk(), 15);
  SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_EQ(boxInk(), 0);

  HWND push = make("BUTTON", "", BS_PUSHBUTTON, 100, 10, 60, 30, 2);
  EXPECT_EQ(bvTestWindowPixel(push, 4, 10), face);
  SetFocus(push);
  bvTestPump();
  // The dotted focus rectangle sits 4 pixels in and alternates.
  EXPECT_NE(bvTestWindowPixel(push, 4, 4), face);
  EXPECT_NE(bvTestWindowPixel(push, 4, 4), bvTestWindowPixel(push, 4, 5));
  // Pressed, the raised edge turns sunken: the top-left line darkens.
  std::uint32_t before = bvTestWindowPixel(push, 0, 10);
  SendMessageA(push, BM_SETSTATE, TRUE, 0);
  EXPECT_NE(bvTestWindowPixel(push, 0, 10), before);
}

HBRUSH g_red = nullptr;

TEST_F(ButtonTest, CheckBoxBackgroundComesFromCtlColorStatic) {
  g_red = CreateSolidBrush(RGB(255, 0, 0));
  rec.answer[WM_CTLCOLORSTATIC] = [](HWND, WPARAM, LPARAM) -> LRESULT {
    return reinterpret_cast<LRESULT>(g_red);
  };
  HWND box = make("BUTTON", "", BS_AUTOCHECKBOX, 10, 10, 60, 20, 1);
  // Column 50 is well to the right of the 13-pixel box, so only background is there. Window pixels
  // hold red in the high byte, unlike a COLORREF, where RGB(255, 0, 0) is 0x0000FF.
  EXPECT_EQ(bvTestWindowPixel(box, 50, 2), 0xFF0000u);
  DestroyWindow(box);
  // Deleted only after the window is gone, since the handler hands this brush out whenever the box
  // asks for its background.
  DeleteObject(g_red);
}

} // namespace
