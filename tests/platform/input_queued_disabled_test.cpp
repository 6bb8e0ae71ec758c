// Input that waits in the queue while the thread is busy, put there by
// another thread as a real display's event reader does, for a window that
// is disabled by the time it is taken (a modal dialog came up meanwhile):
// none of it reaches the window. A press from such a thread asks its
// window about activation when it is taken, and a key let go for a window
// that is gone still lets the key go.
#include "tests/platform/ctl_fixture.h"

namespace {

class QueuedDisabled : public ControlTest {};

TEST_F(QueuedDisabled, NothingQueuedReachesAWindowDisabledBeforeItIsTaken) {
  const struct {
    const char* name;
    bool disableTop; // else only the controls
  } rows[] = {{"its top-level window disabled, as by a modal dialog", true},
              {"the controls themselves disabled", false}};
  for (const auto& row : rows) {
    HWND b = make("BUTTON", "Ligar", BS_PUSHBUTTON, 20, 20, 90, 26, 7);
    HWND t = child(parent, 8, 150, 20, 90, 60);
    SetFocus(t);
    bvTestPump();
    rec.log.clear();
    const POINT onB = centre(b), onT = centre(t);
    onReaderThread([onB, onT] {
      bvTestMouseClick(onB.x, onB.y);
      bvTestMouseMove(onT.x, onT.y);
      bvTestMouseButton(0, true);
      bvTestMouseButton(0, false);
      bvTestMouseWheel(WHEEL_DELTA);
      bvTestKeyPress(VK_SPACE);
    });
    for (HWND h : {row.disableTop ? parent : b, row.disableTop ? parent : t})
      EnableWindow(h, FALSE);
    bvTestPump();
    EXPECT_TRUE(codes(7).empty()) << row.name << ": the queued click pressed the button";
    for (UINT m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEWHEEL, WM_KEYDOWN, WM_KEYUP})
      EXPECT_EQ(0, rec.count(t, m)) << row.name << ": message " << m;
    // A disabled control's share goes to its parent, as on Windows; a
    // disabled top-level window's to nobody.
    if (row.disableTop) {
      for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEWHEEL, WM_SYSKEYDOWN, WM_KEYDOWN})
        EXPECT_EQ(0, rec.count(parent, m)) << row.name << ": message " << m << " to the top";
    }
    EXPECT_EQ(nullptr, GetCapture()) << row.name;
    // The key state still follows the dropped keys and buttons.
    EXPECT_GE(GetKeyState(VK_SPACE), 0) << row.name;
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << row.name;
    for (HWND h : {parent, b, t})
      EnableWindow(h, TRUE);
    // Enabled again, the next click goes through.
    bvTestAdvanceClock(1000); // not a double click
    rec.log.clear();
    onReaderThread([onB] { bvTestMouseClick(onB.x, onB.y); });
    bvTestPump();
    EXPECT_EQ(codes(7), std::vector<int>{BN_CLICKED}) << row.name;
    DestroyWindow(b);
    DestroyWindow(t);
    bvTestAdvanceClock(1000);
  }
}

TEST_F(QueuedDisabled, APressFromTheDisplayActivatesItsWindowWhenTaken) {
  HWND other = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 400, 200, 150);
  bvTestPump();
  ASSERT_EQ(GetActiveWindow(), other);
  HWND t = child(parent, 3, 20, 20, 90, 60);
  bvTestPump();
  rec.log.clear();
  const POINT on = centre(t);
  onReaderThread([on] { bvTestMouseClick(on.x, on.y); });
  EXPECT_EQ(GetActiveWindow(), other) << "activated on the reader's thread";
  bvTestPump();
  EXPECT_EQ(GetActiveWindow(), parent);
  EXPECT_EQ(rec.of(t, {WM_MOUSEACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP}),
            (std::vector<UINT>{WM_MOUSEACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  auto act = std::find_if(rec.log.begin(), rec.log.end(), [&](const Recorded& r) {
    return r.hwnd == parent && r.msg == WM_ACTIVATE && LOWORD(r.wp) != WA_INACTIVE;
  });
  ASSERT_NE(act, rec.log.end());
  EXPECT_EQ(LOWORD(act->wp), WA_CLICKACTIVE);
  // Already active: the next press asks nothing.
  bvTestAdvanceClock(1000);
  rec.log.clear();
  onReaderThread([on] { bvTestMouseClick(on.x, on.y); });
  bvTestPump();
  EXPECT_EQ(rec.of(t, {WM_MOUSEACTIVATE, WM_LBUTTONDOWN}), std::vector<UINT>{WM_LBUTTONDOWN});
}

TEST_F(QueuedDisabled, AKeyLetGoInAWindowThatWentIsLetGo) {
  // Ctrl held in a popup that Ctrl+W closes: the release waits in the queue
  // for the popup's field, which is gone when it is taken.
  HWND popup = top(WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 200, 200, 100);
  HWND field = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, popup, nullptr,
                               nullptr, nullptr);
  SetFocus(field);
  bvTestPump();
  onReaderThread([] {
    bvTestKey(VK_CONTROL, true);
    bvTestKeyPress('W');
  });
  bvTestPump();
  ASSERT_LT(GetKeyState(VK_CONTROL), 0);
  onReaderThread([] { bvTestKey(VK_CONTROL, false); });
  DestroyWindow(popup);
  bvTestPump();
  EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "Control stays down after its window went";
}

} // namespace
