// Events a real display's reader thread hands the layer, waiting in the
// queue while the window's thread is busy: each keeps what it was when it
// happened (the window X delivered it to, its time) while its window is
// chosen when it is taken.
#include <gtest/gtest.h>

#include "platform/user/input.h"
#include "tests/platform/user_recorder.h"

namespace {

class QueuedDisplay : public WindowTest {};

TEST_F(QueuedDisplay, AClickForAWindowThatWentReachesNotTheWindowNowUnderIt) {
  // The display delivered the click to the dialog; the dialog is closed
  // before the click is taken, and the main window lies beneath.
  HWND main = top(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  HWND dialog = top(WS_POPUP | WS_VISIBLE, 50, 50, 200, 100);
  bvTestPump();
  rec.log.clear();
  onReaderThread([dialog] {
    bvwm::placeCursor(100, 100);
    bvwm::injectMouseButton(0, true, dialog);
    bvwm::injectMouseButton(0, false, dialog);
    bvwm::injectWheel(WHEEL_DELTA, dialog);
  });
  DestroyWindow(dialog);
  bvTestPump();
  for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEWHEEL, WM_MOUSEACTIVATE})
    EXPECT_EQ(0, rec.count(main, m)) << "message " << m;
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "the button's release was not followed";
  // The main window's own clicks go on.
  onReaderThread([main] {
    bvwm::injectMouseButton(0, true, main);
    bvwm::injectMouseButton(0, false, main);
  });
  bvTestPump();
  EXPECT_EQ(1, rec.count(main, WM_LBUTTONDOWN));
  EXPECT_EQ(1, rec.count(main, WM_LBUTTONUP));
}

TEST_F(QueuedDisplay, DoubleClicksAreToldByWhenTheClicksHappenedNotWhenTheyAreTaken) {
  HWND main = top(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  HWND dbl = child(main, 1, 10, 10, 100, 100);
  bvTestPump();
  const struct {
    const char* name;
    DWORD gap;        // between the clicks
    DWORD takenAfter; // from the second click to the thread taking both
    bool doubleClick;
  } rows[] = {
      {"close together, taken late", 100, 2000, true},
      {"far apart, taken at once", 800, 0, false},
  };
  for (const auto& row : rows) {
    bvTestAdvanceClock(2000);
    rec.log.clear();
    const auto click = [main] {
      bvwm::injectMouseMove(50, 50, main);
      bvwm::injectMouseButton(0, true, main);
      bvwm::injectMouseButton(0, false, main);
    };
    onReaderThread(click);
    bvTestAdvanceClock(row.gap);
    onReaderThread(click);
    bvTestAdvanceClock(row.takenAfter);
    bvTestPump();
    EXPECT_EQ(row.doubleClick ? 1 : 0, rec.count(dbl, WM_LBUTTONDBLCLK)) << row.name;
    EXPECT_EQ(row.doubleClick ? 1 : 2, rec.count(dbl, WM_LBUTTONDOWN)) << row.name;
  }
}

} // namespace
