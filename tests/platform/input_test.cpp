/*
 * Feeds made-up mouse and key events into the input layer and checks which window gets which
 * message, in what order and with what parameters. A test injects events, calls pump() so that
 * they are retrieved and dispatched, then reads the recorder's log, which it clears before the
 * part it wants to judge. Some effects are checked before any pump, because they come with the
 * call itself. Time is moved by hand with bvTestAdvanceClock, so double clicks do not depend on
 * how fast the test runs.
 */
#include <gtest/gtest.h>

#include "tests/platform/user_recorder.h"

namespace {

using Msgs = std::vector<UINT>;

// Takes messages until the queue is empty and then returns, where a GetMessage loop would wait.
// TranslateMessage has to come before the dispatch: it posts the character message for a key
// press, and this same loop then picks that up.
void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// The frame is a popup without border or caption at the screen's origin, so its client coordinates
// equal screen coordinates, and a direct child's position can be used as a click position. The log
// is cleared last, so that messages from creating the frame are not counted.
class InputTest : public WindowTest {
protected:
  HWND frame = nullptr;
  void SetUp() override {
    WindowTest::SetUp();
    frame = top(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    pump();
    rec.log.clear();
  }
};

TEST_F(InputTest, ClicksGoToTheDeepestChildInClientCoordinates) {
  HWND a = child(frame, 1, 50, 50, 100, 100);
  HWND a1 = child(a, 2, 10, 10, 20, 20);
  rec.log.clear();
  // a1 starts at 50 + 10 = 60 on both axes, so the screen point (65, 66) is (5, 6) in its client
  // area.
  bvTestMouseClick(65, 66);
  pump();
  auto downs = rec.pairs({WM_LBUTTONDOWN, WM_LBUTTONUP});
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].first, a1);
  auto it = std::find_if(rec.log.begin(), rec.log.end(),
                         [](const Recorded& r) { return r.msg == WM_LBUTTONDOWN; });
  EXPECT_EQ(GET_X_LPARAM(it->lp), 5);
  EXPECT_EQ(GET_Y_LPARAM(it->lp), 6);
  EXPECT_EQ(it->wp & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
}

TEST_F(InputTest, WindowFromPointFindsWhatAClickWouldReach) {
  HWND a = child(frame, 1, 50, 50, 100, 100);
  // Made without WS_VISIBLE, so it is hidden from the start.
  HWND hidden = child(frame, 2, 200, 50, 50, 50, WS_CHILD);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), a);
  EXPECT_EQ(WindowFromPoint(POINT{210, 60}), frame); // hidden children are passed over
  EXPECT_EQ(WindowFromPoint(POINT{1000, 900}), nullptr);
  // ChildWindowFromPoint looks at the direct children only, hidden ones too.
  EXPECT_EQ(ChildWindowFromPoint(frame, POINT{210, 60}), hidden);
  // A point inside the parent but on no child gives the parent itself; one outside the parent
  // gives null.
  EXPECT_EQ(ChildWindowFromPoint(frame, POINT{10, 10}), frame);
  EXPECT_EQ(ChildWindowFromPoint(frame, POINT{-5, 10}), nullptr);
}

TEST_F(InputTest, TransparentHitTestPassesToTheWindowBelow) {
  HWND below = child(frame, 1, 0, 0, 200, 200);
  HWND group = child(frame, 2, 0, 0, 200, 200); // later: below in z-order
  // Without this the group would lie under the other child, and the click would reach that one
  // whatever the hit test answered.
  SetWindowPos(group, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  rec.answer[WM_NCHITTEST] = [group](HWND h, WPARAM w, LPARAM l) -> LRESULT {
    return h == group ? HTTRANSPARENT : DefWindowProcA(h, WM_NCHITTEST, w, l);
  };
  bvTestMouseClick(20, 20);
  pump();
  auto downs = rec.pairs({WM_LBUTTONDOWN});
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].first, below);
}

TEST_F(InputTest, CaptureTakesMouseOutsideTheWindow) {
  HWND a = child(frame, 1, 0, 0, 50, 50);
  HWND b = child(frame, 2, 100, 100, 50, 50);
  SetCapture(a);
  EXPECT_EQ(GetCapture(), a);
  bvTestMouseMove(120, 120);
  // A release with no press before it: the capture alone decides who gets it. The window a starts
  // at (0, 0), so x stays 120 in its client coordinates although a is only 50 wide.
  bvTestMouseButton(0, false);
  pump();
  EXPECT_TRUE(rec.of(b, {WM_MOUSEMOVE, WM_LBUTTONUP}).empty());
  EXPECT_EQ(rec.of(a, {WM_MOUSEMOVE, WM_LBUTTONUP}), (Msgs{WM_MOUSEMOVE, WM_LBUTTONUP}));
  auto up = std::find_if(rec.log.begin(), rec.log.end(),
                         [](const Recorded& r) { return r.msg == WM_LBUTTONUP; });
  EXPECT_EQ(GET_X_LPARAM(up->lp), 120);
  rec.log.clear();
  ReleaseCapture();
  // No pump is needed here, as ReleaseCapture sends the message before it returns.
  EXPECT_EQ(rec.of(a, {WM_CAPTURECHANGED}), (Msgs{WM_CAPTURECHANGED}));
  bvTestMouseMove(121, 121);
  pump();
  EXPECT_EQ(rec.of(b, {WM_MOUSEMOVE}), (Msgs{WM_MOUSEMOVE}));
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskAndWithinTime) {
  HWND dbl = child(frame, 1, 0, 0, 50, 50, WS_CHILD | WS_VISIBLE, "rec");
  HWND plain = child(frame, 2, 100, 0, 50, 50, WS_CHILD | WS_VISIBLE, "recplain");
  struct Row {
    int x;
    DWORD gap;
    HWND who;
    Msgs want;
  };
  // The gaps lie on either side of the double-click time: 100 is within it, 600 is not. A double
  // click replaces the second WM_LBUTTONDOWN and does not come on top of it. The third row has the
  // short gap too, but its window's class gets two ordinary presses.
  const Row rows[] = {
      {10, 100, dbl, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {10, 600, dbl, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {110, 100, plain, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
  };
  for (const Row& r : rows) {
    // Keeps the first click of a row from pairing with the last click of the row before.
    bvTestAdvanceClock(2000);
    rec.log.clear();
    bvTestMouseClick(r.x, 10);
    bvTestAdvanceClock(r.gap);
    bvTestMouseClick(r.x, 10);
    pump();
    EXPECT_EQ(rec.of(r.who, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}), r.want) << r.gap;
  }
  // A second click too far away is a new click.
  bvTestAdvanceClock(2000);
  rec.log.clear();
  // The clock stands still between these two and both land in the same window, so only the 10
  // pixels between them can make the second a new click.
  bvTestMouseClick(10, 10);
  bvTestMouseClick(20, 10);
  pump();
  EXPECT_TRUE(rec.of(dbl, {WM_LBUTTONDBLCLK}).empty());
}

TEST_F(InputTest, DisabledWindowsGetNoInput) {
  HWND a = child(frame, 1, 0, 0, 50, 50);
  EnableWindow(a, FALSE);
  bvTestMouseClick(10, 10);
  pump();
  EXPECT_TRUE(rec.of(a, {WM_LBUTTONDOWN}).empty());
  // The click on a disabled child goes to its enabled parent. Once the frame is disabled as well,
  // nobody gets it.
  EXPECT_EQ(rec.of(frame, {WM_LBUTTONDOWN}), (Msgs{WM_LBUTTONDOWN}));
  rec.log.clear();
  EnableWindow(frame, FALSE);
  bvTestMouseClick(100, 100);
  pump();
  // A null window here matches messages to any window.
  EXPECT_TRUE(rec.of(nullptr, {WM_LBUTTONDOWN}).empty());
}

TEST_F(InputTest, WheelGoesToTheWindowUnderThePointerInScreenCoordinates) {
  HWND a = child(frame, 1, 0, 0, 50, 50);
  HWND b = child(frame, 2, 100, 100, 50, 50);
  HWND c = child(frame, 3, 200, 100, 50, 50);
  // The order of choice is the capture, then the window under the pointer, then the focus. Since a
  // has the focus in every row, the first row shows that focus does not win over the pointer. The
  // point (900, 700) is outside the 400 by 300 frame.
  const struct {
    const char* name;
    POINT at;
    HWND capture;
    HWND want;
  } rows[] = {
      {"over an unfocused window", {120, 120}, nullptr, b},
      {"over the focused one", {10, 10}, nullptr, a},
      {"over none of the layer's windows: the focus", {900, 700}, nullptr, a},
      {"while another holds the mouse", {120, 120}, c, c},
  };
  for (const auto& row : rows) {
    SetFocus(a);
    if (row.capture) SetCapture(row.capture);
    bvTestMouseMove(row.at.x, row.at.y);
    pump();
    rec.log.clear();
    bvTestMouseWheel(-WHEEL_DELTA);
    pump();
    ReleaseCapture();
    auto it = std::find_if(rec.log.begin(), rec.log.end(),
                           [](const Recorded& r) { return r.msg == WM_MOUSEWHEEL; });
    ASSERT_NE(it, rec.log.end()) << row.name;
    EXPECT_EQ(it->hwnd, row.want) << row.name;
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(it->wp), -WHEEL_DELTA) << row.name;
    // Unlike the button messages, the wheel carries screen coordinates: over b, which starts at
    // (100, 100), x stays 120 and does not become 20.
    EXPECT_EQ(GET_X_LPARAM(it->lp), row.at.x) << row.name;
    EXPECT_EQ(GET_Y_LPARAM(it->lp), row.at.y) << row.name;
  }
}

TEST_F(InputTest, KeyStateFollowsRetrievedMessages) {
  SetFocus(frame);
  bvTestKey(VK_SHIFT, true);
  // The down state is the top bit of a signed short, so a held key reads as negative. GetKeyState
  // changes only as key messages are taken from the queue, while GetAsyncKeyState follows the key
  // at once.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0); // not retrieved yet
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  pump();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  bvTestKey(VK_SHIFT, false);
  bvTestKeyPress(VK_CAPITAL);
  pump();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  // The low bit is the toggle, which each full press of Caps Lock flips. The second press below
  // turns it off again.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  bvTestKeyPress(VK_CAPITAL);
  pump();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
}

TEST_F(InputTest, TranslateGivesUsLayoutCharacters) {
  SetFocus(frame);
  struct Row {
    std::vector<int> held;
    bool caps;
    int vk;
    int ch; // -1: no WM_CHAR
  };
  // Caps Lock and Shift cancel out on a letter, so both together give 'a'. Control with a letter
  // gives its place in the alphabet, so C gives 3. Control and Alt together with '2' give no
  // character at all.
  const Row rows[] = {
      {{}, false, 'A', 'a'},         {{VK_SHIFT}, false, 'A', 'A'},
      {{}, true, 'A', 'A'},          {{VK_SHIFT}, true, 'A', 'a'},
      {{VK_CONTROL}, false, 'C', 3}, {{VK_SHIFT}, false, '2', '@'},
      {{}, false, '2', '2'},         {{VK_SHIFT}, false, VK_OEM_1, ':'},
      {{}, false, VK_RETURN, '\r'},  {{}, false, VK_NUMPAD0 + 7, '7'},
      {{}, false, VK_LEFT, -1},      {{VK_CONTROL, VK_MENU}, false, '2', -1},
  };
  for (const Row& r : rows) {
    if (r.caps) bvTestKeyPress(VK_CAPITAL);
    for (int k : r.held)
      bvTestKey(k, true);
    // The modifiers must be retrieved before the key under test, and the log cleared after them,
    // so that only messages from that key are left to look at.
    pump();
    rec.log.clear();
    bvTestKeyPress(r.vk);
    pump();
    auto chars = rec.of(frame, {WM_CHAR, WM_SYSCHAR});
    if (r.ch < 0) {
      EXPECT_TRUE(chars.empty()) << r.vk;
    } else {
      auto it = std::find_if(rec.log.begin(), rec.log.end(),
                             [](const Recorded& x) { return x.msg == WM_CHAR; });
      ASSERT_NE(it, rec.log.end()) << r.vk;
      EXPECT_EQ(static_cast<int>(it->wp), r.ch) << r.vk;
    }
    // Puts held keys and Caps Lock back and pumps, since the key state carries over into the next
    // row.
    for (int k : r.held)
      bvTestKey(k, false);
    if (r.caps) bvTestKeyPress(VK_CAPITAL);
    pump();
  }
}

TEST_F(InputTest, AltMakesSystemKeys) {
  SetFocus(frame);
  bvTestKey(VK_MENU, true);
  bvTestKeyPress('X');
  bvTestKey(VK_MENU, false);
  pump();
  auto keys = rec.of(frame, {WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_CHAR});
  // The first WM_SYSKEYDOWN is Alt itself, the second is X. WM_KEYDOWN and WM_CHAR are in the
  // filter to show that neither came.
  EXPECT_EQ(keys, (Msgs{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR}));
  auto it = std::find_if(rec.log.begin(), rec.log.end(),
                         [](const Recorded& x) { return x.msg == WM_SYSCHAR; });
  // Bit 29 of a key message's lParam says that Alt was down.
  EXPECT_TRUE(it->lp & (1L << 29));
}

TEST_F(InputTest, FocusMovesWithKillAndSetFocus) {
  HWND a = child(frame, 1, 0, 0, 10, 10), b = child(frame, 2, 20, 0, 10, 10);
  SetFocus(a);
  rec.log.clear();
  EXPECT_EQ(SetFocus(b), a);
  // SetFocus sends both messages before it returns, the loser's first. The wParam of WM_KILLFOCUS
  // names the window that gains the focus.
  auto seq = rec.pairs({WM_KILLFOCUS, WM_SETFOCUS});
  ASSERT_EQ(seq.size(), 2u);
  EXPECT_EQ(seq[0], std::make_pair(a, static_cast<UINT>(WM_KILLFOCUS)));
  EXPECT_EQ(seq[1], std::make_pair(b, static_cast<UINT>(WM_SETFOCUS)));
  auto kill = std::find_if(rec.log.begin(), rec.log.end(),
                           [](const Recorded& x) { return x.msg == WM_KILLFOCUS; });
  EXPECT_EQ(kill->wp, reinterpret_cast<WPARAM>(b));
  // Destroying the focused child hands focus to its parent.
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), frame);
}

TEST_F(InputTest, ClickActivatesAnInactiveWindowThroughMouseActivate) {
  HWND other = top(WS_POPUP | WS_VISIBLE, 500, 0, 100, 100);
  // The window shown last is the active one, so the frame is inactive when it is clicked.
  EXPECT_EQ(GetActiveWindow(), other);
  rec.log.clear();
  // This answer activates the window but drops the press, so the log below has the release without
  // a WM_LBUTTONDOWN.
  rec.answer[WM_MOUSEACTIVATE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return MA_ACTIVATEANDEAT; };
  bvTestMouseClick(10, 10);
  pump();
  EXPECT_EQ(GetActiveWindow(), frame);
  EXPECT_EQ(rec.of(frame, {WM_MOUSEACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP}),
            (Msgs{WM_MOUSEACTIVATE, WM_LBUTTONUP}));
  auto act = std::find_if(rec.log.begin(), rec.log.end(), [&](const Recorded& x) {
    return x.msg == WM_ACTIVATE && x.hwnd == frame;
  });
  ASSERT_NE(act, rec.log.end());
  EXPECT_EQ(LOWORD(act->wp), WA_CLICKACTIVE);
}

TEST_F(InputTest, CloseBoxClosesTheWindow) {
  HWND h = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  pump();
  RECT r;
  GetWindowRect(h, &r);
  int f = GetSystemMetrics(SM_CXFRAME), cap = GetSystemMetrics(SM_CYCAPTION);
  // Aims at the middle of the close box, going in from the top right corner. With a frame of 4 and
  // a caption of 19, for example, a right edge of 400 gives x = 400 - 4 - 2 - 7 - 2 = 385, and a
  // top of 100 gives y = 100 + 4 + 9 = 113.
  POINT box{r.right - f - 2 - (cap - 5) / 2 - 2, r.top + f + cap / 2};
  EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(box.x, box.y)), HTCLOSE);
  EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(r.left + 50, box.y)), HTCAPTION);
  EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(r.left + 50, r.top + 100)), HTCLIENT);
  EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, r.top + 100)), HTLEFT);
  bvTestMouseClick(box.x, box.y);
  pump();
  EXPECT_FALSE(IsWindow(h));
  // The click turns into a system command first, and that leads to WM_CLOSE, whose default
  // handling destroys the window.
  EXPECT_EQ(rec.of(nullptr, {WM_SYSCOMMAND, WM_CLOSE}), (Msgs{WM_SYSCOMMAND, WM_CLOSE}));
}

TEST_F(InputTest, ClassCursorIsSetOverTheClientArea) {
  HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
  SetClassLongPtrA(frame, GCL_HCURSOR, reinterpret_cast<LONG_PTR>(cross));
  // Starts from no cursor, so the cross seen below must come from the move.
  SetCursor(nullptr);
  bvTestMouseMove(30, 30);
  // Checked without a pump: the cursor is already set when bvTestMouseMove returns.
  EXPECT_EQ(GetCursor(), cross);
  EXPECT_EQ(rec.of(frame, {WM_SETCURSOR}).size(), 1u);
  auto it = std::find_if(rec.log.begin(), rec.log.end(),
                         [](const Recorded& x) { return x.msg == WM_SETCURSOR; });
  // The low word holds the hit-test code, the high word the mouse message that caused it.
  EXPECT_EQ(LOWORD(it->lp), HTCLIENT);
  EXPECT_EQ(HIWORD(it->lp), WM_MOUSEMOVE);
  // Shared cursors are not counted as live objects of a test.
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Cursor), 0u);
}

TEST_F(InputTest, HitTestTableOfTheNonClientArea) {
  int marker = 0;
  // A bare handle of kind Menu over a local int is enough for the window to keep room for a menu
  // bar.
  HMENU menu = static_cast<HMENU>(bvHandleNew(BvHandleKind::Menu, &marker));
  HWND h = CreateWindowExA(WS_EX_CLIENTEDGE, "rec", "t",
                           WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 100, 100,
                           300, 200, nullptr, menu, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  const int f = GetSystemMetrics(SM_CXFRAME), cap = GetSystemMetrics(SM_CYCAPTION),
            mb = GetSystemMetrics(SM_CYMENU);
  const int e = GetSystemMetrics(SM_CXEDGE), sb = GetSystemMetrics(SM_CXVSCROLL);
  RECT cr;
  GetClientRect(h, &cr);
  // Both frame sides and both client edges come off, but only one scroll bar: with 4, 2 and 16,
  // for example, 300 - 8 - 4 - 16 = 272. The height below also loses the caption and the menu bar,
  // and uses the vertical bar's width as the horizontal bar's height, so the two must be equal.
  EXPECT_EQ(cr.right, 300 - 2 * f - 2 * e - sb);
  EXPECT_EQ(cr.bottom, 200 - 2 * f - cap - mb - 2 * e - sb);
  struct Row {
    int x, y;
    LRESULT ht;
  };
  // The window covers 100 to 399 across and 100 to 299 down, so (399, 299) is its last pixel.
  // Going down, the bands are frame, caption, menu bar, client edge and client area. The scroll
  // bar points are counted inwards from the right and bottom, 3 pixels past frame and edge.
  const Row rows[] = {
      {100, 100, HTTOPLEFT},
      {250, 100, HTTOP},
      {399, 299, HTBOTTOMRIGHT},
      {100, 200, HTLEFT},
      {150, 100 + f + 5, HTCAPTION},
      {150, 100 + f + cap + 2, HTMENU},
      {150, 100 + f + cap + mb + e + 5, HTCLIENT},
      {400 - f - e - 3, 200, HTVSCROLL},
      {200, 300 - f - e - 3, HTHSCROLL},
      {50, 50, HTNOWHERE},
  };
  for (const Row& r : rows)
    EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(r.x, r.y)), r.ht) << r.x << "," << r.y;
  DestroyWindow(h);
  bvHandleFree(menu);
}

TEST_F(InputTest, AltF4ClosesTheTopLevelWindow) {
  HWND c = child(frame, 1, 0, 0, 10, 10);
  // With the focus on the child, the keys go there, yet it is the top-level window that closes,
  // taking the child with it.
  SetFocus(c);
  bvTestKey(VK_MENU, true);
  bvTestKeyPress(VK_F4);
  bvTestKey(VK_MENU, false);
  pump();
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_FALSE(IsWindow(c));
}

} // namespace
